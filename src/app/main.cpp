#include <QApplication>

#include "app/app_startup.h"
#include "app/diagnostics.h"
#include "app/font_config_warmup.h"
#include "app/start_marks.h"
#include "core/config/app_config.h"

int main(int argc, char** argv) {
  qv::startMark("main");
  qv::fontConfigWarmup::start();
  qv::installDiagnosticsSink();
  QApplication app(argc, argv);
  qv::windowSystemOpened();
  qv::startMark("app-object");
  QApplication::setApplicationName(QStringLiteral("Quovana Dezivoz"));
  QApplication::setOrganizationName(QStringLiteral("Quovana"));
  // Lets the desktop match the windows to the installed entry (assets/linux) and its icon.
  QApplication::setDesktopFileName(QStringLiteral("quovana"));

  // QV_CONFIG points the client at another configuration file (another backend).
  const QString configPath =
      qEnvironmentVariableIsSet("QV_CONFIG") ? qEnvironmentVariable("QV_CONFIG") : qv::AppConfig::defaultPath();
  auto started = qv::startApp(configPath);
  started.window->show();
  qv::startMark("window-shown");
  const int code = app.exec();
  qv::stopApp(started);
  return code;
}
