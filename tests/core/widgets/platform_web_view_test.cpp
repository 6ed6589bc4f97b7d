#include "core/widgets/platform_web_view_test.h"

#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <csignal>

#include "core/time/clock.h"
#include "core/utils/platform_capabilities.h"
#include "core/widgets/browser_process.h"
#include "core/widgets/browser_stand_in.h"
#include "core/widgets/platform_web_view.h"
#include "support/test_support.h"

using namespace qv;

// These tests do not start the browser engine: a stand-in program plays the
// browser on its channel (webview_surface_test runs the real one on a display).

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

// The error panel's title.
QLabel* titleOf(QWidget& view) {
  for (auto* label : view.findChildren<QLabel*>()) {
    if (label->text() == PlatformWebView::kUnavailableTitle) return label;
  }
  return nullptr;
}

}  // namespace

void PlatformWebViewTest::cleanup() {
  PlatformWebView::setEngineDisabledForTesting(false);
  BrowserProcess::setProgramForTesting({});
  qunsetenv("QV_TEST_BROWSER");
  qunsetenv("QV_TEST_BROWSER_LOG");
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

// A program that is not there says so; one that says its engine cannot run
// here asks for the engine. Neither offers to try again: nothing would change.
void PlatformWebViewTest::programThatCannotRunShowsThePanel_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("text");
  QTest::newRow("missing") << "missing" << PlatformWebView::kMissingProgramText;
  QTest::newRow("not a program") << "text" << PlatformWebView::kMissingProgramText;
  QTest::newRow("says its engine cannot run")
      << "unavailable" << PlatformCapabilities::embeddedWebViewUnavailableMessage();
}

void PlatformWebViewTest::programThatCannotRunShowsThePanel() {
  QFETCH(QString, kind);
  QFETCH(QString, text);
  QTemporaryDir dir;
  QString file = dir.filePath(QStringLiteral("quovana-browser"));
  if (kind == u"text") {
    QFile program(file);
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write("not a program");
  } else if (kind != u"missing") {
    file = QStringLiteral(QV_TEST_BROWSER_STAND_IN);
    qputenv("QV_TEST_BROWSER", kind.toUtf8());
  }
  BrowserProcess::setProgramForTesting(file);

  bool controllerMade = false;
  auto o = options("https://pay.example.com/checkout");
  o.onControllerCreated = [&](QObject*) { controllerMade = true; };
  PlatformWebView view(std::move(o));
  view.resize(640, 420);
  view.show();
  QTRY_COMPARE(view.errorText(), std::optional<QString>(text));
  QVERIFY(panelShows(view, text));
  QVERIFY(panelShows(view, PlatformWebView::kUnavailableTitle));
  QVERIFY(view.retryButton()->isHidden());  // nothing to try again
  QVERIFY(!controllerMade);
  QVERIFY(!view.hasController());
  view.reload();  // nothing to reload, nothing breaks
}

// The browser's program removed from the installation while a page shows: once
// it stops, reopening says the program is missing, not that an engine is.
void PlatformWebViewTest::programRemovedUnderTheViewIsMissingOnReopen() {
  test::BrowserStandIn browser;
  QTemporaryDir dir;
  const QString program = dir.filePath(QStringLiteral("quovana-browser"));
  QVERIFY(QFile::copy(QStringLiteral(QV_TEST_BROWSER_STAND_IN), program));
  BrowserProcess::setProgramForTesting(program);
  int finished = 0;
  auto o = options("https://pay.example.com/checkout");
  o.onPageFinished = [&](const QUrl&) { ++finished; };
  PlatformWebView view(std::move(o));
  view.resize(640, 420);
  view.show();
  QTRY_COMPARE(finished, 1);

  QVERIFY(QFile::remove(program));
  QCOMPARE(::kill(static_cast<pid_t>(view.browser()->processId()), SIGKILL), 0);
  QTRY_COMPARE(view.errorText(), std::optional<QString>(PlatformWebView::kStoppedText));
  QTest::mouseClick(view.retryButton(), Qt::LeftButton);
  QTRY_COMPARE(view.errorText(), std::optional<QString>(PlatformWebView::kMissingProgramText));
  QVERIFY(panelShows(view, PlatformWebView::kUnavailableTitle));
  QVERIFY(view.retryButton()->isHidden());
}

// A program that ends while its engine starts (a crash, a kill, want of memory)
// is a stopped browser, not a missing one: the page can be opened again.
void PlatformWebViewTest::browserEndingBeforeItIsReadyCanBeReopened_data() {
  QTest::addColumn<QByteArray>("behaviour");
  QTest::addColumn<bool>("killed");
  QTest::newRow("ends by itself") << QByteArray("die") << false;
  QTest::newRow("killed while it starts") << QByteArray("hang") << true;
}

void PlatformWebViewTest::browserEndingBeforeItIsReadyCanBeReopened() {
  QFETCH(QByteArray, behaviour);
  QFETCH(bool, killed);
  test::BrowserStandIn browser(behaviour);
  int finished = 0;
  auto o = options("https://pay.example.com/checkout");
  o.onPageFinished = [&](const QUrl&) { ++finished; };
  PlatformWebView view(std::move(o));
  view.resize(640, 420);
  view.show();
  if (killed) {
    QTRY_COMPARE(browser.lines(), QStringList{QStringLiteral("hang")});
    QVERIFY(!view.errorText());
    QCOMPARE(::kill(static_cast<pid_t>(view.browser()->processId()), SIGKILL), 0);
  }
  QTRY_COMPARE(view.errorText(), std::optional<QString>(PlatformWebView::kStoppedText));
  QVERIFY(panelShows(view, PlatformWebView::kStoppedTitle));
  QVERIFY(!panelShows(view, PlatformCapabilities::embeddedWebViewUnavailableMessage()));
  QVERIFY(view.retryButton()->isVisible());
  QCOMPARE(view.retryButton()->text(), PlatformWebView::kReopenLabel);
  QVERIFY(!view.hasController());

  qputenv("QV_TEST_BROWSER", "");  // this time it starts
  QTest::mouseClick(view.retryButton(), Qt::LeftButton);
  QTRY_COMPARE(finished, 1);
  QVERIFY(!view.errorText());
  QVERIFY(view.hasController());
  QCOMPARE(browser.lines(QStringLiteral("load ")),
           QStringList{QStringLiteral("load https://pay.example.com/checkout")});
}

// A program that starts and never says its browser is ready is given the start's
// time limit, then ended; the view says the page did not start and starts a new
// program when asked.
void PlatformWebViewTest::browserNeverReadyIsEndedAndTriedAgain() {
  test::BrowserStandIn browser("hang");
  ManualClock clock;
  int finished = 0;
  auto o = options("https://pay.example.com/checkout");
  o.onPageFinished = [&](const QUrl&) { ++finished; };
  o.clock = &clock;
  PlatformWebView view(std::move(o));
  view.resize(640, 420);
  view.show();
  QTRY_COMPARE(browser.lines(), QStringList{QStringLiteral("hang")});
  const auto hung = static_cast<pid_t>(view.browser()->processId());
  QVERIFY(hung > 0);
  clock.advance(BrowserProcess::kStartLimitMs - 1);
  QTest::qWait(50);
  QVERIFY(!view.errorText());  // still within the limit: the spinner turns on

  clock.advance(1);
  QCOMPARE(view.errorText(), std::optional<QString>(PlatformWebView::kNotStartedText));
  QVERIFY(panelShows(view, PlatformWebView::kNotStartedTitle));
  QVERIFY(view.retryButton()->isVisible());
  QCOMPARE(view.retryButton()->text(), PlatformWebView::kTryAgainLabel);
  QVERIFY(QFile::exists(test::saveScreen(&view, QStringLiteral("platform_web_view_not_started"))));
  // The hung program is ended, not left running.
  QTRY_VERIFY(::kill(hung, 0) != 0);

  qputenv("QV_TEST_BROWSER", "");
  QTest::mouseClick(view.retryButton(), Qt::LeftButton);
  QTRY_COMPARE(finished, 1);
  QVERIFY(!view.errorText());
  QVERIFY(view.browser()->processId() != hung);
}

// The view's own panels (the spinner while the browser starts, the error panel)
// stand on the window's background, so a dark window stays dark; the page's
// background colour is only behind the browser. The panel's title is a quarter
// larger than the text, whether the font is sized in pixels or in points.
void PlatformWebViewTest::panelsFollowTheThemeAndTitleFontGrows() {
  QTest::failOnWarning(QRegularExpression(QStringLiteral("QFont::setPointSizeF")));
  test::BrowserStandIn browser("hang");
  QWidget window;
  QPalette dark = window.palette();
  dark.setColor(QPalette::Window, QColor(0x12, 0x16, 0x1c));
  window.setPalette(dark);
  window.setAutoFillBackground(true);
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  // The application's fonts are sized in pixels.
  const QFont appFont = QApplication::font();
  const auto restore = qScopeGuard([&] { QApplication::setFont(appFont); });
  QFont pixels = appFont;
  pixels.setPixelSize(16);
  QApplication::setFont(pixels);
  auto* view = new PlatformWebView(options("https://pay.example.com/checkout"));
  column->addWidget(view);
  window.resize(640, 420);
  window.show();
  QTRY_COMPARE(browser.lines(), QStringList{QStringLiteral("hang")});
  const QImage starting = window.grab().toImage();
  QCOMPARE(starting.pixelColor(8, 8), QColor(0x12, 0x16, 0x1c));
  QCOMPARE(starting.pixelColor(600, 400), QColor(0x12, 0x16, 0x1c));
  QCOMPARE(titleOf(*view)->font().pixelSize(), 20);

  QFont points = appFont;
  points.setPointSizeF(10);
  QApplication::setFont(points);
  PlatformWebView pointSized(options("https://pay.example.com/checkout"));
  QCOMPARE(titleOf(pointSized)->font().pointSizeF(), 12.5);
}

void PlatformWebViewTest::pageShowsOnceItHasDrawn_data() {
  QTest::addColumn<QByteArray>("behaviour");
  QTest::addColumn<bool>("shows");
  QTest::newRow("page on its way") << QByteArray("undrawn") << false;
  QTest::newRow("page drawn") << QByteArray() << true;
  QTest::newRow("page that fails") << QByteArray("fail:-105:connection") << false;
}

// In a dark window the spinner stays on the window's background until the page
// has drawn; then the page shows, on its own (white) background. A page that
// fails goes from the spinner to the error panel, and so does its next try. The
// browser's window had shown, blank and white, as soon as the browser was ready.
void PlatformWebViewTest::pageShowsOnceItHasDrawn() {
  QFETCH(QByteArray, behaviour);
  QFETCH(bool, shows);
  test::BrowserStandIn browser(behaviour);
  const QColor dark(0x12, 0x16, 0x1c);
  QWidget window;
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, dark);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  int started = 0;
  int finished = 0;
  auto o = options("https://pay.example.com/checkout");
  o.onPageStarted = [&](const QUrl&) { ++started; };
  o.onPageFinished = [&](const QUrl&) { ++finished; };
  auto* view = new PlatformWebView(std::move(o));
  column->addWidget(view);
  window.resize(640, 420);
  window.show();
  QTRY_VERIFY(view->hasController() && started == 1);
  QTRY_VERIFY(finished == 1 || view->errorText() || behaviour == "undrawn");
  QTest::qWait(100);  // anything more the browser says has arrived
  const QImage shot = window.grab().toImage();
  QCOMPARE(shot.pixelColor(8, 8), shows ? QColor(Qt::white) : dark);
  QCOMPARE(shot.pixelColor(600, 400), shows ? QColor(Qt::white) : dark);
  if (!view->errorText()) return;

  QTest::mouseClick(view->retryButton(), Qt::LeftButton);
  QCOMPARE(window.grab().toImage().pixelColor(8, 8), dark);
  QTRY_COMPARE(started, 2);
  QTRY_VERIFY(view->errorText());
  QCOMPARE(window.grab().toImage().pixelColor(8, 8), dark);
}

// The real browser program where the platform offers no OpenGL (the offscreen
// platform this test runs on): it draws the page without OpenGL and lives on; it
// had crashed on its first frame, leaving the view to say the page stopped.
void PlatformWebViewTest::realBrowserWithoutOpenGLShowsThePage() {
#ifndef QV_TEST_HAS_BROWSER_PROGRAM
  QSKIP("built without the embedded browser");
#endif
  if (QGuiApplication::platformName() != u"offscreen") QSKIP("needs the offscreen platform");
  // The engine's own teardown and the drivers it unloads trip the address
  // sanitizer's type and leak checks, inside libraries this project does not build.
  const QByteArray sanitizer = qgetenv("ASAN_OPTIONS");
  qputenv("ASAN_OPTIONS", "new_delete_type_mismatch=0:detect_leaks=0");
  const auto restore = qScopeGuard([&] { qputenv("ASAN_OPTIONS", sanitizer); });
  int started = 0;
  auto o = options("https://checkout.gateway.invalid/pay/1");
  o.allowedHosts = {QStringLiteral("checkout.gateway.invalid")};
  o.onPageStarted = [&](const QUrl&) { ++started; };
  PlatformWebView view(std::move(o));
  view.resize(800, 600);
  view.show();
  // The engine's own page for a host that is not found is drawn, then reported.
  const QString text = QStringLiteral("The payment page could not be loaded: the host was not found.");
  QTRY_COMPARE_WITH_TIMEOUT(view.errorText(), std::optional<QString>(text), 60'000);
  const qint64 program = view.browser()->processId();
  QVERIFY(program > 0);
  QTest::qWait(500);
  QCOMPARE(view.errorText(), std::optional<QString>(text));
  QCOMPARE(view.browser()->processId(), program);

  QTest::mouseClick(view.retryButton(), Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(started, 2, 30'000);
  QTRY_COMPARE_WITH_TIMEOUT(view.errorText(), std::optional<QString>(text), 30'000);
  QCOMPARE(view.browser()->processId(), program);
}

void PlatformWebViewTest::programBesideTheProgram() {
  QCOMPARE(BrowserProcess::programPath(), QCoreApplication::applicationDirPath() + QStringLiteral("/quovana-browser"));
#ifdef QV_TEST_HAS_BROWSER_PROGRAM
  QVERIFY(QFileInfo(BrowserProcess::programPath()).isExecutable());
#endif
}

void PlatformWebViewTest::loadFailureWords_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("domain");
  QTest::addColumn<QString>("what");
  QTest::newRow("name not resolved") << -105 << "connection"
                                     << "the host was not found";
  QTest::newRow("name resolution failed") << -137 << "dns"
                                          << "the host was not found";
  QTest::newRow("offline") << -106 << "connection"
                           << "this computer is not connected to the internet";
  QTest::newRow("refused") << -102 << "connection"
                           << "the server refused the connection";
  QTest::newRow("timed out") << -118 << "connection"
                             << "the server did not answer in time";
  QTest::newRow("reset") << -101 << "connection"
                         << "the connection was closed before the page arrived";
  QTest::newRow("unreachable") << -109 << "connection"
                               << "the server could not be reached";
  QTest::newRow("TLS handshake") << -107 << "connection"
                                 << "a secure connection to the server could not be made";
  QTest::newRow("certificate") << -202 << "certificate"
                               << "the page's security certificate was not accepted";
  QTest::newRow("HTTP status") << 502 << "status"
                               << "the server answered with an error (HTTP 502)";
  QTest::newRow("redirect loop") << -310 << "http"
                                 << "the page redirected too many times";
  QTest::newRow("anything else") << -999 << "internal"
                                 << "the browser reported error -999";
}

void PlatformWebViewTest::loadFailureWords() {
  QFETCH(int, code);
  QFETCH(QString, domain);
  QFETCH(QString, what);
  const QString text = PlatformWebView::loadFailureText(code, domain);
  QCOMPARE(text, QStringLiteral("The payment page could not be loaded: ") + what + u'.');
  QVERIFY(!text.contains(QStringLiteral("Install")));  // a page that does not load is no missing package
}

// A page that does not load says what failed in words and offers to try again;
// the browser loads the page again in the same program.
void PlatformWebViewTest::aFailedLoadSaysWhatFailedAndTriesAgain() {
  test::BrowserStandIn browser("fail:-105:connection");
  QStringList started;
  auto o = options("https://pay.example.com/checkout");
  o.onPageStarted = [&](const QUrl& url) { started.append(url.toString()); };
  PlatformWebView view(std::move(o));
  QSignalSpy errors(&view, &PlatformWebView::errorShown);
  view.resize(640, 420);
  view.show();
  const QString text = QStringLiteral("The payment page could not be loaded: the host was not found.");
  QTRY_COMPARE(view.errorText(), std::optional<QString>(text));
  QVERIFY(view.hasController());
  QVERIFY(panelShows(view, text));
  QVERIFY(panelShows(view, PlatformWebView::kLoadFailedTitle));
  QVERIFY(view.retryButton()->isVisible());
  QCOMPARE(view.retryButton()->text(), PlatformWebView::kTryAgainLabel);
  QVERIFY(QFile::exists(test::saveScreen(&view, QStringLiteral("platform_web_view_load_failed"))));
  const qint64 program = view.browser()->processId();
  QVERIFY(program > 0);

  QTest::mouseClick(view.retryButton(), Qt::LeftButton);
  QVERIFY(!view.errorText());
  QTRY_COMPARE(errors.size(), 2);
  QCOMPARE(view.errorText(), std::optional<QString>(text));
  QCOMPARE(browser.lines(QStringLiteral("load ")),
           QStringList(2, QStringLiteral("load https://pay.example.com/checkout")));
  QCOMPARE(started, QStringList(2, QStringLiteral("https://pay.example.com/checkout")));
  QCOMPARE(view.browser()->processId(), program);  // the same program
}

// The browser's program ending (killed, crashed, out of memory) leaves the view
// with a panel that says so and reopens the page in a new program.
void PlatformWebViewTest::aStoppedBrowserCanBeReopened() {
  test::BrowserStandIn browser;
  int controllers = 0;
  int finished = 0;
  auto o = options("https://pay.example.com/checkout");
  o.onControllerCreated = [&](QObject* controller) {
    ++controllers;
    QVERIFY(controller);
  };
  o.onPageFinished = [&](const QUrl&) { ++finished; };
  PlatformWebView view(std::move(o));
  view.resize(640, 420);
  view.show();
  QTRY_COMPARE(finished, 1);
  QVERIFY(!view.errorText());
  const qint64 first = view.browser()->processId();
  QVERIFY(first > 0);

  QCOMPARE(::kill(static_cast<pid_t>(first), SIGKILL), 0);
  QTRY_COMPARE(view.errorText(), std::optional<QString>(PlatformWebView::kStoppedText));
  QVERIFY(panelShows(view, PlatformWebView::kStoppedTitle));
  QCOMPARE(view.retryButton()->text(), PlatformWebView::kReopenLabel);
  QVERIFY(view.retryButton()->isVisible());
  QVERIFY(QFile::exists(test::saveScreen(&view, QStringLiteral("platform_web_view_stopped"))));

  QTest::mouseClick(view.retryButton(), Qt::LeftButton);
  QTRY_COMPARE(finished, 2);
  QVERIFY(!view.errorText());
  QVERIFY(view.browser()->processId() != first);
  QCOMPARE(browser.lines(QStringLiteral("load ")),
           QStringList(2, QStringLiteral("load https://pay.example.com/checkout")));
  QCOMPARE(controllers, 1);  // the controller is the view: reported once
}

// Every navigation the browser attempts is put to the view, which answers with
// its address rules and the hook; a refused one failing to load shows no panel.
void PlatformWebViewTest::navigationsAreAnsweredByTheView() {
  test::BrowserStandIn browser;
  QList<QUrl> hooked;
  PlatformWebView view(options("https://pay.example.com/checkout", &hooked, false));
  view.resize(640, 420);
  view.show();
  QTRY_COMPARE(browser.lines(QStringLiteral("refused ")),
               QStringList{QStringLiteral("refused https://pay.example.com/checkout")});
  QCOMPARE(hooked, QList<QUrl>{QUrl("https://pay.example.com/checkout")});
  QTest::qWait(100);
  QVERIFY(!view.errorText());  // refused is not failed

  // The browser is told the view's size as it changes.
  view.resize(700, 500);
  QTRY_VERIFY(browser.lines(QStringLiteral("resize ")).contains(QStringLiteral("resize 700x500")));
}
