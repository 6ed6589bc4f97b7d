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
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <csignal>
#include <memory>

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

// A gateway the engine is told (through its own command-line flags) to reach
// every host through, as its proxy. A silent one accepts connections and never
// answers: its page stays on its way in. One given a page tunnels each secure
// connection to itself (with a certificate of its own, which the engine is told
// to take) and answers every request with the page.
class Gateway {
 public:
  static inline const QString kHost = QStringLiteral("checkout.gateway.test");

  explicit Gateway(const QByteArray& page = {}) : page_(page) {
    server_.accepted = [this](qintptr descriptor) {
      auto* socket = new QSslSocket(&server_);
      socket->setSocketDescriptor(descriptor);
      held_.append(socket);
      if (!page_.isEmpty()) serve(socket);
    };
    server_.listen(QHostAddress::LocalHost);
    QString flags = QStringLiteral("--proxy-server=http://127.0.0.1:%1").arg(server_.serverPort());
    if (!page_.isEmpty()) flags += QStringLiteral(" --ignore-certificate-errors");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.toUtf8());
  }
  ~Gateway() { qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS"); }

  QUrl page() const { return QUrl(QStringLiteral("https://%1/epayme/pay/1").arg(kHost)); }
  int connections() const { return static_cast<int>(held_.size()); }

 private:
  class Server : public QTcpServer {
   public:
    std::function<void(qintptr)> accepted;

   protected:
    void incomingConnection(qintptr descriptor) override { accepted(descriptor); }
  };

  void serve(QSslSocket* socket) {
    auto request = std::make_shared<QByteArray>();
    QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
      request->append(socket->readAll());
      if (!request->contains("\r\n\r\n")) return;
      request->clear();
      if (socket->mode() == QSslSocket::UnencryptedMode) {
        // The proxy's tunnel to the gateway, then the secure connection through it.
        socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(QByteArray(kCertificate)));
        tls.setPrivateKey(QSslKey(QByteArray(kKey), QSsl::Ec));
        socket->setSslConfiguration(tls);
        socket->startServerEncryption();
        return;
      }
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                    QByteArray::number(page_.size()) + "\r\n\r\n" + page_);
      socket->disconnectFromHost();
    });
  }

  // The gateway's own certificate, signed by nobody.
  static constexpr char kKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgyydn5PtTd1PUVbHL
T7N+O8sQeFqrluc150Xquf8arMihRANCAASppsNkmug+eexy9qZWD/OcF96wql6x
E2zOn0bfvqTyC9TmfTy96+RtyFG/dEL+/U6HldT+pxOZIgmzOqyPLNSM
-----END PRIVATE KEY-----
)";
  static constexpr char kCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBlzCCAT2gAwIBAgIUSK5G2RKuPZFf8sGWImU61TVZDuMwCgYIKoZIzj0EAwIw
IDEeMBwGA1UEAwwVY2hlY2tvdXQuZ2F0ZXdheS50ZXN0MCAXDTI2MTIxNzIwNDcw
NloYDzIxMjYxMTIzMjA0NzA2WjAgMR4wHAYDVQQDDBVjaGVja291dC5nYXRld2F5
LnRlc3QwWTATBgcqhkjOPQIBBggqhkjOPQMBBwNCAASppsNkmug+eexy9qZWD/Oc
F96wql6xE2zOn0bfvqTyC9TmfTy96+RtyFG/dEL+/U6HldT+pxOZIgmzOqyPLNSM
o1MwUTAdBgNVHQ4EFgQUMESQCLNFYLPNLAJPbG/vngySML8wHwYDVR0jBBgwFoAU
MESQCLNFYLPNLAJPbG/vngySML8wDwYDVR0TAQH/BAUwAwEB/zAKBggqhkjOPQQD
AgNIADBFAiA7+tYJPVoiVx80Abj4xIT/PX96rqTTeezJaNlWsEtg0QIhAIYU9yfs
nHYCrRu6qzS4obeUSxXibR7ZY0n57U+1yfnf
-----END CERTIFICATE-----
)";

  Server server_;
  QByteArray page_;
  QList<QSslSocket*> held_;
};

// A page in colours of its own, no white in them.
const QColor kDarkPageColour(0x2b, 0x5d, 0x8c);
const QByteArray kDarkPage =
    "<!DOCTYPE html><html><body style=\"margin:0;background:#2b5d8c;color:#f2c14e;font:32px sans-serif\">"
    "<p style=\"padding:40px\">Pay 100.00 USD</p></body></html>";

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

// The share of pixels (one in 16 looked at) that are near white.
double whiteShare(const QImage& frame) {
  qint64 white = 0;
  qint64 seen = 0;
  for (int y = 0; y < frame.height(); y += 4) {
    for (int x = 0; x < frame.width(); x += 4) {
      const QRgb pixel = frame.pixel(x, y);
      white += qRed(pixel) > 230 && qGreen(pixel) > 230 && qBlue(pixel) > 230;
      ++seen;
    }
  }
  return seen ? double(white) / double(seen) : 1.0;
}

// A window in the colours of a dark theme.
QPalette darkPalette() {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x12, 0x14, 0x18));
  dark.setColor(QPalette::WindowText, QColor(0xE6, 0xE8, 0xEB));
  dark.setColor(QPalette::Base, QColor(0x1B, 0x1E, 0x24));
  dark.setColor(QPalette::Text, QColor(0xE6, 0xE8, 0xEB));
  dark.setColor(QPalette::Button, QColor(0x1B, 0x1E, 0x24));
  dark.setColor(QPalette::ButtonText, QColor(0xE6, 0xE8, 0xEB));
  return dark;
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
  void darkWindowShowsNoWhiteBeforeThePage_data();
  void darkWindowShowsNoWhiteBeforeThePage();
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
// without OpenGL; the browser's window is inside it. Closing the page ends the program.
void WebViewSurfaceTest::firstBrowserLeavesTheWindowAlone() {
  if (const char* missing = missingForABrowser()) QSKIP(missing);
  Gateway gateway;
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
  Gateway gateway;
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
  Gateway gateway;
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

void WebViewSurfaceTest::darkWindowShowsNoWhiteBeforeThePage_data() {
  QTest::addColumn<QString>("page");
  QTest::newRow("page on its way") << QStringLiteral("silent");
  QTest::newRow("page that fails") << QStringLiteral("fails");
  QTest::newRow("page that draws") << QStringLiteral("draws");
}

// A dark window with the payment page's white page background: from the dark
// spinner to the page, or to the dark error panel when the page fails, no frame
// of the view (grabbed from the screen every few milliseconds) shows white while
// the page itself has drawn nothing, and a page that draws shows. The browser's
// window had shown the engine's white from the moment it was ready until the
// page (or the error panel) came.
void WebViewSurfaceTest::darkWindowShowsNoWhiteBeforeThePage() {
  if (const char* missing = missingForABrowser()) QSKIP(missing);
  QFETCH(QString, page);
  // A page on its way comes through a silent gateway; one that fails has a host that does not resolve.
  std::optional<Gateway> gateway;
  if (page == u"silent") gateway.emplace();
  if (page == u"draws") gateway.emplace(kDarkPage);
  const QColor windowColour = darkPalette().color(QPalette::Window);
  QWidget window;
  window.setPalette(darkPalette());
  window.setAutoFillBackground(true);
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  window.setGeometry(40, 30, 900, 640);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QTest::qWait(100);
  const QRect place = window.geometry();

  const QUrl address = gateway ? gateway->page() : QUrl(QStringLiteral("https://checkout.gateway.invalid/pay/1"));
  PlatformWebViewOptions options = gatewayOptions(address);
  options.backgroundColor = Qt::white;  // as the payment page gives it
  auto* view = new PlatformWebView(std::move(options));
  column->addWidget(view);
  view->show();
  QList<QImage> frames;
  QList<qint64> times;
  QElapsedTimer opening;
  opening.start();
  qint64 readyAt = -1;
  // Until the page fails, shows, or (on its way) the gateway is asked for it, and
  // then a second and a half more.
  QElapsedTimer ended;
  while (opening.elapsed() < 60'000 && (!ended.isValid() || ended.elapsed() < 1500)) {
    frames.append(
        QGuiApplication::primaryScreen()->grabWindow(0, place.x(), place.y(), place.width(), place.height()).toImage());
    times.append(opening.elapsed());
    if (readyAt < 0 && view->hasController()) readyAt = opening.elapsed();
    const bool over = page == u"fails" ? view->errorText().has_value()
                      : page == u"draws"
                          ? frames.last().pixelColor(place.width() / 2, place.height() / 2) == kDarkPageColour
                          : gateway->connections() > 0;
    if (!ended.isValid() && over) ended.start();
    QTest::qWait(15);
  }
  QVERIFY(ended.isValid());
  QVERIFY(view->hasController());
  QVERIFY(frames.size() > 20);
  frames.last().save(test::screensDir() + QStringLiteral("/webview_real_browser_dark_%1.png").arg(page));
  QList<int> white;
  for (int i = 0; i < frames.size(); ++i) {
    if (whiteShare(frames[i]) >= 0.05) white.append(i);
  }
  if (!white.isEmpty()) {
    frames[white.first()].save(test::screensDir() +
                               QStringLiteral("/webview_real_browser_dark_%1_white.png").arg(page));
  }
  QVERIFY2(white.isEmpty(),
           qPrintable(QStringLiteral("%1 of %2 frames white (%3 %), the first %4 ms after the "
                                     "browser was ready")
                          .arg(white.size())
                          .arg(frames.size())
                          .arg(white.isEmpty() ? 0 : 100 * whiteShare(frames[white.first()]), 0, 'f', 0)
                          .arg(white.isEmpty() ? 0 : times[white.first()] - readyAt)));
  const QImage& last = frames.last();
  if (page == u"fails") {
    QCOMPARE(view->errorText(),
             std::optional<QString>(QStringLiteral("The payment page could not be loaded: the host was not found.")));
    QCOMPARE(last.pixelColor(8, 8), windowColour);
  } else if (page == u"draws") {
    QVERIFY(!view->errorText());
    QCOMPARE(last.pixelColor(8, 8), kDarkPageColour);
  } else {
    QVERIFY(!view->errorText());
    QCOMPARE(last.pixelColor(8, 8), windowColour);
  }
}

}  // namespace qv

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qv::WebViewSurfaceTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "webview_surface_test.moc"
