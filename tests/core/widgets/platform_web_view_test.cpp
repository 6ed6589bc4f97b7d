#include "core/widgets/platform_web_view_test.h"

#include <QLabel>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/utils/platform_capabilities.h"
#include "core/widgets/load_recorder.h"
#include "core/widgets/platform_web_view.h"
#include "core/widgets/web_engine_module.h"
#include "core/widgets/web_engine_module_loader.h"
#include "core/widgets/web_engine_startup.h"
#include "support/test_support.h"

using namespace qv;

// These tests do not start the browser engine: a headless run cannot load pages
// from an HTTPS host, so navigation is tested through the view's decision path,
// which is what the engine's page asks for every navigation.

namespace {

PlatformWebViewOptions options(const QString& start, QList<QUrl>* hooked = nullptr, bool answer = true) {
  PlatformWebViewOptions o;
  o.initialUrl = QUrl(start);
  o.allowedHosts = {QStringLiteral("pay.example.com")};
  o.onNavigationRequest = [hooked, answer](const QUrl& url) {
    if (hooked) hooked->append(url);
    return answer;
  };
  return o;
}

bool panelShows(QWidget& view, const QString& text) {
  for (auto* label : view.findChildren<QLabel*>()) {
    if (label->isVisible() && label->text() == text) return true;
  }
  return false;
}

}  // namespace

void PlatformWebViewTest::cleanup() {
  PlatformWebView::setEngineDisabledForTesting(false);
  webEngineModule::setPathForTesting({});
}

void PlatformWebViewTest::httpStartShowsErrorPanel() {
  bool controllerMade = false;
  auto o = options("http://pay.example.com/checkout");
  o.onControllerCreated = [&](QObject*) { controllerMade = true; };
  PlatformWebView view(std::move(o));
  view.resize(640, 420);
  view.show();
  const QString text = QStringLiteral("Only configured HTTPS pages can be opened inside the app.");
  QCOMPARE(view.errorText(), std::optional<QString>(text));
  QVERIFY(!view.hasController());
  QVERIFY(!controllerMade);
  QVERIFY(panelShows(view, text));
  QVERIFY(panelShows(view, QStringLiteral("Embedded browser unavailable")));
  QVERIFY(QFile::exists(test::saveScreen(&view, QStringLiteral("platform_web_view_error"))));
}

void PlatformWebViewTest::unavailableEngineShowsPanel() {
  PlatformWebView::setEngineDisabledForTesting(true);
  bool controllerMade = false;
  auto o = options("https://pay.example.com/checkout");
  o.onControllerCreated = [&](QObject*) { controllerMade = true; };
  PlatformWebView view(std::move(o));
  view.resize(640, 420);
  QVERIFY(!view.errorText());  // nothing happens before the view is first shown
  view.show();
  QCOMPARE(view.errorText(), std::optional<QString>(PlatformCapabilities::embeddedWebViewUnavailableMessage()));
  QVERIFY(!controllerMade);
  QVERIFY(panelShows(view, PlatformCapabilities::embeddedWebViewUnavailableMessage()));
  QVERIFY(QFile::exists(test::saveScreen(&view, QStringLiteral("platform_web_view_unavailable"))));
}

void PlatformWebViewTest::navigationIsCheckedThenHooked() {
  QList<QUrl> hooked;
  PlatformWebView view(options("https://pay.example.com/checkout", &hooked));
  QVERIFY(view.handleNavigationRequest(QUrl("https://a.pay.example.com/step")));
  QVERIFY(!view.handleNavigationRequest(QUrl("https://pay.example.com/#javascript:alert(1)")));
  QVERIFY(!view.handleNavigationRequest(QUrl("https://xpay.example.com/")));
  QVERIFY(!view.handleNavigationRequest(QUrl("https://pay.example.com.evil.io/")));
  QVERIFY(!view.handleNavigationRequest(QUrl("http://pay.example.com/")));
  QVERIFY(!view.handleNavigationRequest(QUrl()));
  // Refused addresses never reach the hook.
  QCOMPARE(hooked, QList<QUrl>{QUrl("https://a.pay.example.com/step")});

  // The hook sees an allowed navigation and its "no" blocks it.
  QList<QUrl> seen;
  PlatformWebView finishing(options("https://pay.example.com/checkout", &seen, false));
  QVERIFY(!finishing.handleNavigationRequest(QUrl("https://pay.example.com/payment/success?ref=1")));
  QCOMPARE(seen, QList<QUrl>{QUrl("https://pay.example.com/payment/success?ref=1")});
}

// Whatever sits where the browser's plugin should be, the view shows the
// unavailable panel and the program goes on.
void PlatformWebViewTest::missingOrBrokenModuleShowsThePanel_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("missing") << "missing";
  QTest::newRow("not a library") << "text";
  QTest::newRow("a library that is no plugin") << "library";
  QTest::newRow("another kind of plugin") << "plugin";
}

void PlatformWebViewTest::missingOrBrokenModuleShowsThePanel() {
  QFETCH(QString, kind);
  QTemporaryDir dir;
  QString file = dir.filePath(QStringLiteral("libqv_webengine.so"));
  if (kind == u"text") {
    QFile broken(file);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(
        "\x7f"
        "ELF cut short");
  } else if (kind == u"library") {
    file = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Widgets.so.6");
  } else if (kind == u"plugin") {
    file = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqminimal.so");
  }
  if (kind != u"missing" && !QFileInfo::exists(file)) QSKIP("no such library on this system");
  webEngineModule::setPathForTesting(file);

  bool controllerMade = false;
  auto o = options("https://pay.example.com/checkout");
  o.onControllerCreated = [&](QObject*) { controllerMade = true; };
  PlatformWebView view(std::move(o));
  view.resize(640, 420);
  view.show();
  // Once the library has been read.
  QTRY_COMPARE(view.errorText(), std::optional<QString>(PlatformCapabilities::embeddedWebViewUnavailableMessage()));
  QVERIFY(panelShows(view, PlatformCapabilities::embeddedWebViewUnavailableMessage()));
  QVERIFY(!controllerMade);
  QVERIFY(!view.hasController());
  QVERIFY(!PlatformWebView::engineAvailable());
  view.reload();  // nothing to reload, nothing breaks
}

void PlatformWebViewTest::moduleBesideTheProgramLoads() {
  QCOMPARE(webEngineModule::path(), QCoreApplication::applicationDirPath() + QStringLiteral("/libqv_webengine.so"));
#ifdef QV_TEST_HAS_WEB_ENGINE_MODULE
  QVERIFY(webEngineModule::load() != nullptr);
  QCOMPARE(webEngineModule::load(), webEngineModule::load());
#else
  QVERIFY(webEngineModule::load() == nullptr);
#endif
}

void PlatformWebViewTest::softwareRendererNames_data() {
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<bool>("software");
  QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
  QTest::newRow("softpipe") << QByteArray("softpipe") << true;
  QTest::newRow("classic swrast") << QByteArray("Software Rasterizer") << true;
  QTest::newRow("SwiftShader") << QByteArray("Google SwiftShader") << true;
  QTest::newRow("ANGLE on SwiftShader") << QByteArray("ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)))")
                                        << true;
  QTest::newRow("Windows without a driver") << QByteArray("GDI Generic") << true;
  QTest::newRow("WARP") << QByteArray("Microsoft Basic Render Driver") << true;
  QTest::newRow("Intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
  QTest::newRow("AMD, built with LLVM") << QByteArray("AMD Radeon RX 6600 (navy_flounder, LLVM 15.0.6, DRM 3.49)")
                                        << false;
  QTest::newRow("NVIDIA") << QByteArray("NVIDIA GeForce GTX 1080/PCIe/SSE2") << false;
  QTest::newRow("virtual GPU") << QByteArray("virgl (AMD Radeon RX 6600)") << false;
}

void PlatformWebViewTest::softwareRendererNames() {
  QFETCH(QByteArray, name);
  QFETCH(bool, software);
  QCOMPARE(webEngineStartup::isSoftwareRenderer(name), software);
}

void PlatformWebViewTest::rendererBeforeStart_data() {
  using webEngineStartup::OpenGLRenderer;
  QTest::addColumn<QByteArray>("platform");
  QTest::addColumn<QByteArray>("alwaysSoftware");
  QTest::addColumn<bool>("gpuDevice");
  QTest::addColumn<int>("expected");  // -1: left to the renderer's name
  const int none = int(OpenGLRenderer::none);
  const int software = int(OpenGLRenderer::software);
  QTest::newRow("headless") << QByteArray("offscreen") << QByteArray() << true << none;
  QTest::newRow("minimal") << QByteArray("minimal") << QByteArray() << false << none;
  QTest::newRow("no GPU device") << QByteArray("xcb") << QByteArray() << false << software;
  QTest::newRow("no GPU device, default platform") << QByteArray() << QByteArray() << false << software;
  QTest::newRow("Mesa told to draw in software") << QByteArray("xcb") << QByteArray("1") << true << software;
  QTest::newRow("Mesa told so in words") << QByteArray("wayland") << QByteArray("true") << true << software;
  QTest::newRow("Mesa told not to") << QByteArray("xcb") << QByteArray("0") << true << -1;
  QTest::newRow("a GPU device") << QByteArray("xcb") << QByteArray() << true << -1;
}

void PlatformWebViewTest::rendererBeforeStart() {
  QFETCH(QByteArray, platform);
  QFETCH(QByteArray, alwaysSoftware);
  QFETCH(bool, gpuDevice);
  QFETCH(int, expected);
  const auto found = webEngineStartup::rendererBeforeStart(
      {.platform = platform, .alwaysSoftware = alwaysSoftware, .gpuDevice = gpuDevice});
  QCOMPARE(found ? int(*found) : -1, expected);
}

// The engine's libraries take the better part of a second to load: a view that
// shows has them read on a worker while its spinner turns and the window goes on.
void PlatformWebViewTest::aViewReadsThePluginOffTheInterfaceThread() {
  test::LoadRecorder recorder;
  QVERIFY(recorder.make());
  webEngineModule::setPathForTesting(recorder.library);
  int framesMeanwhile = 0;
  QTimer frames;
  frames.setInterval(10);
  QObject::connect(&frames, &QTimer::timeout, [&] { ++framesMeanwhile; });
  frames.start();
  PlatformWebView view(options("https://pay.example.com/checkout"));
  view.resize(640, 420);
  view.show();
  QVERIFY(!view.errorText());  // still reading
  QTRY_COMPARE(view.errorText(), std::optional<QString>(PlatformCapabilities::embeddedWebViewUnavailableMessage()));
  QCOMPARE(recorder.loadingThreads().size(), 1);
  QVERIFY(recorder.loadingThreads().first() != test::LoadRecorder::interfaceThread());
  QVERIFY2(framesMeanwhile >= 5, qPrintable(QString::number(framesMeanwhile)));  // the library sleeps 300 ms
}

void PlatformWebViewTest::preloadReadsThePluginOnceOffTheInterfaceThread() {
  test::LoadRecorder recorder;
  QVERIFY(recorder.make());
  webEngineModule::setPathForTesting(recorder.library);
  PlatformWebView::preloadEngine();
  PlatformWebView::preloadEngine();
  QList<bool> answeredOnTheInterfaceThread;
  const long interfaceThread = test::LoadRecorder::interfaceThread();
  QObject context;
  for (int i = 0; i < 2; ++i) {
    webEngineModule::whenLoaded(&context, [&, interfaceThread](WebEngineModule* module) {
      QVERIFY(module == nullptr);  // not a plugin
      answeredOnTheInterfaceThread.append(::gettid() == interfaceThread);
    });
  }
  QVERIFY(answeredOnTheInterfaceThread.isEmpty());  // nobody waited for the read
  QTRY_COMPARE(answeredOnTheInterfaceThread, (QList<bool>{true, true}));
  PlatformWebView::preloadEngine();
  QVERIFY(webEngineModule::load() == nullptr);
  QCOMPARE(recorder.loadingThreads().size(), 1);
  QVERIFY(recorder.loadingThreads().first() != test::LoadRecorder::interfaceThread());

  // With the browser turned off for tests, nothing is read.
  test::LoadRecorder another;
  QVERIFY(another.make());
  webEngineModule::setPathForTesting(another.library);
  PlatformWebView::setEngineDisabledForTesting(true);
  PlatformWebView::preloadEngine();
  QTest::qWait(50);
  QVERIFY(another.loadingThreads().isEmpty());
}
