// quovana-browser: the payment page's browser, a program of its own beside the
// client. Qt WebEngine costs a process about 80 MB and more than 100 MB more with
// a software OpenGL renderer, starts in about a second, and makes the window that
// shows it compose through OpenGL; here it costs the client nothing: the client
// starts this program when a payment page opens and the program ends with the
// page, or when the client goes.
//
//   quovana-browser --channel NAME [--parent-window ID] [--size WxH] [--background #RRGGBB]
//
// It reaches the client's local socket NAME (core/widgets/browser_channel.h),
// builds the browser (an off-the-record profile: no pop-ups, permissions denied,
// downloads refused, certificate errors rejected) inside the client's window ID
// where the platform can, says it is ready, and from then on loads what it is
// told and puts every navigation to the client, reporting load starts, ends and
// failures, and when a load's page first drew. It decides nothing itself.

#include <QApplication>
#include <QColor>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QLocalSocket>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>
#include <cstdio>
#include <deque>

#include "core/widgets/browser_channel.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>

#include <csignal>
#endif

namespace {

namespace channel = qv::browserChannel;

QString domainName(QWebEngineLoadingInfo::ErrorDomain domain) {
  switch (domain) {
    case QWebEngineLoadingInfo::NoErrorDomain:
      return QStringLiteral("none");
    case QWebEngineLoadingInfo::InternalErrorDomain:
      return QStringLiteral("internal");
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
      return QStringLiteral("connection");
    case QWebEngineLoadingInfo::CertificateErrorDomain:
      return QStringLiteral("certificate");
    case QWebEngineLoadingInfo::HttpErrorDomain:
      return QStringLiteral("http");
    case QWebEngineLoadingInfo::FtpErrorDomain:
      return QStringLiteral("ftp");
    case QWebEngineLoadingInfo::DnsErrorDomain:
      return QStringLiteral("dns");
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
      return QStringLiteral("status");
  }
  return QStringLiteral("internal");
}

// Ends the program's event loop at once. Not quit(): that first asks the windows
// to close, which the page's window inside the client's does not once the
// client's window is gone, and the program lingered until the client killed it.
void endNow() {
  QCoreApplication::exit(0);
}

// The conversation with the client.
class Channel : public QObject {
 public:
  explicit Channel(const QString& name) {
    connect(&socket_, &QLocalSocket::readyRead, this, [this] { drain(); });
    // The client ended or let the page go: so does the browser.
    connect(&socket_, &QLocalSocket::disconnected, qApp, &endNow, Qt::QueuedConnection);
    connect(&socket_, &QLocalSocket::errorOccurred, qApp, &endNow, Qt::QueuedConnection);
    socket_.connectToServer(name);
  }

  bool waitForConnected() { return socket_.waitForConnected(10'000); }

  void send(const QJsonObject& message) {
    socket_.write(channel::encode(message));
    socket_.flush();
  }

  // Puts the navigation to the client and waits for its answer; no answer refuses.
  bool ask(const QUrl& url) {
    const int id = ++lastQuestion_;
    send({{"type", "navigate"}, {"id", id}, {"url", url.toString(QUrl::FullyEncoded)}});
    asking_ = true;
    const QDeadlineTimer deadline(channel::kNavigationAnswerMs);
    std::optional<bool> answer;
    while (!answer && socket_.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
      bool broken = false;
      while (auto message = channel::readMessage(socket_, broken)) {
        if (message->value("type").toString() == u"navigation" && message->value("id").toInt() == id) {
          answer = message->value("allow").toBool();
          break;
        }
        later_.push_back(*message);  // handled once this answer is in
      }
      if (broken) socket_.abort();
      if (!answer) socket_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    asking_ = false;
    if (!later_.empty()) QTimer::singleShot(0, this, [this] { drain(); });
    return answer.value_or(false);
  }

  std::function<void(const QJsonObject&)> onMessage;

 private:
  void drain() {
    if (asking_) return;  // the question reads the socket itself
    while (!later_.empty()) {
      const QJsonObject message = later_.front();
      later_.pop_front();
      if (onMessage) onMessage(message);
    }
    bool broken = false;
    while (auto message = channel::readMessage(socket_, broken)) {
      if (onMessage) onMessage(*message);
    }
    if (broken) socket_.abort();
  }

  QLocalSocket socket_;
  int lastQuestion_ = 0;
  bool asking_ = false;
  std::deque<QJsonObject> later_;
};

// Every navigation goes to the client; no pop-ups, no permissions, no downloads,
// no certificate exceptions.
class Page : public QWebEnginePage {
 public:
  Page(QWebEngineProfile* profile, Channel& channel) : QWebEnginePage(profile), channel_(channel) {
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
              setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::certificateError, this,
            [](QWebEngineCertificateError error) { error.rejectCertificate(); });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
      const QString url = info.url().toString(QUrl::FullyEncoded);
      switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
          awaitingPaint_ = true;
          ++loads_;
          blankPageGrace_.stop();
          channel_.send({{"type", "loadStarted"}, {"url", url}});
          break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
          // Its first paint follows soon; a page that paints nothing of its own
          // has drawn all it will once the grace is over.
          if (awaitingPaint_) blankPageGrace_.start();
          channel_.send({{"type", "loadFinished"}, {"url", url}});
          break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
          awaitingPaint_ = false;
          blankPageGrace_.stop();
          channel_.send({{"type", "loadFailed"},
                         {"url", url},
                         {"code", info.errorCode()},
                         {"domain", domainName(info.errorDomain())}});
          break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
          awaitingPaint_ = false;
          blankPageGrace_.stop();
          break;
      }
    });
    // The page's first paint is heard from a script of the program's own, which
    // the page can neither see nor call, through a console message only it
    // knows. It keeps silent in the engine's own error pages: the client shows
    // its own panel for a failed load.
    firstPaintWord_ = QStringLiteral("quovana-first-paint-%1")
                          .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    QWebEngineScript firstPaint;
    firstPaint.setName(QStringLiteral("quovana-first-paint"));
    firstPaint.setInjectionPoint(QWebEngineScript::DocumentCreation);
    firstPaint.setWorldId(QWebEngineScript::ApplicationWorld);
    firstPaint.setRunsOnSubFrames(false);
    // Two frames later the frame that holds the paint has left for the window.
    firstPaint.setSourceCode(QStringLiteral("if (location.protocol !== 'chrome-error:') {"
                                            "  new PerformanceObserver(function (entries, observer) {"
                                            "    observer.disconnect();"
                                            "    requestAnimationFrame(function () {"
                                            "      requestAnimationFrame(function () { console.log('%1'); });"
                                            "    });"
                                            "  }).observe({type: 'paint', buffered: true});"
                                            "}")
                                 .arg(firstPaintWord_));
    scripts().insert(firstPaint);
    blankPageGrace_.setSingleShot(true);
    blankPageGrace_.setInterval(kBlankPageGraceMs);
    connect(&blankPageGrace_, &QTimer::timeout, this, [this] { drew(); });
    connect(this, &QWebEnginePage::renderProcessTerminated, this, [this](RenderProcessTerminationStatus status, int) {
      if (status == NormalTerminationStatus) return;
      // The page's own process ended (crashed, killed, out of memory): the page is gone.
      channel_.send({{"type", "stopped"}, {"reason", "renderer"}});
      QCoreApplication::exit(5);
    });
  }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override { return channel_.ask(url); }
  // Pop-up windows are never opened.
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override {
    if (message == firstPaintWord_) {
      drew();
      return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
  }

 private:
  void drew() {
    if (!awaitingPaint_) return;
    awaitingPaint_ = false;
    blankPageGrace_.stop();
    // The paint reaches the window with the next frame of the view's surface (the
    // Qt Quick widget the engine draws the page in): the client shows the window
    // from then on. A frame that does not come is not waited for long.
    const int load = loads_;
    QWebEngineView* view = QWebEngineView::forPage(this);
    auto* surface = view ? view->findChild<QQuickWidget*>() : nullptr;
    auto said = std::make_shared<bool>(false);
    auto say = [this, load, said] {
      if (*said || load != loads_) return;
      *said = true;
      channel_.send({{"type", "drawn"}, {"url", url().toString(QUrl::FullyEncoded)}});
    };
    if (surface) {
      connect(surface->quickWindow(), &QQuickWindow::afterRendering, this, say,
              static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    QTimer::singleShot(surface ? kFrameWaitMs : 0, this, say);
  }

  // How long a page that has loaded may take to paint before it counts as drawn.
  static constexpr int kBlankPageGraceMs = 500;
  // How long the first frame with the page may take to reach the window.
  static constexpr int kFrameWaitMs = 300;

  Channel& channel_;
  QString firstPaintWord_;
  bool awaitingPaint_ = false;  // a load started, and neither failed nor drew yet
  int loads_ = 0;               // loads started
  QTimer blankPageGrace_;
};

// Whether the engine can start here: it ends the whole process when its helper
// program is missing.
bool engineRuns() {
  const QString named = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
  const QString helper =
      named.isEmpty() ? QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/QtWebEngineProcess" : named;
  return QFileInfo(helper).isExecutable();
}

}  // namespace

int main(int argc, char** argv) {
#ifdef Q_OS_LINUX
  // Ends with the client however it ends (its socket's end is not always noticed
  // while the engine runs).
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() == 1) return 2;  // the client is gone already
#endif
  bool sandboxOff = false;
#ifdef Q_OS_UNIX
  // The engine refuses to start as root with its sandbox on, and that ends the
  // process: as root the sandbox is turned off, and the client is told so.
  if (::geteuid() == 0 && qgetenv("QTWEBENGINE_DISABLE_SANDBOX") != "1") {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    sandboxOff = true;
    std::fprintf(stderr, "quovana-browser: running as root: the browser's sandbox is turned off\n");
  }
#endif
  if (qgetenv("QTWEBENGINE_DISABLE_SANDBOX") == "1") sandboxOff = true;
  // The engine composites through OpenGL contexts shared between windows.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quovana Dezivoz"));
  // Without OpenGL (the offscreen platform, an X server with neither GLX nor EGL)
  // a window that composes through it crashes on its first frame: there the page
  // is drawn on the processor, as the engine does its own drawing without a GPU.
  const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
  const bool openGl = shared && shared->isValid();
  if (!openGl) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    std::fprintf(stderr, "quovana-browser: no OpenGL here: the page is drawn without it\n");
  }

  QCommandLineParser parser;
  const QCommandLineOption channelOption(channel::kChannelOption, QStringLiteral("The client's socket."),
                                         QStringLiteral("name"));
  const QCommandLineOption parentOption(
      channel::kParentWindowOption, QStringLiteral("The client's window to show the page in."), QStringLiteral("id"));
  const QCommandLineOption sizeOption(channel::kSizeOption, QStringLiteral("The page's size."), QStringLiteral("WxH"),
                                      QStringLiteral("800x600"));
  const QCommandLineOption backgroundOption(channel::kBackgroundOption, QStringLiteral("The page's background."),
                                            QStringLiteral("colour"), QStringLiteral("#ffffff"));
  parser.addOptions({channelOption, parentOption, sizeOption, backgroundOption});
  parser.process(app);
  if (!parser.isSet(channelOption)) {
    std::fprintf(stderr, "quovana-browser: started by the client only (--channel missing)\n");
    return 2;
  }

  Channel link(parser.value(channelOption));
  if (!link.waitForConnected()) return 2;
  if (!engineRuns()) {
    link.send({{"type", "unavailable"}, {"reason", "the browser engine's helper program is missing"}});
    return 3;
  }

  // No storage name: an off-the-record profile that keeps nothing on disk.
  QWebEngineProfile profile;
  profile.setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile.setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  QObject::connect(&profile, &QWebEngineProfile::downloadRequested, &profile,
                   [](QWebEngineDownloadRequest* download) { download->cancel(); });
  auto* page = new Page(&profile, link);
  QWebEngineSettings* s = page->settings();
  s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
  s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
  s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
  page->setBackgroundColor(QColor(parser.value(backgroundOption)));

  QWebEngineView view;
  view.setWindowTitle(QStringLiteral("Payment"));
  view.setContextMenuPolicy(Qt::NoContextMenu);
  if (openGl) {
    // The window composes through OpenGL from its first frame, so it is never
    // re-made when the browser's surface joins it.
    auto* surface = new QOpenGLWidget(&view);
    surface->setFixedSize(0, 0);
    surface->hide();
  }
  view.setPage(page);
  const QStringList size = parser.value(sizeOption).split(u'x');
  view.resize(std::max(1, size.value(0).toInt()), std::max(1, size.value(1).toInt()));
  bool embeddedWindow = false;
  if (parser.isSet(parentOption)) {
    bool ok = false;
    const WId parent = parser.value(parentOption).toULongLong(&ok);
    if (ok && parent != 0) {
      view.setWindowFlag(Qt::FramelessWindowHint);
      view.winId();
      if (QWindow* host = QWindow::fromWinId(parent)) {
        view.windowHandle()->setParent(host);
        view.move(0, 0);
        embeddedWindow = true;
      }
    }
  }

  link.onMessage = [&](const QJsonObject& message) {
    const QString type = message.value("type").toString();
    if (type == u"load") {
      page->load(QUrl(message.value("url").toString(), QUrl::StrictMode));
    } else if (type == u"reload") {
      page->triggerAction(QWebEnginePage::Reload);
    } else if (type == u"resize") {
      view.resize(std::max(1, message.value("width").toInt()), std::max(1, message.value("height").toInt()));
    } else if (type == u"close") {
      endNow();
    }
  };
  view.show();
  link.send({{"type", "ready"},
             {"window", QString::number(view.winId())},
             {"embedded", embeddedWindow},
             {"sandboxOff", sandboxOff}});
  return app.exec();
}
