#pragma once

#include <QString>

namespace qv {

struct PlatformCapabilities {
  static QString embeddedWebViewUnavailableMessage() {
    return QStringLiteral(
        "This platform does not provide a supported embedded browser. Install the Microsoft Edge WebView2 "
        "Runtime and restart Quovana Dezivoz.");
  }
};

}  // namespace qv
