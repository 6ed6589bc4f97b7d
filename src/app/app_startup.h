#pragma once

#include <QString>
#include <QWidget>
#include <memory>

namespace qv {

// The start-up sequence: configuration, registry, then the first window.
// Returns the window to show; it is a configuration error window when the
// configuration or the registry could not be set up.
struct StartupResult {
  std::unique_ptr<QWidget> window;
  bool configurationFailed = false;
};

StartupResult startApp(const QString& configPath);

}  // namespace qv
