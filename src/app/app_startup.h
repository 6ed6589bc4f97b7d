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

// Ends what startApp began, while the application object still lives: the window,
// then every request still waiting for its answer (its caller resumes now and lets
// go of what it holds), then the registry's services, with the connection objects
// and their network threads. The program calls it once its event loop returned.
void stopApp(StartupResult& started);

}  // namespace qv
