#include "core/widgets/platform_web_view_test.h"

#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>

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

// Whatever sits where the browser's program should be, or however it fails to
// start its engine, the view shows the unavailable panel and the program goes on.
void PlatformWebViewTest::missingOrBrokenProgramShowsThePanel_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("missing") << "missing";
  QTest::newRow("not a program") << "text";
  QTest::newRow("ends before its browser is ready") << "die";
  QTest::newRow("says its engine cannot run") << "unavailable";
}

void PlatformWebViewTest::missingOrBrokenProgramShowsThePanel() {
  QFETCH(QString, kind);
  QTemporaryDir dir;
  QString file = dir.filePath(QStringLiteral("quovana-browser"));
  if (kind == u"text") {
    QFile text(file);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a program");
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
  QTRY_COMPARE(view.errorText(), std::optional<QString>(PlatformCapabilities::embeddedWebViewUnavailableMessage()));
  QVERIFY(panelShows(view, PlatformCapabilities::embeddedWebViewUnavailableMessage()));
  QVERIFY(panelShows(view, PlatformWebView::kUnavailableTitle));
  QVERIFY(view.retryButton()->isHidden());  // nothing to try again
  QVERIFY(!controllerMade);
  QVERIFY(!view.hasController());
  view.reload();  // nothing to reload, nothing breaks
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
