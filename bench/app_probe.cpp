// qv_app_probe: the process that bench_app_footprint measures. It starts either
// a bare Qt Widgets window or the real client (the same start-up as the
// program's own main), and prints on standard output, one line each:
//   first-window <epoch ms>   when the first window has painted
//   home-shell <epoch ms>     when the signed-in tree is on screen (client only)
//   rss-kb <kilobytes>        resident memory after the hold time
// Usage:
//   qv_app_probe bare   [--hold-ms N]
//   qv_app_probe client --config FILE [--email E --password P] [--symbols A,B,...] [--hold-ms N]
//                       [--keyring-file F]
// --keyring-file plays the user's keyring with a file of the run's own (this
// machine may have no keyring), so that a second run finds the first one's session.
#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "app/app_startup.h"
#include "app/diagnostics.h"
#include "core/async/detached.h"
#include "core/storage/store_key_provider.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/home/presentation/pages/home_page.h"
#include "injection/service_registry.h"

namespace {

void report(const char* what, qint64 value) {
  std::printf("%s %lld\n", what, static_cast<long long>(value));
  std::fflush(stdout);
}

qint64 residentKilobytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  }
  return -1;
}

// Reports the first paint of any widget once: the first frame on screen (the
// window itself gets no paint event when its children cover it).
class FirstPaintWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!seen_ && event->type() == QEvent::Paint) {
      seen_ = true;
      report("first-window", QDateTime::currentMSecsSinceEpoch());
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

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

void holdThenReportMemory(int holdMs) {
  QTimer::singleShot(holdMs, qApp, [] {
    report("rss-kb", residentKilobytes());
    QCoreApplication::exit(0);
  });
}

}  // namespace

int main(int argc, char** argv) {
  qv::installDiagnosticsSink();
  QApplication app(argc, argv);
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
  parser.addOptions({config, email, password, symbols, hold, keyring});
  parser.addPositionalArgument(QStringLiteral("mode"), QStringLiteral("bare or client"));
  parser.process(app);
  const QString mode = parser.positionalArguments().value(0);
  const int holdMs = parser.value(hold).toInt();
  FirstPaintWatch firstPaint;
  app.installEventFilter(&firstPaint);

  if (mode == QLatin1String("bare")) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Bare window"), &window));
    window.show();
    holdThenReportMemory(holdMs);
    return app.exec();
  }
  if (mode != QLatin1String("client")) {
    std::fprintf(stderr, "mode must be bare or client\n");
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
  started.window->show();

  if (parser.isSet(email)) {
    qv::registry().get<qv::AuthBloc>()->add(qv::AuthLoginRequested{parser.value(email), parser.value(password)});
  }
  const QStringList streamed = parser.value(symbols).split(u',', Qt::SkipEmptyParts);
  QTimer shellWatch;
  shellWatch.setInterval(5);
  QObject::connect(&shellWatch, &QTimer::timeout, [&] {
    if (!homeShellShown()) return;
    shellWatch.stop();
    report("home-shell", QDateTime::currentMSecsSinceEpoch());
    if (!streamed.isEmpty()) {
      qv::runDetached(qv::registry().get<qv::ForexWebSocketService>()->subscribePrices(streamed));
    }
    holdThenReportMemory(holdMs);
  });
  shellWatch.start();
  return app.exec();
}
