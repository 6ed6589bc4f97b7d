// The embedded browser for real: the browser's program beside this test, its
// engine started, its page shown in a real window on a display with OpenGL (a
// virtual X server under ctest, drawing OpenGL with Mesa's software renderer as a
// machine without a GPU does). Run as root, the program turns the engine's
// sandbox off (the engine would end it otherwise) and says so.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <csignal>

#include "core/widgets/browser_process.h"
#include "core/widgets/platform_web_view.h"
#include "support/test_support.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

QStringList gWebViewMessages;
QtMessageHandler gPrevious = nullptr;

void keepWebViewMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (QByteArrayView(context.category) == "qv.webview") {
    gWebViewMessages.append(message);
    return;
  }
  if (gPrevious) gPrevious(type, context, message);
}

// Why a browser cannot be shown here; null when it can.
const char* missingForABrowser() {
  if (QGuiApplication::platformName() != u"xcb") return "needs an X display";
#ifndef QV_TEST_HAS_BROWSER_PROGRAM
  return "built without the embedded browser";
#endif
  return nullptr;
}

// A gateway that accepts connections and never answers: its page stays on its
// way in, the browser showing its blank page meanwhile. The engine is told
// (through its own command-line flags) to reach every host through this server
// as its proxy.
class SilentGateway {
 public:
  static inline const QString kHost = QStringLiteral("checkout.gateway.test");

  SilentGateway() {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) held_.append(socket);
    });
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            QStringLiteral("--proxy-server=http://127.0.0.1:%1").arg(server_.serverPort()).toUtf8());
  }
  ~SilentGateway() { qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS"); }

  QUrl page() const { return QUrl(QStringLiteral("https://%1/epayme/pay/1").arg(kHost)); }
  int connections() const { return static_cast<int>(held_.size()); }

 private:
  QTcpServer server_;
  QList<QTcpSocket*> held_;
};

qv::PlatformWebViewOptions gatewayOptions(const QUrl& page) {
  qv::PlatformWebViewOptions options;
  options.initialUrl = page;
  options.allowedHosts = {page.host()};
  options.onNavigationRequest = [](const QUrl&) { return true; };
  return options;
}

// The share of pixels (one in 16 looked at) that are pure black.
double blackShare(const QImage& frame) {
  qint64 black = 0;
  qint64 seen = 0;
  for (int y = 0; y < frame.height(); y += 4) {
    for (int x = 0; x < frame.width(); x += 4) {
      black += (frame.pixel(x, y) & 0xFFFFFF) == 0;
      ++seen;
    }
  }
  return seen ? double(black) / double(seen) : 1.0;
}

// The processes under `pid` (Linux), read from /proc.
QList<qint64> descendantsOf(qint64 pid) {
  QMultiHash<qint64, qint64> children;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 process = entry.toLongLong(&number);
    if (!number) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    children.insert(fields.value(1).toLongLong(), process);
  }
  QList<qint64> found;
  QList<qint64> next{pid};
  while (!next.isEmpty()) {
    const qint64 parent = next.takeFirst();
    for (qint64 child : children.values(parent)) {
      found.append(child);
      next.append(child);
    }
  }
  return found;
}

bool running(qint64 pid) {
  return QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

}  // namespace

namespace qv {

class WebViewSurfaceTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();
  void firstBrowserLeavesTheWindowAlone();
  void unresolvedHostSaysSoAndTriesAgain();
  void endedBrowserProgramIsReopened();
  void browserWithoutOpenGLKeepsRunning();
};

void WebViewSurfaceTest::initTestCase() {
  // Over the test framework's own handler, which passes the rest on.
  gPrevious = qInstallMessageHandler(keepWebViewMessage);
}

void WebViewSurfaceTest::cleanup() {
  gWebViewMessages.clear();
}

// The window as the desktop shows it: its native id, place, size and state do not
// change while the first browser of the run opens in it, no frame of it is black
// (grabbed from the screen every few milliseconds meanwhile), and it keeps drawing
// without OpenGL; the page shows inside it. Closing the page ends the program.
void WebViewSurfaceTest::firstBrowserLeavesTheWindowAlone() {
  if (const char* missing = missingForABrowser()) QSKIP(missing);
  SilentGateway gateway;
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  column->addWidget(new QLabel(QStringLiteral("Deposit Funds")));
  window.setGeometry(40, 30, 900, 640);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QTest::qWait(100);
  const WId id = window.winId();
  const QRect place = window.geometry();
  const Qt::WindowStates state = window.windowState();

  auto* view = new PlatformWebView(gatewayOptions(gateway.page()));
  column->addWidget(view, 1);
  view->show();
  QList<QImage> frames;
  QElapsedTimer opening;
  opening.start();
  // Until the gateway is asked for its page and the browser has had a second on screen.
  QElapsedTimer asked;
  while (opening.elapsed() < 60'000 && !view->errorText() && (!asked.isValid() || asked.elapsed() < 1000)) {
    frames.append(
        QGuiApplication::primaryScreen()->grabWindow(0, place.x(), place.y(), place.width(), place.height()).toImage());
    if (!asked.isValid() && gateway.connections() > 0) asked.start();
    QTest::qWait(15);
  }
  QVERIFY2(!view->errorText(), qPrintable(view->errorText().value_or(QString())));
  QVERIFY(gateway.connections() > 0);
  QVERIFY(view->hasController());
  QCOMPARE(window.winId(), id);
  QCOMPARE(window.geometry(), place);
  QCOMPARE(window.windowState(), state);
  QCOMPARE(window.windowHandle()->surfaceType(), QSurface::RasterSurface);
  // One native window inside it, the page's: the rest stays drawn by the window,
  // so what it draws over its widgets (dialogs, notices) stays on top.
  int native = 0;
  for (const QWidget* child : window.findChildren<QWidget*>()) native += child->internalWinId() != 0;
  QCOMPARE(native, 1);
  QVERIFY(frames.size() > 10);
  for (int i = 0; i < frames.size(); ++i) {
    QVERIFY2(blackShare(frames[i]) < 0.25, qPrintable(QStringLiteral("frame %1 of %2 is black (%3 %)")
                                                          .arg(i)
                                                          .arg(frames.size())
                                                          .arg(100 * blackShare(frames[i]), 0, 'f', 0)));
  }
  frames.last().save(test::screensDir() + QStringLiteral("/webview_real_browser_opening.png"));
#ifdef Q_OS_UNIX
  if (::geteuid() == 0) {
    QCOMPARE(gWebViewMessages,
             QStringList{QStringLiteral("the browser runs without its sandbox (the program runs as root)")});
  }
#endif

  // The page closes: the program ends with it, by itself, not killed as a last resort.
  const qint64 program = view->browser()->processId();
  QVERIFY(program > 0);
  QElapsedTimer closing;
  closing.start();
  delete view;
  QTRY_VERIFY_WITH_TIMEOUT(!running(program), 10'000);
  qInfo("the browser program ended %lld ms after its page closed", closing.elapsed());
  QVERIFY2(!gWebViewMessages.contains(QStringLiteral("the browser program did not end when told to; it is killed")),
           qPrintable(gWebViewMessages.join(u'\n')));
  QCOMPARE(window.winId(), id);
}

// A host that does not resolve is no missing package: the view says what failed
// and loads the page again when asked.
void WebViewSurfaceTest::unresolvedHostSaysSoAndTriesAgain() {
  if (const char* missing = missingForABrowser()) QSKIP(missing);
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  int started = 0;
  PlatformWebViewOptions options = gatewayOptions(QUrl(QStringLiteral("https://checkout.gateway.invalid/pay/1")));
  options.onPageStarted = [&](const QUrl&) { ++started; };
  auto* view = new PlatformWebView(std::move(options));
  column->addWidget(view);
  window.resize(900, 640);
  window.show();
  const QString text = QStringLiteral("The payment page could not be loaded: the host was not found.");
  QTRY_COMPARE_WITH_TIMEOUT(view->errorText(), std::optional<QString>(text), 60'000);
  QVERIFY(view->retryButton()->isVisible());
  QCOMPARE(view->retryButton()->text(), PlatformWebView::kTryAgainLabel);
  QVERIFY(QFile::exists(test::saveScreen(&window, QStringLiteral("webview_real_browser_host_not_found"))));
  const int before = started;
  QTest::mouseClick(view->retryButton(), Qt::LeftButton);
  QVERIFY(!view->errorText());
  QTRY_VERIFY_WITH_TIMEOUT(started > before, 30'000);
  QTRY_COMPARE_WITH_TIMEOUT(view->errorText(), std::optional<QString>(text), 60'000);
}

// The browser's program killed: the window lives on, the view says the page
// stopped and reopens it in a new program; nothing of the killed one is left.
void WebViewSurfaceTest::endedBrowserProgramIsReopened() {
  if (const char* missing = missingForABrowser()) QSKIP(missing);
  SilentGateway gateway;
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* view = new PlatformWebView(gatewayOptions(gateway.page()));
  column->addWidget(view);
  window.resize(900, 640);
  window.show();
  QTRY_VERIFY_WITH_TIMEOUT(gateway.connections() > 0, 60'000);
  const WId id = window.winId();
  const qint64 killed = view->browser()->processId();
  const QList<qint64> helpers = descendantsOf(killed);
  QCOMPARE(::kill(static_cast<pid_t>(killed), SIGKILL), 0);
  QTRY_COMPARE_WITH_TIMEOUT(view->errorText(), std::optional<QString>(PlatformWebView::kStoppedText), 10'000);
  QVERIFY(view->retryButton()->isVisible());
  QCOMPARE(view->retryButton()->text(), PlatformWebView::kReopenLabel);
  QVERIFY(window.isVisible());
  QCOMPARE(window.winId(), id);
  QVERIFY(QFile::exists(test::saveScreen(&window, QStringLiteral("webview_real_browser_stopped"))));
  // The engine's own processes end with the program they served.
  QTRY_VERIFY_WITH_TIMEOUT(std::ranges::none_of(helpers, running), 20'000);

  const int asked = gateway.connections();
  QTest::mouseClick(view->retryButton(), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(gateway.connections() > asked, 60'000);
  QVERIFY(!view->errorText());
  QVERIFY(view->browser()->processId() != killed);
  QCOMPARE(window.winId(), id);
}

// An X server where the browser's program finds no OpenGL (neither GLX nor EGL):
// it composes its window without it and keeps running while the page loads, the
// window never black; it had crashed on its first frame, leaving the view to say
// the page stopped, again at each reopening.
void WebViewSurfaceTest::browserWithoutOpenGLKeepsRunning() {
  if (const char* missing = missingForABrowser()) QSKIP(missing);
  // For the program started below only: this test's own window keeps its platform.
  qputenv("QT_XCB_GL_INTEGRATION", "none");
  const auto restore = qScopeGuard([] { qunsetenv("QT_XCB_GL_INTEGRATION"); });
  SilentGateway gateway;
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  auto* view = new PlatformWebView(gatewayOptions(gateway.page()));
  column->addWidget(view);
  window.setGeometry(40, 30, 900, 640);
  window.show();
  QTRY_VERIFY_WITH_TIMEOUT(gateway.connections() > 0 || view->errorText(), 60'000);
  QTest::qWait(1000);  // the crash came some 20 ms after the page began to load
  QVERIFY2(!view->errorText(), qPrintable(view->errorText().value_or(QString())));
  const qint64 program = view->browser()->processId();
  QVERIFY(program > 0 && running(program));
  const QImage frame = QGuiApplication::primaryScreen()
                           ->grabWindow(0, window.x(), window.y(), window.width(), window.height())
                           .toImage();
  QVERIFY2(blackShare(frame) < 0.25, qPrintable(QStringLiteral("%1 % black").arg(100 * blackShare(frame), 0, 'f', 0)));
  frame.save(test::screensDir() + QStringLiteral("/webview_real_browser_without_opengl.png"));
}

}  // namespace qv

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qv::WebViewSurfaceTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "webview_surface_test.moc"
