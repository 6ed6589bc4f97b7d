// qv_app_probe: the client process that bench_app_footprint measures, started as
// the program's own main starts it. Besides the lines of probe_report.h it prints
//   window-built <epoch ms>   when start-up has returned the first window
//   window-shown <epoch ms>   when that window's show() has returned
//   home-shell <epoch ms>     when the signed-in tree is on screen
// and its hold time starts then, or at once with --signed-out.
// Usage:
//   qv_app_probe client --config FILE [--email E --password P] [--symbols A,B,...] [--hold-ms N]
//                       [--keyring-file F] [--signed-out] [--idle-after-ms N]
// --keyring-file plays the user's keyring with a file of the run's own (this
// machine may have no keyring), so that a second run finds the first one's session.
#include <QApplication>
#include <QCommandLineParser>

#include "app/app_startup.h"
#include "app/diagnostics.h"
#include "app/font_config_warmup.h"
#include "app/start_marks.h"
#include "core/async/detached.h"
#include "core/storage/store_key_provider.h"
#include "core/widgets/web_engine_startup.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/home/presentation/pages/home_page.h"
#include "injection/service_registry.h"
#include "probe_report.h"

namespace {

// The signed-in tree is on screen once the home shell shows its tabs (the first
// settings answer has come).
bool homeShellShown() {
  for (QWidget* w : QApplication::allWidgets()) {
    auto* home = qobject_cast<qv::HomePage*>(w);
    if (home && home->isVisible() && !home->isPreparing()) return true;
  }
  return false;
}

class KeyFileProvider : public qv::StoreKeyProvider {
 public:
  explicit KeyFileProvider(QString path) : path_(std::move(path)) {}
  QCoro::Task<Lookup> readKey() override {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) co_return Lookup{Status::missing, {}};
    co_return Lookup{Status::found, file.readAll()};
  }
  QCoro::Task<bool> writeKey(QByteArray key) override {
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) co_return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    co_return file.write(key) == key.size();
  }

 private:
  QString path_;
};

}  // namespace

int main(int argc, char** argv) {
  qv::startMark("main");
  qv::fontConfigWarmup::start();
  qv::installDiagnosticsSink();
  qv::webEngineStartup::prepareProcess();
  QApplication app(argc, argv);
  probe::reportNow("app-object");
  QApplication::setApplicationName(QStringLiteral("Quovana Dezivoz"));
  QApplication::setOrganizationName(QStringLiteral("Quovana"));

  QCommandLineParser parser;
  const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("Configuration file."),
                                  QStringLiteral("file"));
  const QCommandLineOption email(QStringLiteral("email"), QStringLiteral("Sign in as."), QStringLiteral("email"));
  const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Password."),
                                    QStringLiteral("password"));
  const QCommandLineOption symbols(QStringLiteral("symbols"), QStringLiteral("Symbols to stream."),
                                   QStringLiteral("list"));
  const QCommandLineOption hold(QStringLiteral("hold-ms"), QStringLiteral("Time before the memory reading."),
                                QStringLiteral("ms"), QStringLiteral("0"));
  const QCommandLineOption keyring(QStringLiteral("keyring-file"), QStringLiteral("Stand-in keyring."),
                                   QStringLiteral("file"));
  const QCommandLineOption signedOut(QStringLiteral("signed-out"),
                                     QStringLiteral("Hold from the first window, without signing in."));
  const QCommandLineOption idleAfter(QStringLiteral("idle-after-ms"),
                                     QStringLiteral("Processor time is counted from this far into the hold."),
                                     QStringLiteral("ms"), QStringLiteral("0"));
  parser.addOptions({config, email, password, symbols, hold, keyring, signedOut, idleAfter});
  parser.addPositionalArgument(QStringLiteral("mode"), QStringLiteral("client"));
  parser.process(app);
  const QString mode = parser.positionalArguments().value(0);
  const int holdMs = parser.value(hold).toInt();
  const int idleAfterMs = parser.value(idleAfter).toInt();
  probe::FirstPaintWatch firstPaint;
  app.installEventFilter(&firstPaint);

  if (mode != QLatin1String("client")) {
    std::fprintf(stderr, "mode must be client (the bare window is qv_bare_window)\n");
    return 2;
  }

  if (parser.isSet(keyring)) {
    const QString keyFile = parser.value(keyring);
    qv::setPlatformKeyProviderFactory([keyFile](const QString&) { return std::make_shared<KeyFileProvider>(keyFile); });
  }
  auto started = qv::startApp(parser.value(config));
  if (started.configurationFailed) {
    std::fprintf(stderr, "configuration failed\n");
    return 3;
  }
  probe::reportNow("window-built");
  started.window->show();
  probe::reportNow("window-shown");

  if (parser.isSet(signedOut)) {
    // The reading is taken a hold time after the window shows, nobody signed in.
    probe::holdThenReport(holdMs, idleAfterMs);
    const int code = app.exec();
    qv::stopApp(started);
    return code;
  }
  if (parser.isSet(email)) {
    qv::registry().get<qv::AuthBloc>()->add(qv::AuthLoginRequested{parser.value(email), parser.value(password)});
  }
  const QStringList streamed = parser.value(symbols).split(u',', Qt::SkipEmptyParts);
  QTimer shellWatch;
  shellWatch.setInterval(5);
  QObject::connect(&shellWatch, &QTimer::timeout, [&] {
    if (!homeShellShown()) return;
    shellWatch.stop();
    probe::reportNow("home-shell");
    if (!streamed.isEmpty()) {
      qv::runDetached(qv::registry().get<qv::ForexWebSocketService>()->subscribePrices(streamed));
    }
    probe::holdThenReport(holdMs, idleAfterMs);
  });
  shellWatch.start();
  const int code = app.exec();
  qv::stopApp(started);
  return code;
}
