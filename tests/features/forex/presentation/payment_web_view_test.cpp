#include "features/forex/presentation/payment_web_view_test.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <csignal>

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/browser_process.h"
#include "core/widgets/browser_stand_in.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/platform_web_view.h"
#include "features/forex/forex_session_harness.h"
#include "features/forex/presentation/models/payment_web_view_model.h"
#include "features/forex/presentation/pages/payment_web_view_page.h"
#include "features/forex/presentation/widgets/funding_app_bar.h"

using namespace qv;
using test::ForexSessionHarness;

namespace {

const QString kCoinsbuyCancelPath = QStringLiteral("/api/finance/deposit/fiat/coinsbuy/cancel");
const QString kCheckoutUrl = QStringLiteral("https://pay.example/checkout/1");

// A payment page on a page stack (popped when it ends), or held in a plain window
// (kept after it ended), over the terminal's backend.
struct PaymentFixture {
  ForexSessionHarness fx;
  std::unique_ptr<QWidget> window;
  PaymentWebViewPage* page = nullptr;
  QList<PaymentResult> results;

  // With `browser`, the page's web view runs the browser program playing then.
  explicit PaymentFixture(const QString& gateway = QStringLiteral("epayme"), const QString& url = kCheckoutUrl,
                          bool stacked = true, bool browser = false) {
    PlatformWebView::setEngineDisabledForTesting(!browser);
    fx.server.on("POST", kCoinsbuyCancelPath, backend::Reply::json(Json{{"success", true}}));
    page = new PaymentWebViewPage(
        fx.service, fx.clock,
        {.url = url, .gateway = gateway, .reference = QStringLiteral("R1"), .title = QStringLiteral("Card (ePayme)")});
    QObject::connect(page, &PaymentWebViewPage::closedWith, page,
                     [this](const PaymentResult& r) { results.append(r); });
    if (stacked) {
      auto* stack = new PageStack(new QWidget);
      stack->push(page);
      window.reset(stack);
    } else {
      window = std::make_unique<QWidget>();
      auto* column = new QVBoxLayout(window.get());
      column->setContentsMargins(0, 0, 0, 0);
      column->addWidget(page);
    }
    window->resize(700, 800);
    window->show();
  }
  ~PaymentFixture() { fx.settle(100); }

  PaymentWebViewModel* model() { return page->model(); }
  int statusCalls() {
    return fx.server.countTo(test::kEpaymeStatusPath) + fx.server.countTo(test::kCoinsbuyStatusPath);
  }
  int cancels() { return fx.server.countTo(kCoinsbuyCancelPath); }
  bool closedOnTop() const {
    auto* stack = qobject_cast<PageStack*>(window.get());
    return stack && stack->depth() == 1;
  }
  void answer(const Json& status) { fx.paymentStatuses.insert(QStringLiteral("R1"), status); }
  // One poll run, and its answer.
  void pollOnce() {
    const int before = statusCalls();
    fx.clock.advance(PaymentWebViewModel::kPollMs);
    test::waitUntil([&] { return statusCalls() > before && fx.client->requestsInFlight() == 0; });
    fx.settle();
  }
  // The dialog on screen (a closed one lingers hidden until it is deleted).
  ConfirmDialog* dialog() {
    for (ConfirmDialog* d : window->findChildren<ConfirmDialog*>()) {
      if (d->isVisible()) return d;
    }
    return nullptr;
  }
};

}  // namespace

void PaymentWebViewTest::initTestCase() {
  QVERIFY(AppFonts::ensureLoaded());
}

void PaymentWebViewTest::cleanupTestCase() {
  PlatformWebView::setEngineDisabledForTesting(false);
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void PaymentWebViewTest::markers_data() {
  QTest::addColumn<QString>("address");
  QTest::addColumn<QString>("status");  // empty: not marked
  QTest::newRow("paid in the query, any case") << "https://pay.example/return?ref=R1&Status=PAID"
                                               << "success";
  QTest::newRow("success path beats a cancel query") << "https://pay.example/payment/success?status=cancelled"
                                                     << "success";
  QTest::newRow("deposit success path") << "https://pay.example/deposit/success"
                                        << "success";
  QTest::newRow("result in the fragment") << "https://pay.example/done#result=success"
                                          << "success";
  QTest::newRow("canceled with one l") << "https://pay.example/return?status=canceled"
                                       << "cancelled";
  QTest::newRow("cancel path") << "https://pay.example/payment/cancel"
                               << "cancelled";
  QTest::newRow("failed") << "https://pay.example/return?status=failed"
                          << "failed";
  QTest::newRow("error") << "https://pay.example/return?status=error"
                         << "failed";
  QTest::newRow("fail path") << "https://pay.example/deposit/fail?x=1"
                             << "failed";
  QTest::newRow("checkout") << "https://pay.example/checkout/1"
                            << "";
  QTest::newRow("pending status") << "https://pay.example/return?status=pending"
                                  << "";
}

void PaymentWebViewTest::markers() {
  QFETCH(QString, address);
  QFETCH(QString, status);
  QCOMPARE(paymentMarkerStatus(address).value_or(QString()), status);
}

void PaymentWebViewTest::pollAnswers_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QString>("status");  // empty: keeps polling
  QTest::newRow("PAYMENT_SUCCESS") << QByteArray(R"({"status": "PAYMENT_SUCCESS"})") << "success";
  QTest::newRow("Paid") << QByteArray(R"({"status": "Paid"})") << "success";
  QTest::newRow("completed") << QByteArray(R"({"status": "COMPLETED"})") << "success";
  QTest::newRow("confirmed") << QByteArray(R"({"status": "confirmed"})") << "success";
  QTest::newRow("rejected") << QByteArray(R"({"status": "rejected"})") << "failed";
  QTest::newRow("error") << QByteArray(R"({"status": "ERROR"})") << "failed";
  QTest::newRow("canceled") << QByteArray(R"({"status": "canceled"})") << "cancelled";
  QTest::newRow("expired") << QByteArray(R"({"status": "expired"})") << "";
  QTest::newRow("pending") << QByteArray(R"({"status": "pending"})") << "";
  QTest::newRow("nothing") << QByteArray(R"({})") << "";
  QTest::newRow("data status before top status")
      << QByteArray(R"({"status": "PAID", "data": {"status": "pending"}})") << "";
  QTest::newRow("data paymentStatus before top status")
      << QByteArray(R"({"status": "pending", "data": {"paymentStatus": "paid"}})") << "success";
  QTest::newRow("data status before data paymentStatus")
      << QByteArray(R"({"data": {"status": "pending", "paymentStatus": "paid"}})") << "";
  QTest::newRow("top paymentStatus unread beside a data map")
      << QByteArray(R"({"paymentStatus": "paid", "data": {}})") << "";
  QTest::newRow("top status read beside a data map") << QByteArray(R"({"status": "paid", "data": {}})") << "success";
  QTest::newRow("top paymentStatus read without a data map")
      << QByteArray(R"({"paymentStatus": "paid", "data": "x"})") << "success";
}

void PaymentWebViewTest::pollAnswers() {
  QFETCH(QByteArray, answer);
  QFETCH(QString, status);
  QCOMPARE(paymentStatusOutcome(json::parse(answer)).value_or(QString()), status);

  // The page acts on it: a final status ends it (confirmed for a success), others keep it polling.
  PaymentFixture f;
  f.answer(json::parse(answer));
  f.pollOnce();
  if (status.isEmpty()) {
    QVERIFY(f.results.isEmpty());
    QVERIFY(f.model()->isPolling());
    return;
  }
  QCOMPARE(f.results, QList<PaymentResult>({PaymentResult{status, status == PaymentResult::kSuccess}}));
  QVERIFY(f.closedOnTop());
  // The page and its poll are gone.
  const int asked = f.statusCalls();
  f.fx.clock.advance(PaymentWebViewModel::kPollMs * 2);
  f.fx.settle();
  QCOMPARE(f.statusCalls(), asked);
}

void PaymentWebViewTest::markedNavigationEndsThePageOnce() {
  PaymentFixture f(QStringLiteral("coinsbuy"), kCheckoutUrl, false);
  QVERIFY(f.page->webView()->handleNavigationRequest(QUrl(QStringLiteral("https://pay.example/checkout/1?step=2"))));
  QVERIFY(f.results.isEmpty());

  // A cancel marker is refused and ends the page; a CoinsBuy payment is cancelled at the backend.
  QVERIFY(
      !f.page->webView()->handleNavigationRequest(QUrl(QStringLiteral("https://pay.example/return?status=canceled"))));
  QCOMPARE(f.results, QList<PaymentResult>({PaymentResult{PaymentResult::kCancelled, false}}));
  QVERIFY(f.fx.waitForRequests(kCoinsbuyCancelPath, 1));
  QCOMPARE(f.fx.server.requestsTo(kCoinsbuyCancelPath)[0].json().dump(), Json({{"referenceId", "R1"}}).dump());

  // Later markers and poll runs change nothing.
  QVERIFY(!f.model()->handleNavigation(QUrl(QStringLiteral("https://pay.example/payment/success"))));
  f.model()->finish(PaymentResult::kFailed);
  f.fx.clock.advance(PaymentWebViewModel::kPollMs * 2);
  f.fx.settle();
  QCOMPARE(f.results.size(), 1);
  QCOMPARE(f.cancels(), 1);
  QCOMPARE(f.statusCalls(), 0);
}

void PaymentWebViewTest::markedSuccessAsksTheBackend_data() {
  QTest::addColumn<int>("httpStatus");
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<bool>("confirmed");
  QTest::newRow("paid") << 200 << QByteArray(R"({"data": {"status": "PAID"}})") << true;
  QTest::newRow("pending") << 200 << QByteArray(R"({"status": "pending"})") << false;
  QTest::newRow("failing call") << 500 << QByteArray(R"({"message": "down"})") << false;
  QTest::newRow("cancelled answer") << 200 << QByteArray(R"({"status": "cancelled"})") << false;
}

void PaymentWebViewTest::markedSuccessAsksTheBackend() {
  QFETCH(int, httpStatus);
  QFETCH(QByteArray, answer);
  QFETCH(bool, confirmed);
  PaymentFixture f(QStringLiteral("coinsbuy"));
  f.fx.server.enqueue("GET", test::kCoinsbuyStatusPath,
                      backend::Reply::json(json::parse(answer), httpStatus).after(150));

  QVERIFY(
      !f.page->webView()->handleNavigationRequest(QUrl(QStringLiteral("https://pay.example/payment/success?ref=R1"))));
  // While the backend is asked, "Confirming payment…" covers the page and nothing else ends it.
  QVERIFY(f.model()->isConfirming());
  QVERIFY(f.page->isConfirmingShown());
  QVERIFY(!f.model()->isPolling());
  QVERIFY(!f.model()->handleNavigation(QUrl(QStringLiteral("https://pay.example/payment/cancel"))));
  QVERIFY(f.results.isEmpty());

  QVERIFY(test::waitUntil([&] { return !f.results.isEmpty(); }));
  QCOMPARE(f.results, QList<PaymentResult>({PaymentResult{PaymentResult::kSuccess, confirmed}}));
  const auto asked = f.fx.server.requestsTo(test::kCoinsbuyStatusPath);
  QCOMPARE(asked.size(), 1);
  QCOMPARE(asked[0].query.queryItemValue("reference"), QStringLiteral("R1"));
  QVERIFY(f.closedOnTop());
  f.fx.settle();
  QCOMPARE(f.cancels(), 0);  // the check never cancels
}

// The poll's next run comes 4 s after the last answer: a backend slower than that
// is never asked twice at once (runs 4 s apart regardless had overlapped).
void PaymentWebViewTest::pollRunsEvery4sChained() {
  PaymentFixture f;
  f.fx.server.on("GET", test::kEpaymeStatusPath, backend::Reply::json(Json{{"status", "pending"}}).after(300));
  f.fx.clock.advance(PaymentWebViewModel::kPollMs - 1);
  f.fx.settle();
  QCOMPARE(f.statusCalls(), 0);
  f.fx.clock.advance(1);
  f.fx.clock.advance(PaymentWebViewModel::kPollMs);
  QCOMPARE(f.model()->statusReadsStarted(), 1);
  QVERIFY(f.fx.waitForRequests(test::kEpaymeStatusPath, 1));
  QVERIFY(test::waitUntil([&] { return f.fx.client->requestsInFlight() == 0; }));
  f.fx.settle();
  f.fx.clock.advance(PaymentWebViewModel::kPollMs - 1);
  QCOMPARE(f.model()->statusReadsStarted(), 1);
  f.fx.clock.advance(1);
  QCOMPARE(f.model()->statusReadsStarted(), 2);
  QVERIFY(f.fx.waitForRequests(test::kEpaymeStatusPath, 2));
  QVERIFY(test::waitUntil([&] { return f.fx.client->requestsInFlight() == 0; }));
  QCOMPARE(f.statusCalls(), 2);
  QVERIFY(f.results.isEmpty());
  QVERIFY(f.model()->isPolling());
}

void PaymentWebViewTest::markerAndPollTogetherEndOnceWithTheFirst() {
  PaymentFixture f;
  f.fx.server.on("GET", test::kEpaymeStatusPath, backend::Reply::json(Json{{"status", "PAID"}}).after(100));
  f.fx.clock.advance(PaymentWebViewModel::kPollMs);  // the poll asks ...
  QVERIFY(f.fx.waitForRequests(test::kEpaymeStatusPath, 1));
  // ... and a failure marker arrives before its answer.
  QVERIFY(!f.model()->handleNavigation(QUrl(QStringLiteral("https://pay.example/payment/fail"))));
  QVERIFY(test::waitUntil([&] { return f.fx.client->requestsInFlight() == 0; }));
  f.fx.settle();
  QCOMPARE(f.results, QList<PaymentResult>({PaymentResult{PaymentResult::kFailed, false}}));
}

void PaymentWebViewTest::leaving_data() {
  QTest::addColumn<QString>("gateway");
  QTest::addColumn<QString>("answer");  // "Leave", "Stay" or "dismiss"
  QTest::addColumn<int>("cancels");
  QTest::newRow("coinsbuy leave") << "coinsbuy"
                                  << "Leave" << 1;
  QTest::newRow("epayme leave") << "epayme"
                                << "Leave" << 0;
  QTest::newRow("coinsbuy stay") << "coinsbuy"
                                 << "Stay" << 0;
  QTest::newRow("coinsbuy dismissed") << "coinsbuy"
                                      << "dismiss" << 0;
}

void PaymentWebViewTest::leaving() {
  QFETCH(QString, gateway);
  QFETCH(QString, answer);
  QFETCH(int, cancels);
  PaymentFixture f(gateway);
  QTest::mouseClick(f.page->appBar()->leadingButton(), Qt::LeftButton);
  ConfirmDialog* dialog = f.dialog();
  QVERIFY(dialog);
  QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Leave"));
  QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Stay"));
  // One dialog at a time.
  QTest::mouseClick(f.page->appBar()->leadingButton(), Qt::LeftButton);
  int open = 0;
  for (ConfirmDialog* d : f.window->findChildren<ConfirmDialog*>()) open += d->isVisible() ? 1 : 0;
  QCOMPARE(open, 1);

  if (answer == u"Leave") {
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
  } else if (answer == u"Stay") {
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
  } else {
    QTest::keyClick(dialog, Qt::Key_Escape);
  }
  if (cancels > 0) QVERIFY(f.fx.waitForRequests(kCoinsbuyCancelPath, cancels));
  f.fx.settle(150);
  QCOMPARE(f.cancels(), cancels);
  if (answer == u"Leave") {
    QCOMPARE(f.results, QList<PaymentResult>({PaymentResult{PaymentResult::kCancelled, false}}));
    QVERIFY(f.closedOnTop());
    if (cancels)
      QCOMPARE(f.fx.server.requestsTo(kCoinsbuyCancelPath)[0].json().dump(), Json({{"referenceId", "R1"}}).dump());
  } else {
    QVERIFY(f.results.isEmpty());
    QCOMPARE(qobject_cast<PageStack*>(f.window.get())->top(), f.page);
    QVERIFY(f.model()->isPolling());
  }
}

void PaymentWebViewTest::windowCloseAndEscapeAsk() {
  PaymentFixture f;
  // Closing the window is held back and asks.
  QCloseEvent close;
  QCoreApplication::sendEvent(f.window.get(), &close);
  QVERIFY(!close.isAccepted());
  QVERIFY(f.dialog());
  f.fx.settle(20);  // the dialog lays out its buttons
  QTest::mouseClick(f.dialog()->cancelButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return f.dialog() == nullptr; }));
  QVERIFY(f.results.isEmpty());

  // Escape asks as well; the poll ending the page meanwhile takes the dialog away.
  f.page->setFocus();
  QTest::keyClick(f.page, Qt::Key_Escape);
  QVERIFY(f.dialog());
  f.answer(Json{{"status", "COMPLETED"}});
  f.pollOnce();
  QCOMPARE(f.results, QList<PaymentResult>({PaymentResult{PaymentResult::kSuccess, true}}));
  QVERIFY(test::waitUntil([&] { return f.dialog() == nullptr; }));
}

void PaymentWebViewTest::refreshActionWaitsForTheController() {
  PaymentFixture f;
  QVERIFY(!f.page->webView()->hasController());
  QCOMPARE(f.page->refreshAction(), nullptr);
  // No browser runs in tests: its panel shows and nothing loads.
  QVERIFY(!f.page->isProgressBarShown());
  f.model()->setLoading(true);
  QVERIFY(f.page->isProgressBarShown());
  f.model()->setControllerReported();
  QVERIFY(f.page->refreshAction());
  QCOMPARE(f.page->refreshAction()->toolTip(), QStringLiteral("Refresh"));
  f.model()->setLoading(false);
  QVERIFY(!f.page->isProgressBarShown());
}

void PaymentWebViewTest::addressRules() {
  PaymentFixture f;
  PlatformWebView* view = f.page->webView();
  QCOMPARE(view->policy().allowedHosts(), QSet<QString>({"pay.example", "127.0.0.1"}));
  QVERIFY(view->errorText().has_value());  // no browser in tests: the panel shows
  // A card issuer's page on a third host, a plain-http address and credentials are refused
  // before any marker is read.
  for (const char* refused : {"https://acs.issuer-bank.example/3ds?status=paid", "http://pay.example/payment/success",
                              "https://user:secret@pay.example/payment/success"}) {
    QVERIFY2(!view->handleNavigationRequest(QUrl(QString::fromLatin1(refused))), refused);
  }
  QVERIFY(f.results.isEmpty());
  QVERIFY(!f.model()->isFinished());
  // The backend's own host is allowed.
  QVERIFY(view->handleNavigationRequest(QUrl(QStringLiteral("https://127.0.0.1/deposit/pending"))));

  // A plain-http payment address opens nothing: the browser's notice shows and the poll goes on.
  PaymentFixture plain(QStringLiteral("epayme"), QStringLiteral("http://pay.example/checkout/1"));
  QCOMPARE(plain.page->webView()->errorText(),
           std::optional<QString>("Only configured HTTPS pages can be opened inside the app."));
  QVERIFY(plain.model()->isPolling());
}

void PaymentWebViewTest::invalidAddressShowsTheNoticeAndStillPolls() {
  PaymentFixture f(QStringLiteral("epayme"), QStringLiteral("http://[::1"));
  QCOMPARE(f.page->webView(), nullptr);
  QVERIFY(f.page->invalidNotice());
  QVERIFY(f.page->invalidNotice()->isVisible());
  f.answer(Json{{"status", "failed"}});
  f.pollOnce();
  QCOMPARE(f.results, QList<PaymentResult>({PaymentResult{PaymentResult::kFailed, false}}));
}

namespace {

// Whether `label` shows anything on what lies behind it: pixels that stand out
// from the colour at its top-left corner.
int paymentInkPixels(QLabel* label) {
  QWidget* window = label->window();
  QCoreApplication::processEvents();
  const QImage image = window->grab().toImage().copy(QRect(label->mapTo(window, QPoint(0, 0)), label->size()));
  if (image.isNull()) return 0;
  const int ground = QColor(image.pixel(0, 0)).lightness();
  int ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ink += std::abs(QColor(image.pixel(x, y)).lightness() - ground) > 80;
  }
  return ink;
}

}  // namespace

void PaymentWebViewTest::plainHttpAddressShowsTheNoticeAndConnectsNowhere_data() {
  QTest::addColumn<bool>("dark");
  QTest::newRow("light") << false;
  QTest::newRow("dark") << true;
}

void PaymentWebViewTest::plainHttpAddressShowsTheNoticeAndConnectsNowhere() {
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  // The gateway hands out a plain-http page address.
  backend::LoopbackBackend gateway;
  QVERIFY(gateway.start());
  gateway.on("GET", QStringLiteral("/checkout/1"), backend::Reply::json(Json{{"page", "checkout"}}));
  const QString notice = QStringLiteral("Only configured HTTPS pages can be opened inside the app.");
  {
    PaymentFixture f(QStringLiteral("epayme"), gateway.baseUrl() + QStringLiteral("/checkout/1"));
    QVERIFY(test::waitUntil([&] { return f.page->webView()->errorText() == notice; }));
    QLabel* text = nullptr;
    for (QLabel* label : f.page->webView()->findChildren<QLabel*>()) {
      if (label->text() == notice) text = label;
    }
    QVERIFY(text && text->isVisible());
    QVERIFY2(paymentInkPixels(text) > 50, "the notice does not stand out from its background");
    QVERIFY(!f.page->isProgressBarShown());  // nothing loads
    f.fx.settle(300);
    QCOMPARE(gateway.requests().size(), 0);
    QVERIFY(f.model()->isPolling());
  }
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

// A gateway page that does not load says what failed, not that a package is
// missing, and can be tried again; the deposit's status is polled all along.
void PaymentWebViewTest::loadErrorSaysWhatFailedAndPollGoesOn() {
  test::BrowserStandIn browser("fail:-105:connection");
  PaymentFixture f(QStringLiteral("epayme"), kCheckoutUrl, true, true);
  const QString text = QStringLiteral("The payment page could not be loaded: the host was not found.");
  QVERIFY(test::waitUntil([&] { return f.page->webView()->errorText() == text; }));
  QVERIFY(f.page->webView()->retryButton()->isVisible());
  QVERIFY(!f.page->isProgressBarShown());
  QVERIFY(f.page->refreshAction());  // the browser is there, only its page failed
  f.pollOnce();
  QCOMPARE(f.statusCalls(), 1);
  QVERIFY(f.results.isEmpty());

  QTest::mouseClick(f.page->webView()->retryButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return browser.lines(QStringLiteral("load ")).size() == 2; }));
  QVERIFY(test::waitUntil([&] { return f.page->webView()->errorText() == text; }));
  f.answer(Json{{"status", "PAID"}});
  f.pollOnce();
  QCOMPARE(f.results, QList<PaymentResult>({PaymentResult{PaymentResult::kSuccess, true}}));
  QCOMPARE(browser.lines(QStringLiteral("load ")), QStringList(2, "load " + kCheckoutUrl));
}

// The browser's program ends under the page (killed, crashed, out of memory): the
// page says so and reopens the same gateway page; the poll goes on meanwhile and
// the page ends once, as before.
void PaymentWebViewTest::endedBrowserIsReopenedAndPollGoesOn() {
  test::BrowserStandIn browser;
  PaymentFixture f(QStringLiteral("coinsbuy"), kCheckoutUrl, true, true);
  QVERIFY(
      test::waitUntil([&] { return !browser.lines(QStringLiteral("load ")).isEmpty() && !f.model()->isLoading(); }));
  PlatformWebView* view = f.page->webView();
  const qint64 first = view->browser()->processId();
  QCOMPARE(::kill(static_cast<pid_t>(first), SIGKILL), 0);
  QVERIFY(test::waitUntil([&] { return view->errorText() == PlatformWebView::kStoppedText; }));
  QCOMPARE(view->retryButton()->text(), PlatformWebView::kReopenLabel);
  QVERIFY(!f.page->isProgressBarShown());
  QVERIFY(f.results.isEmpty());
  QVERIFY(!f.model()->isFinished());
  f.pollOnce();
  QCOMPARE(f.statusCalls(), 1);

  QTest::mouseClick(view->retryButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return browser.lines(QStringLiteral("load ")).size() == 2; }));
  QVERIFY(test::waitUntil([&] { return !view->errorText() && !f.model()->isLoading(); }));
  const auto reopened = static_cast<pid_t>(view->browser()->processId());
  QVERIFY(reopened != first);
  QCOMPARE(browser.lines(QStringLiteral("load ")), QStringList(2, "load " + kCheckoutUrl));
  f.answer(Json{{"status", "cancelled"}});
  f.pollOnce();
  QCOMPARE(f.results, QList<PaymentResult>({PaymentResult{PaymentResult::kCancelled, false}}));
  QVERIFY(f.fx.waitForRequests(kCoinsbuyCancelPath, 1));
  f.fx.settle(150);
  QCOMPARE(f.cancels(), 1);
  // The page is gone: so is its program.
  QVERIFY(test::waitUntil([&] { return ::kill(reopened, 0) != 0; }, 10'000));
}

// A browser program that ends while its engine starts, or that never gets ready,
// leaves the page with a way to start it again, never with an install hint; the
// deposit's status is polled all along and ends the page as usual.
void PaymentWebViewTest::browserThatDoesNotStartIsTriedAgainAndPollGoesOn_data() {
  QTest::addColumn<QByteArray>("behaviour");
  QTest::addColumn<QString>("how");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("button");
  QTest::newRow("ends before it is ready")
      << QByteArray("die") << "ends" << PlatformWebView::kStoppedText << PlatformWebView::kReopenLabel;
  QTest::newRow("killed while it starts")
      << QByteArray("hang") << "kill" << PlatformWebView::kStoppedText << PlatformWebView::kReopenLabel;
  QTest::newRow("never ready") << QByteArray("hang") << "limit" << PlatformWebView::kNotStartedText
                               << PlatformWebView::kTryAgainLabel;
}

void PaymentWebViewTest::browserThatDoesNotStartIsTriedAgainAndPollGoesOn() {
  QFETCH(QByteArray, behaviour);
  QFETCH(QString, how);
  QFETCH(QString, text);
  QFETCH(QString, button);
  test::BrowserStandIn browser(behaviour);
  PaymentFixture f(QStringLiteral("epayme"), kCheckoutUrl, true, true);
  PlatformWebView* view = f.page->webView();
  if (how != u"ends") {
    QVERIFY(test::waitUntil([&] { return browser.lines() == QStringList{QStringLiteral("hang")}; }));
    QVERIFY(!view->errorText());
  }
  const qint64 program = view->browser() ? view->browser()->processId() : 0;
  if (how == u"kill") QCOMPARE(::kill(static_cast<pid_t>(program), SIGKILL), 0);
  if (how == u"limit") {
    // The start's limit passes period by period, each status read answered before the next.
    for (int period = 0; period < BrowserProcess::kStartLimitMs / PaymentWebViewModel::kPollMs; ++period) {
      f.pollOnce();
    }
  }
  QVERIFY(test::waitUntil([&] { return view->errorText() == text; }));
  QVERIFY(view->retryButton()->isVisible());
  QCOMPARE(view->retryButton()->text(), button);
  QVERIFY(!f.page->isProgressBarShown());
  QVERIFY(f.results.isEmpty());
  if (program > 0) QVERIFY(test::waitUntil([&] { return ::kill(static_cast<pid_t>(program), 0) != 0; }));
  if (how == u"limit") {
    // The poll ran all the while the browser was starting.
    QVERIFY(test::waitUntil(
        [&] { return f.statusCalls() == BrowserProcess::kStartLimitMs / PaymentWebViewModel::kPollMs; }));
    f.fx.settle();
  }
  const int polled = f.statusCalls();
  f.pollOnce();
  QCOMPARE(f.statusCalls(), polled + 1);

  qputenv("QV_TEST_BROWSER", "");  // this time it starts
  QTest::mouseClick(view->retryButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return !view->errorText() && browser.lines(QStringLiteral("load ")).size() == 1; }));
  QVERIFY(test::waitUntil([&] { return !f.model()->isLoading(); }));
  QVERIFY(f.page->refreshAction());
  f.answer(Json{{"status", "PAID"}});
  f.pollOnce();
  QCOMPARE(f.results, QList<PaymentResult>({PaymentResult{PaymentResult::kSuccess, true}}));
}

void PaymentWebViewTest::screens_data() {
  QTest::addColumn<bool>("dark");
  QTest::addColumn<int>("width");
  for (const bool dark : {false, true}) {
    for (const int width : {700, 1400}) {
      QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(dark ? "dark" : "light").arg(width))) << dark << width;
    }
  }
}

void PaymentWebViewTest::screens() {
  QFETCH(bool, dark);
  QFETCH(int, width);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const QString suffix = QStringLiteral("_%1_%2").arg(dark ? "dark" : "light").arg(width);
  {
    PaymentFixture f;
    f.window->resize(width, 760);
    f.model()->setControllerReported();
    QVERIFY(!QImage(test::saveScreen(f.window.get(), "payment_page_loading" + suffix)).isNull());
    QTest::mouseClick(f.page->appBar()->leadingButton(), Qt::LeftButton);
    QVERIFY(!QImage(test::saveScreen(f.window.get(), "payment_page_cancel_payment" + suffix)).isNull());
    QTest::mouseClick(f.dialog()->cancelButton(), Qt::LeftButton);
    f.fx.server.enqueue("GET", test::kEpaymeStatusPath, backend::Reply::json(Json{{"status", "PAID"}}).after(400));
    QVERIFY(!f.model()->handleNavigation(QUrl(QStringLiteral("https://pay.example/payment/success"))));
    QVERIFY(!QImage(test::saveScreen(f.window.get(), "payment_page_confirming" + suffix)).isNull());
    QVERIFY(test::waitUntil([&] { return !f.results.isEmpty(); }));
  }
  PaymentFixture invalid(QStringLiteral("epayme"), QStringLiteral("http://[::1"));
  invalid.window->resize(width, 760);
  QVERIFY(!QImage(test::saveScreen(invalid.window.get(), "payment_page_invalid_address" + suffix)).isNull());
  PaymentFixture plain(QStringLiteral("epayme"), QStringLiteral("http://pay.example/checkout/1"));
  plain.window->resize(width, 760);
  QVERIFY(!QImage(test::saveScreen(plain.window.get(), "payment_page_plain_http" + suffix)).isNull());
  {
    test::BrowserStandIn browser("fail:-105:connection");
    PaymentFixture failed(QStringLiteral("epayme"), kCheckoutUrl, true, true);
    failed.window->resize(width, 760);
    QVERIFY(test::waitUntil([&] { return failed.page->webView()->errorText().has_value(); }));
    QVERIFY(!QImage(test::saveScreen(failed.window.get(), "payment_page_load_failed" + suffix)).isNull());
    QCOMPARE(::kill(static_cast<pid_t>(failed.page->webView()->browser()->processId()), SIGKILL), 0);
    QVERIFY(test::waitUntil([&] { return failed.page->webView()->errorText() == PlatformWebView::kStoppedText; }));
    QVERIFY(!QImage(test::saveScreen(failed.window.get(), "payment_page_browser_stopped" + suffix)).isNull());
  }
}

void PaymentWebViewTest::browserStartScreens_data() {
  QTest::addColumn<bool>("dark");
  QTest::addColumn<QSize>("size");
  for (const bool dark : {false, true}) {
    for (const QSize size : {QSize(1280, 800), QSize(1400, 900), QSize(1920, 1080)}) {
      QTest::newRow(
          qPrintable(QStringLiteral("%1 %2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height())))
          << dark << size;
    }
  }
}

// The payment page while its browser starts, and when it does not: the spinner
// on the theme's background, a start that ended, one that ran out of time, and a
// browser program missing from the installation; then, the browser ready, the
// spinner while its page has not drawn, and the panel of a page that failed.
void PaymentWebViewTest::browserStartScreens() {
  QFETCH(bool, dark);
  QFETCH(QSize, size);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const QString suffix = QStringLiteral("_%1_%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
  const auto save = [&](PaymentFixture& f, const QString& name) {
    QVERIFY(!QImage(test::saveScreen(f.window.get(), name + suffix)).isNull());
  };
  {
    test::BrowserStandIn browser("hang");
    PaymentFixture f(QStringLiteral("epayme"), kCheckoutUrl, true, true);
    f.window->resize(size);
    QVERIFY(test::waitUntil([&] { return !browser.lines().isEmpty(); }));
    save(f, QStringLiteral("payment_page_browser_starting"));
    const QImage shot = f.window->grab().toImage();
    const QColor background = GlobalThemeExtensions(f.page).background();
    QCOMPARE(shot.pixelColor(shot.width() / 4, shot.height() - 40), background);
    f.fx.clock.advance(BrowserProcess::kStartLimitMs);
    QVERIFY(test::waitUntil([&] { return f.page->webView()->errorText() == PlatformWebView::kNotStartedText; }));
    save(f, QStringLiteral("payment_page_browser_not_started"));
  }
  {
    test::BrowserStandIn browser("die");
    PaymentFixture f(QStringLiteral("epayme"), kCheckoutUrl, true, true);
    f.window->resize(size);
    QVERIFY(test::waitUntil([&] { return f.page->webView()->errorText() == PlatformWebView::kStoppedText; }));
    save(f, QStringLiteral("payment_page_browser_start_ended"));
  }
  {
    test::BrowserStandIn browser;
    BrowserProcess::setProgramForTesting(QStringLiteral("/nonexistent/quovana-browser"));
    PaymentFixture f(QStringLiteral("epayme"), kCheckoutUrl, true, true);
    f.window->resize(size);
    QVERIFY(test::waitUntil([&] { return f.page->webView()->errorText() == PlatformWebView::kMissingProgramText; }));
    save(f, QStringLiteral("payment_page_browser_missing"));
  }
  {
    test::BrowserStandIn browser("undrawn");
    PaymentFixture f(QStringLiteral("epayme"), kCheckoutUrl, true, true);
    f.window->resize(size);
    QVERIFY(test::waitUntil([&] { return !browser.lines(QStringLiteral("load ")).isEmpty(); }));
    QVERIFY(test::waitUntil([&] { return f.model()->isLoading(); }));
    save(f, QStringLiteral("payment_page_opening"));
    const QImage shot = f.window->grab().toImage();
    QCOMPARE(shot.pixelColor(shot.width() / 4, shot.height() - 40), GlobalThemeExtensions(f.page).background());
  }
  {
    test::BrowserStandIn browser("fail:-105:connection");
    PaymentFixture f(QStringLiteral("epayme"), kCheckoutUrl, true, true);
    f.window->resize(size);
    QVERIFY(test::waitUntil([&] { return f.page->webView()->errorText().has_value(); }));
    save(f, QStringLiteral("payment_page_not_loaded"));
    const QImage shot = f.window->grab().toImage();
    QCOMPARE(shot.pixelColor(shot.width() / 4, shot.height() - 40), GlobalThemeExtensions(f.page).background());
  }
}
