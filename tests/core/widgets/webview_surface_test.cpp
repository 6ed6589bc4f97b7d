// The embedded browser in a real window on a display with OpenGL (a virtual X
// server under ctest): the process prepared as start-up prepares it, the engine
// started for real. Run as root, the engine would end the whole process if its
// sandbox were left on, so getting to the end is part of the test.

#include <QApplication>
#include <QOpenGLContext>
#include <QTest>
#include <QVBoxLayout>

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

}  // namespace

namespace qv {

class WebViewSurfaceTest : public QObject {
  Q_OBJECT

 private slots:
  void rootRunsTheEngineWithoutItsSandbox();
  void windowKeepsItsNativeIdWhenTheBrowserOpens();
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

void WebViewSurfaceTest::windowKeepsItsNativeIdWhenTheBrowserOpens() {
  if (!QOpenGLContext::globalShareContext()) QSKIP("needs a display with OpenGL");
#ifndef QV_TEST_HAS_WEB_ENGINE_MODULE
  QSKIP("built without the embedded browser");
#endif
  // The browser's plugin placed beside the program, as the build places it beside the client.
  QVERIFY(PlatformWebView::engineAvailable());
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  webEngineStartup::prepareWindow(&window);
  window.resize(900, 640);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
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
  QCOMPARE(window.winId(), before);
  QVERIFY(window.isVisible());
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
