#pragma once

#include <QString>

namespace qv {

struct PlatformCapabilities {
  // What to install so that the embedded browser can run: the platform's own engine.
  static QString embeddedBrowserInstallHint() {
#ifdef Q_OS_WIN
    return QStringLiteral("Install the Microsoft Edge WebView2 Runtime and restart Quovana Dezivoz.");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("Install Qt WebEngine for macOS and restart Quovana Dezivoz.");
#else
    return QStringLiteral(
        "Install Qt WebEngine (the libqt6webenginewidgets6 package on Debian and Ubuntu) and restart Quovana "
        "Dezivoz.");
#endif
  }
  static QString embeddedWebViewUnavailableMessage() {
    return QStringLiteral("This platform does not provide a supported embedded browser. ") +
           embeddedBrowserInstallHint();
  }
};

}  // namespace qv
