// The embedded browser in a real window on a display with OpenGL (a virtual X
// server under ctest): the process prepared as start-up prepares it, the engine
// started for real. Run as root, the engine would end the whole process if its
// sandbox were left on, so getting to the end is part of the test.

#include <QApplication>
#include <QLabel>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include "core/widgets/platform_web_view.h"
#include "core/widgets/web_engine_startup.h"
#include "support/test_support.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

QStringList gStartupMessages;

void keepStartupMessage(QtMsgType, const QMessageLogContext& context, const QString& message) {
  gStartupMessages.append(QString::fromLatin1(context.category) + QStringLiteral(": ") + message);
}

// The browser draws into a Qt Quick widget (a texture) inside the view.
bool hasBrowserSurface(const QWidget& window) {
  for (const QWidget* child : window.findChildren<QWidget*>()) {
    if (child->inherits("QQuickWidget")) return true;
  }
  return false;
}

// The renderer's name, from a context made current on the shared one.
QByteArray openGLRendererName() {
  QOpenGLContext context;
  QOffscreenSurface surface;
  surface.create();
  if (!context.create() || !context.makeCurrent(&surface)) return {};
  const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
  const QByteArray text(name ? name : "");
  context.doneCurrent();
  return text;
}

// Why a browser cannot be shown here; null when it can.
const char* missingForABrowser() {
  if (QGuiApplication::platformName() != u"xcb") return "needs an X display";
#ifndef QV_TEST_HAS_WEB_ENGINE_MODULE
  return "built without the embedded browser";
#endif
  return nullptr;
}

// Plays `renderer` until the returned guard goes.
[[nodiscard]] auto playingRenderer(qv::webEngineStartup::OpenGLRenderer renderer) {
  qv::webEngineStartup::setOpenGLRendererForTesting(renderer);
  return qScopeGuard([] { qv::webEngineStartup::setOpenGLRendererForTesting(std::nullopt); });
}

}  // namespace

namespace qv {

class WebViewSurfaceTest : public QObject {
  Q_OBJECT

 private slots:
  void rootRunsTheEngineWithoutItsSandbox();
  void windowSurfaceFollowsTheRenderer_data();
  void windowSurfaceFollowsTheRenderer();
  void softwareRendererLeavesTheWindowRaster();
  void browserOpensInAPreparedWindow_data();
  void browserOpensInAPreparedWindow();
};

void WebViewSurfaceTest::rootRunsTheEngineWithoutItsSandbox() {
#ifdef Q_OS_UNIX
  if (::geteuid() != 0) QSKIP("not running as root");
  QVERIFY(webEngineStartup::sandboxTurnedOff());
  QCOMPARE(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), QByteArray("1"));
  QCOMPARE(gStartupMessages, QStringList{"qv.webview: running as root: the embedded browser's sandbox is turned off"});
#else
  QSKIP("no root on this platform");
#endif
}

void WebViewSurfaceTest::windowSurfaceFollowsTheRenderer_data() {
  using webEngineStartup::OpenGLRenderer;
  QTest::addColumn<OpenGLRenderer>("renderer");
  QTest::addColumn<bool>("atStart");
  QTest::addColumn<bool>("forABrowser");
  QTest::newRow("hardware: from the start") << OpenGLRenderer::hardware << true << true;
  QTest::newRow("software: when a browser is built") << OpenGLRenderer::software << false << true;
  QTest::newRow("no OpenGL: never") << OpenGLRenderer::none << false << false;
}

void WebViewSurfaceTest::windowSurfaceFollowsTheRenderer() {
  if (const char* missing = missingForABrowser()) QSKIP(missing);
  QFETCH(webEngineStartup::OpenGLRenderer, renderer);
  const auto restore = playingRenderer(renderer);
  QFETCH(bool, atStart);
  QFETCH(bool, forABrowser);
  QWidget window;
  webEngineStartup::prepareWindow(&window);
  QCOMPARE(webEngineStartup::hasWindowSurface(&window), atStart);
  webEngineStartup::prepareWindowSurface(&window);
  webEngineStartup::prepareWindowSurface(&window);
  QCOMPARE(webEngineStartup::hasWindowSurface(&window), forABrowser);
  QCOMPARE(window.findChildren<QWidget*>().size(), forABrowser ? 1 : 0);  // one surface, however often asked
}

// A virtual X server draws OpenGL with llvmpipe, on the processor: a window with
// the OpenGL surface would compose every repaint through it.
void WebViewSurfaceTest::softwareRendererLeavesTheWindowRaster() {
  if (QGuiApplication::platformName() != u"xcb") QSKIP("needs an X display");
  if (!openGLRendererName().toLower().contains("llvmpipe")) QSKIP("needs Mesa's software renderer");
  QWidget window;
  new QLabel(QStringLiteral("Quotes"), &window);
  webEngineStartup::prepareWindow(&window);
  window.resize(900, 640);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QCOMPARE(window.windowHandle()->surfaceType(), QSurface::RasterSurface);
}

void WebViewSurfaceTest::browserOpensInAPreparedWindow_data() {
  using webEngineStartup::OpenGLRenderer;
  QTest::addColumn<OpenGLRenderer>("renderer");
  // With a hardware renderer the window is shown with its OpenGL surface and
  // keeps its native window; with a software one it takes the surface then.
  QTest::newRow("hardware") << OpenGLRenderer::hardware;
  QTest::newRow("software") << OpenGLRenderer::software;
}

void WebViewSurfaceTest::browserOpensInAPreparedWindow() {
  if (const char* missing = missingForABrowser()) QSKIP(missing);
  QFETCH(webEngineStartup::OpenGLRenderer, renderer);
  const auto restore = playingRenderer(renderer);
  const bool hardware = renderer == webEngineStartup::OpenGLRenderer::hardware;
  // The browser's plugin placed beside the program, as the build places it beside the client.
  QVERIFY(PlatformWebView::engineAvailable());
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* label = new QLabel(QStringLiteral("Deposit Funds"));
  column->addWidget(label);
  webEngineStartup::prepareWindow(&window);
  window.resize(900, 640);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QCOMPARE(window.windowHandle()->surfaceType(), hardware ? QSurface::OpenGLSurface : QSurface::RasterSurface);
  const WId before = window.winId();

  // A gateway host that does not exist: the page fails to load and shows the panel.
  PlatformWebViewOptions options;
  options.initialUrl = QUrl(QStringLiteral("https://checkout.gateway.invalid/coinsbuy/pay/CB%2B1"));
  options.allowedHosts = {QStringLiteral("checkout.gateway.invalid")};
  options.onNavigationRequest = [](const QUrl&) { return true; };
  auto* view = new PlatformWebView(std::move(options));
  column->addWidget(view);
  view->show();
  QTRY_VERIFY_WITH_TIMEOUT(view->hasController(), 20'000);
  QTRY_VERIFY_WITH_TIMEOUT(hasBrowserSurface(window), 30'000);
  QTRY_VERIFY_WITH_TIMEOUT(view->errorText().has_value(), 30'000);
  QVERIFY(webEngineStartup::hasWindowSurface(&window));
  QVERIFY(QOpenGLContext::globalShareContext());
  QCOMPARE(window.windowHandle()->surfaceType(), QSurface::OpenGLSurface);
  if (hardware) QCOMPARE(window.winId(), before);
  // What the window held is still there, shown and laid out as before.
  QVERIFY(window.isVisible());
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QVERIFY(label->isVisible());
  QCOMPARE(label->text(), QStringLiteral("Deposit Funds"));
  QCOMPARE(window.size(), QSize(900, 640));
#ifdef Q_OS_LINUX
  QVERIFY2(view->errorText()->endsWith(QLatin1String("Install Qt WebEngine (the libqt6webenginewidgets6 package on "
                                                     "Debian and Ubuntu) and restart Quovana Dezivoz.")),
           qPrintable(*view->errorText()));
#endif
}

}  // namespace qv

int main(int argc, char** argv) {
  // As the program's main does it, before the application exists.
  const QtMessageHandler previous = qInstallMessageHandler(keepStartupMessage);
  qv::webEngineStartup::prepareProcess();
  qInstallMessageHandler(previous);
  QApplication app(argc, argv);
  qv::WebViewSurfaceTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "webview_surface_test.moc"
