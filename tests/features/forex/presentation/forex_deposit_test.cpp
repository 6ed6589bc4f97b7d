/*
 * Drives the deposit page by typed keys and clicks against a scripted backend, and checks the
 * requests sent, the notices and dialogs shown and what the tracker lists. Tests that need the
 * page build a DepositFixture, script the answers, call open() and then submit. A started payment
 * puts the gateway's page on top of the same window stack; its result or a status read brings a
 * dialog over the deposit page. Poll periods pass on a clock moved by hand, while answers arrive
 * in real time. The engine switch and the theme outlive a test and are put back at the end.
 */
#include "features/forex/presentation/forex_deposit_test.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <csignal>

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/widgets/browser_stand_in.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/platform_web_view.h"
#include "core/widgets/qv_icon_view.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/snack_bar_view.h"
#include "features/forex/forex_session_harness.h"
#include "features/forex/presentation/pages/forex_deposit_page.h"
#include "features/forex/presentation/pages/payment_web_view_page.h"
#include "features/forex/presentation/services/deposit_status_polls.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "features/forex/presentation/widgets/funding_app_bar.h"
#include "features/forex/presentation/widgets/trade/mt5_live_funding_tracker.h"
#include "support/screen_checks.h"

using namespace qv;
using test::ForexSessionHarness;

namespace {

// Both the card and the UPI rail post here; they differ from the crypto rail, which has its own
// start route and its own cancel route below.
const QString kEpaymePath = QStringLiteral("/api/finance/deposit/fiat/epayme");
const QString kCoinsbuyPath = QStringLiteral("/api/finance/deposit/fiat/coinsbuy");
const QString kCoinsbuyCancel = QStringLiteral("/api/finance/deposit/fiat/coinsbuy/cancel");
const QString kAllowedPath = QStringLiteral("/api/finance/deposit/fiat/epayme/allowed-amounts");
const QString kTrackedLive = QStringLiteral("Deposit Status Tracked Live");

// Builds the expected figure with formatMt5Money, so the grouping of an amount such as 10250
// follows that formatter and is not spelled out in the tests.
QString usd(double amount) {
  return u'$' + formatMt5Money(amount) + QStringLiteral(" USD");
}

// The default reference "R1" is the key under which the tests later script the payment's status,
// so an answer with another reference needs its own status entry.
Json checkoutAnswer(const char* reference = "R1") {
  return Json{{"data", Json{{"paymentUrl", "https://pay.example/checkout/1"}, {"reference", reference}}}};
}

// The scripted terminal with the deposit page pushed for its LIVE account.
struct DepositFixture {
  // Declared first and therefore destroyed last: the window and the running task below use the
  // session, service and clock it holds.
  ForexSessionHarness fx;
  std::unique_ptr<PageStack> window;
  // The task that ends when the page closes, with the page's result. It is optional because it
  // exists only from open() on, and it is kept here so that a test can await the result after
  // clicking.
  std::optional<QCoro::Task<bool>> opened;
  // Borrowed from the window's stack and null until open() has run, so the helpers that go through
  // it need open() first.
  ForexDepositPage* page = nullptr;

  explicit DepositFixture(int width = 900, int height = 1100) {
    // A static switch, so it outlasts this fixture; cleanupTestCase turns it back. It is set
    // before a test can reach the payment page and its web view.
    PlatformWebView::setEngineDisabledForTesting(true);
    fx.startTerminal();
    // Scripted for each fixture so that leaving a crypto payment gets an answer; tests that expect
    // no cancel count the requests to this route instead.
    fx.server.on("POST", kCoinsbuyCancel, backend::Reply::json(Json{{"success", true}}));
    window = std::make_unique<PageStack>(new QWidget);
    window->resize(width, height);
    window->show();
    // Puts the snack bars on the scripted clock, so a notice a test is about to read does not
    // depend on how long the run takes.
    SnackBarHost::of(window.get())->setClock(fx.clock);
  }
  ~DepositFixture() {
    // The pages go while the session, socket and service they were lent are still there; the
    // settle after it lets work that was under way finish before the harness itself is destroyed.
    window.reset();
    fx.settle(100);
  }

  ForexTerminalServices services() {
    // The shared_ptr has a deleter that does nothing: the harness keeps ownership of the session,
    // and the copies handed to pages must be gone before it is.
    return {std::shared_ptr<ForexSession>(fx.session.get(), [](ForexSession*) {}), fx.socket, fx.service, &fx.clock};
  }
  ForexAccount live() { return fx.s().accounts().at(0); }
  // The task starts running as it is created, and the page has to be on top of the stack by the
  // time the call returns, because the cast reads it before settle() lets the first answers in.
  ForexDepositPage* open() {
    opened.emplace(openForexDepositPage(window->first(), services(), live()));
    page = qobject_cast<ForexDepositPage*>(window->top());
    fx.settle();
    return page;
  }
  ForexDepositModel* model() { return page->model(); }
  // Null while something else is on top, which lets the waits use it both for "has opened" and, in
  // failing cases, for "did not open".
  PaymentWebViewPage* paymentPage() const { return qobject_cast<PaymentWebViewPage*>(window->top()); }
  // The dialog on screen (a closed one lingers hidden until it is deleted).
  ConfirmDialog* dialog() const {
    for (ConfirmDialog* d : window->findChildren<ConfirmDialog*>()) {
      if (d->isVisible()) return d;
    }
    return nullptr;
  }
  // Takes the first label found in the dialog as its title, so it depends on the order in which
  // the dialog creates its labels. Without a visible dialog it gives an empty string, which lets a
  // wait compare titles before the dialog is there.
  QString dialogTitle() const {
    ConfirmDialog* d = dialog();
    if (!d) return {};
    const auto labels = d->findChildren<QLabel*>();
    return labels.isEmpty() ? QString() : labels.first()->text();
  }
  // Holds no value while no notice is on screen, so a wait can tell "nothing yet" from a message.
  std::optional<QString> snack() { return SnackBarHost::of(window.get())->currentMessage(); }
  // Opens the page, waits for the tracker's first read and keeps every notice in `said`.
  bool openKeepingNotices() {
    open();
    // The first read must be over before a start goes out, because the page later judges by what
    // was listed before it. False means the read did not end in time; the caller checks it.
    if (!test::waitUntil([&] { return !page->tracker()->state()->isLoading(); })) return false;
    // Connected only after the first read, so notices from the opening are not collected. The page
    // is the context object, so the connection ends with it.
    QObject::connect(model(), &ForexDepositModel::notice, page,
                     [this](const FundingNotice& n) { said.append(n.message); });
    return true;
  }
  QStringList said;

  void type(const QString& text) {
    // The field opens with 100 in it; without the clear the keys would be added to that text.
    page->amountField()->clear();
    test::type(page->amountField(), text);
  }
  // Uses the enum value as the index of the row, so the rows on the page must stand in the order
  // of DepositRail. emptyAmount checks two of them: row 0 is card and row 2 is crypto.
  void pickRail(DepositRail rail) { QTest::mouseClick(page->railRows()[static_cast<int>(rail)], Qt::LeftButton); }
  void submit() { QTest::mouseClick(page->submitButton(), Qt::LeftButton); }
  // Submits and waits for the payment page.
  PaymentWebViewPage* submitToPaymentPage() {
    submit();
    // The outcome of the wait is dropped on purpose of the return value: after a timeout the
    // caller gets null and its own QVERIFY fails at the place that matters.
    test::waitUntil([&] { return paymentPage() != nullptr; });
    return paymentPage();
  }
  bool waitForDialog() {
    return test::waitUntil([&] { return dialog() != nullptr; });
  }
  // One poll period on, once the first status read of the deposit went out and no
  // read is out: the cycle sets its next read a period after the last answer, so a
  // period moved on before that answer would pass before the read is even set.
  void nextPoll(const QString& reference = QStringLiteral("R1")) {
    // Looks up the poll by the same service and clock the page was given, so it asks about the
    // reads the page shares. On a timeout QVERIFY leaves this helper before the clock moves, and
    // the caller goes on to its own wait.
    const auto polls = DepositStatusPolls::of(fx.service, fx.clock);
    QVERIFY(test::waitUntil([&] {
      return fx.server.countTo(test::kEpaymeStatusPath) > 0 && !polls->isReading({QStringLiteral("epayme"), reference});
    }));
    fx.clock.advance(PaymentWebViewModel::kPollMs);
  }
};

}  // namespace

void ForexDepositTest::initTestCase() {
  // Runs before the first test, and a failure here makes Qt Test skip them all, since widths and
  // heights measured with a substitute font would mean little.
  QVERIFY(AppFonts::ensureLoaded());
}

void ForexDepositTest::cleanupTestCase() {
  // Undoes what the fixtures and the screen tests set process-wide: the engine switch and a
  // possibly dark theme.
  PlatformWebView::setEngineDisabledForTesting(false);
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

// The rows hold two rules apart: whether the text is a number above zero, which counts for the
// crypto rows too, and whether the amount is on the allowed list, which counts for card and UPI
// but not for crypto.
void ForexDepositTest::amounts_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("rail");
  QTest::addColumn<QString>("problem");  // empty: sent
  QTest::addColumn<double>("sent");
  // Names four amounts although the default list has five: the 1000 at its end is left out of the
  // sentence.
  const QString allowed = QStringLiteral("ePayme deposits must use an allowed amount (for example 50, 100, 200, 400).");
  const QString invalid = ForexDepositModel::kEnterValidAmount;
  // Kept as int because the column is an int, which needs no metatype for the enum; amounts()
  // casts it back.
  const int card = int(DepositRail::card), upi = int(DepositRail::upi), crypto = int(DepositRail::crypto);
  // The comma is read as the decimal point, so "1,5" is sent as 1.5. It is on no allowed list, and
  // the crypto rail takes it all the same.
  QTest::newRow("comma decimal by crypto") << "1,5" << crypto << "" << 1.5;
  QTest::newRow("two points") << "1.2.3" << crypto << invalid << 0.0;
  QTest::newRow("empty") << "" << card << invalid << 0.0;
  QTest::newRow("zero") << "0" << crypto << invalid << 0.0;
  QTest::newRow("100 by card") << "100" << card << "" << 100.0;
  // Lies 0.004 from the allowed 100 and passes, while 100.01 below lies 0.01 away and is refused.
  // What is sent is the typed 100.004, not the list's 100.
  QTest::newRow("100.004 by card") << "100.004" << card << "" << 100.004;
  QTest::newRow("100,004 by upi") << "100,004" << upi << "" << 100.004;
  QTest::newRow("100.01 by card") << "100.01" << card << allowed << 0.0;
  QTest::newRow("150 by card") << "150" << card << allowed << 0.0;
  QTest::newRow("150 by upi") << "150" << upi << allowed << 0.0;
  QTest::newRow("150 by crypto") << "150" << crypto << "" << 150.0;
}

void ForexDepositTest::amounts() {
  QFETCH(QString, text);
  QFETCH(int, rail);
  QFETCH(QString, problem);
  QFETCH(double, sent);
  DepositFixture f;
  f.open();
  // An answer without a payment address keeps the gateway's page from opening, so each row ends at
  // the request that was sent.
  f.fx.server.on("POST", kEpaymePath, backend::Reply::json(Json{{"message", "stop here"}}));
  f.fx.server.on("POST", kCoinsbuyPath, backend::Reply::json(Json{{"message", "stop here"}}));
  f.type(text);
  f.pickRail(DepositRail(rail));
  // The model keeps the text as it was typed, even where it is no number, such as "1.2.3"; it is
  // judged on submit.
  QCOMPARE(f.model()->amountText(), text);
  f.submit();
  // A fixed time and not a wait for a request, because the refused rows expect that none comes.
  f.fx.settle(150);
  // Counts both start routes together, so a request that went to the wrong rail's route, or to
  // both, is caught as well.
  const int requests = f.fx.server.countTo(kEpaymePath) + f.fx.server.countTo(kCoinsbuyPath);
  if (problem.isEmpty()) {
    QCOMPARE(requests, 1);
    const QString path = rail == int(DepositRail::crypto) ? kCoinsbuyPath : kEpaymePath;
    // QCOMPARE on doubles allows a relative difference of about one in 10^12, so 100.004 does not
    // pass for 100.
    QCOMPARE(f.fx.server.requestsTo(path)[0].json()["amount"].get<double>(), sent);
  } else {
    QCOMPARE(requests, 0);
    QCOMPARE(f.snack(), std::optional<QString>(problem));
    QVERIFY(!f.model()->isBusy());
  }
}

void ForexDepositTest::emptyAmount() {
  DepositFixture f;
  f.open();
  QCOMPARE(f.page->amountField()->text(), QStringLiteral("100"));
  QCOMPARE(f.page->submitButton()->text(), QStringLiteral("DEPOSIT $100.00 USD NOW"));
  f.page->amountField()->clear();
  QCOMPARE(f.page->summaryValue("Deposit Amount:"), QStringLiteral("$0.00 USD"));
  // An empty field counts as 0 here, so the figure is the starting balance of 10250 unchanged.
  // Submitting that same empty field is refused, as the "empty" row of amounts shows.
  QCOMPARE(f.page->summaryValue("Balance After Deposit:"), usd(10250));
  QCOMPARE(f.page->submitButton()->text(), QStringLiteral("DEPOSIT $0.00 USD NOW"));
  // Only digits, "." and "," can be typed.
  QTest::keyClicks(f.page->amountField(), QStringLiteral("2a5-0,5e"));
  // From the keys "2a5-0,5e" the letters and the minus are dropped, which leaves "250,5". Read as
  // 250.5 and added to 10250, it gives the 10500.5 expected below.
  QCOMPARE(f.page->amountField()->text(), QStringLiteral("250,5"));
  QCOMPARE(f.page->summaryValue("Balance After Deposit:"), usd(10500.5));
  QCOMPARE(f.page->summaryValue("Processing Fee:"), QStringLiteral("$0.00 USD"));
  QCOMPARE(f.page->summaryValue("Payment Rail:"), QStringLiteral("Card (ePayme)"));
  f.pickRail(DepositRail::crypto);
  QCOMPARE(f.page->summaryValue("Payment Rail:"), QStringLiteral("Crypto (CoinsBuy)"));
  // Picking a rail also lets go of the one before: card was chosen as the page opened and must no
  // longer be marked.
  QVERIFY(f.page->railRows()[2]->isSelected());
  QVERIFY(!f.page->railRows()[0]->isSelected());
}

// Each row is named for the rule it holds: the left list is what the backend allows, the right one
// what the page offers as quick choices, in rising order.
void ForexDepositTest::quickAmounts_data() {
  QTest::addColumn<QList<double>>("allowed");
  QTest::addColumn<QList<double>>("quick");
  QTest::newRow("below 50 left out") << QList<double>{25, 75, 300} << QList<double>{75, 300};
  // 100 and 200 are among the preferred amounts; two are too few, so 500 is added from the rest of
  // the list.
  QTest::newRow("two preferred, topped up") << QList<double>{100, 200, 500} << QList<double>{100, 200, 500};
  // 100, 200 and 400 are three preferred amounts and that is enough: 500 is allowed but not
  // offered.
  QTest::newRow("three preferred, no top-up") << QList<double>{500, 100, 200, 400} << QList<double>{100, 200, 400};
  // An amount this close to a preferred one is offered as the preferred one: 49.996 lies 0.004
  // from 50 and becomes 50.
  QTest::newRow("within 0.005") << QList<double>{49.996, 100.004, 200.004} << QList<double>{50, 100, 200};
  QTest::newRow("as they are, not rounded") << QList<double>{62.5, 999.4} << QList<double>{62.5, 999.4};
  // All six lie between 50 and 1000 and none is preferred, so they are taken in order until there
  // are five; 120 is left out.
  QTest::newRow("stops at five") << QList<double>{60, 70, 80, 90, 110, 120} << QList<double>{60, 70, 80, 90, 110};
  // With nothing in the range, the first five as listed are taken, 5000, 10, 20, 30 and 40, and
  // then sorted. The 45 is sixth and drops out, although it is larger than four that stay.
  QTest::newRow("none between 50 and 1000: the list's first five")
      << QList<double>{5000, 10, 20, 30, 40, 45} << QList<double>{10, 20, 30, 40, 5000};
  // 75 and 75.001 count as the same amount, and the first of them is kept.
  QTest::newRow("repeats once") << QList<double>{75, 75.001, 300} << QList<double>{75, 300};
}

void ForexDepositTest::quickAmounts() {
  QFETCH(QList<double>, allowed);
  QFETCH(QList<double>, quick);
  QCOMPARE(depositQuickAmounts(allowed), quick);
}

// The three rows also use three shapes of answer that must be understood: the list under "data",
// the list at the top level, and the list under the shorter key "amounts".
void ForexDepositTest::quickAmountsFromTheBackend_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QList<int>>("chips");
  QTest::addColumn<QString>("refusal150");  // the card refusal of 150, or empty when 150 passes
  QTest::newRow("list") << QByteArray(R"({"data": {"usdAmounts": [25, 75, 300]}})") << QList<int>{75, 300}
                        << "ePayme deposits must use an allowed amount (for example 75, 300).";
  // An empty list is not taken to mean that nothing is allowed: the built-in amounts stay, in the
  // chips as well as in the refusal.
  QTest::newRow("empty list keeps the defaults")
      << QByteArray(R"({"usdAmounts": []})") << QList<int>{50, 100, 200, 400, 1000}
      << "ePayme deposits must use an allowed amount (for example 50, 100, "
         "200, 400).";
  // 20 is below 50 and gets no chip, while 150 is now on the list, so the amount refused in the
  // other two rows passes and the refusal is empty.
  QTest::newRow("150 allowed, the only chip") << QByteArray(R"({"amounts": [150, 20]})") << QList<int>{150} << "";
}

void ForexDepositTest::quickAmountsFromTheBackend() {
  QFETCH(QByteArray, answer);
  QFETCH(QList<int>, chips);
  QFETCH(QString, refusal150);
  DepositFixture f;
  // Scripted before open(), because the page asks for the list as it opens.
  f.fx.server.on("GET", kAllowedPath, backend::Reply::json(json::parse(answer)));
  f.open();
  QVERIFY(f.fx.waitForRequests(kAllowedPath, 1));
  // The wait above ends when the request has arrived at the backend; the chips change only after
  // the answer has come back, which this gives time for.
  f.fx.settle();
  QList<int> shown;
  // The rows of this test use whole dollars, so reading the amounts as int loses nothing.
  for (DepositAmountChip* chip : f.page->chips()) shown.append(chip->amount());
  QCOMPARE(shown, chips);
  QCOMPARE(f.page->chips().first()->text(), u'$' + QString::number(chips.first()));
  f.type(QStringLiteral("150"));
  // No problem and an empty expected text compare as equal, which is how the row with 150 allowed
  // passes.
  QCOMPARE(f.model()->amountProblem().value_or(QString()), refusal150);
}

void ForexDepositTest::everyQuickAmountIsAccepted_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QList<double>>("chips");
  QTest::addColumn<QStringList>("labels");
  QTest::addColumn<QString>("refusal");  // the card refusal of 151
  QTest::newRow("the defaults") << QByteArray(R"({"usdAmounts": [50, 100, 200, 400, 1000]})")
                                << QList<double>{50, 100, 200, 400, 1000}
                                << QStringList{"$50", "$100", "$200", "$400", "$1000"}
                                << "ePayme deposits must use an allowed amount (for example 50, 100, 200, 400).";
  // Whole amounts are written without decimals and others with two: 62.5 reads "$62.50" on its
  // chip and "62.50" in the refusal, and the value behind both stays 62.5.
  QTest::newRow("halves offered as they are")
      << QByteArray(R"({"usdAmounts": [62.5, 149.5, 299.5]})") << QList<double>{62.5, 149.5, 299.5}
      << QStringList{"$62.50", "$149.50", "$299.50"}
      << "ePayme deposits must use an allowed amount (for example 62.50, 149.50, 299.50).";
  // Both amounts lie outside 50 to 1000, so they are offered only through the fallback to the
  // list's first entries; the rails must accept them like the rest.
  QTest::newRow("none between 50 and 1000")
      << QByteArray(R"({"usdAmounts": [10, 5000]})") << QList<double>{10, 5000} << QStringList{"$10", "$5000"}
      << "ePayme deposits must use an allowed amount (for example 10, 5000).";
}

void ForexDepositTest::everyQuickAmountIsAccepted() {
  QFETCH(QByteArray, answer);
  QFETCH(QList<double>, chips);
  QFETCH(QStringList, labels);
  QFETCH(QString, refusal);
  DepositFixture f;
  f.fx.server.on("GET", kAllowedPath, backend::Reply::json(json::parse(answer)));
  f.open();
  QVERIFY(f.fx.waitForRequests(kAllowedPath, 1));
  f.fx.settle();
  QList<double> shown;
  // The labels are collected beside the amounts because they are checked apart: a chip could hold
  // 62.5 and still show a rounded text.
  QStringList texts;
  for (DepositAmountChip* chip : f.page->chips()) {
    shown.append(chip->amount());
    texts.append(chip->text());
  }
  QCOMPARE(shown, chips);
  QCOMPARE(texts, labels);
  // Each chip the page offers is an amount its card and UPI rails accept.
  for (DepositRail rail : {DepositRail::card, DepositRail::upi}) {
    f.pickRail(rail);
    for (int i = 0; i < f.page->chips().size(); ++i) {
      QTest::mouseClick(f.page->chips()[i], Qt::LeftButton);
      QVERIFY(f.page->chips()[i]->isSelected());
      // Clicking the chip writes its amount into the field, so this check goes through the text:
      // an amount that lost its decimals on the way would be refused here.
      QCOMPARE(f.model()->amountProblem(), std::nullopt);
    }
  }
  // A refusal names amounts the rail accepts.
  f.type(QStringLiteral("151"));
  QCOMPARE(f.model()->amountProblem().value_or(QString()), refusal);
}

void ForexDepositTest::chipsFollowTheAmount() {
  DepositFixture f;
  f.open();
  // Collects the marked chips as a list and not a single value, so two chips marked at once, or
  // none, show in the comparison.
  const auto selected = [&] {
    QList<int> on;
    for (DepositAmountChip* chip : f.page->chips()) {
      if (chip->isSelected()) on.append(chip->amount());
    }
    return on;
  };
  QCOMPARE(selected(), QList<int>{100});
  // Lies 0.0009 from 200 and still marks its chip, while 200.002 below marks none. This is
  // narrower than the card rail's own check, which lets 100.004 pass for 100.
  f.type(QStringLiteral("200.0009"));
  QCOMPARE(selected(), QList<int>{200});
  f.type(QStringLiteral("200.002"));
  QCOMPARE(selected(), QList<int>{});
  // The last chip of the default list is 1000; clicking it replaces the typed text and moves the
  // mark along.
  QTest::mouseClick(f.page->chips().last(), Qt::LeftButton);
  QCOMPARE(f.page->amountField()->text(), QStringLiteral("1000"));
  QCOMPARE(selected(), QList<int>{1000});
  QCOMPARE(f.page->submitButton()->text(), "DEPOSIT $" + formatMt5Money(1000) + " USD NOW");
}

void ForexDepositTest::extraction_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QString>("url");  // empty: none
  QTest::addColumn<QString>("reference");
  // The reference made up when the answer has none: the gateway's name, an underscore and the time
  // in milliseconds that was passed in.
  const QString timed = QStringLiteral("epayme_") + QString::number(test::kWeekdayMs);
  // The address at the top level comes first but is not http or https, so the search goes on into
  // "data"; the reference is found there too.
  QTest::newRow("data paymentUrl beats an ftp url")
      << QByteArray(
             R"({"url": "ftp://x.example/f", "data": {"paymentUrl": "https://pay.example/a", "reference": "R9"}})")
      << "https://pay.example/a"
      << "R9";
  // The scheme is compared as written, so the first address is passed over and the lower-case one
  // under "link" is taken. No key holds a reference, hence the made-up one.
  QTest::newRow("HTTPS in capitals does not count")
      << QByteArray(R"({"url": "HTTPS://pay.example/a", "link": "https://pay.example/b"})") << "https://pay.example/b"
      << timed;
  // "link" stands first in the answer, yet "checkoutUrl" wins: the order in which the backend
  // writes its keys does not decide. A plain http address counts too.
  QTest::newRow("key order within a map")
      << QByteArray(R"({"link": "https://l.example", "checkoutUrl": "http://c.example"})") << "http://c.example"
      << timed;
  // Looks two maps down, and "depositId" serves as the reference there.
  QTest::newRow("inner data map")
      << QByteArray(R"({"data": {"data": {"invoiceUrl": "https://inv.example/1", "depositId": "D-1"}}})")
      << "https://inv.example/1"
      << "D-1";
  // The map is finished before the one inside it is looked at, so an "id" outside beats a
  // "reference" inside.
  QTest::newRow("outer map first") << QByteArray(R"({"id": "outer", "data": {"reference": "inner"}})") << ""
                                   << "outer";
  // Only text counts as a reference; the number 42 is not turned into "42".
  QTest::newRow("number id skipped") << QByteArray(R"({"id": 42})") << "" << timed;
  QTest::newRow("empty reference skipped") << QByteArray(R"({"reference": "", "paymentId": "P-7"})") << ""
                                           << "P-7";
  // The array holds an address, but only maps are searched, so there is no address and the
  // reference is made up.
  QTest::newRow("not a map") << QByteArray(R"(["https://pay.example"])") << "" << timed;
}

void ForexDepositTest::extraction() {
  QFETCH(QByteArray, answer);
  QFETCH(QString, url);
  QFETCH(QString, reference);
  const Json parsed = json::parse(answer);
  QCOMPARE(extractPaymentUrl(parsed).value_or(QString()), url);
  // The time is an argument and not read from a clock, which is what makes the made-up reference
  // exact enough to compare.
  QCOMPARE(extractReference(parsed, QStringLiteral("epayme"), test::kWeekdayMs), reference);
}

// In both rows the gateway shows its success page; the title follows what the backend says about
// the payment, so "pending" does not end as completed.
void ForexDepositTest::cardDepositConfirmedByTheBackend_data() {
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("title");
  QTest::newRow("paid") << "PAID"
                        << "Deposit Completed";
  QTest::newRow("pending") << "pending"
                           << "Deposit Status Tracked Live";
}

void ForexDepositTest::cardDepositConfirmedByTheBackend() {
  QFETCH(QString, status);
  QFETCH(QString, title);
  DepositFixture f;
  f.fx.server.on("POST", kEpaymePath, backend::Reply::json(checkoutAnswer()));
  // In the ledger before the page opens, so the tracker knows the payment as pending and can list
  // it again after "Check Status".
  f.fx.ledgerByAccount.insert(
      test::kLiveId,
      Json::array(
          {Json{{"id", "t1"},
                {"type", "DEPOSIT"},
                {"amount", 100},
                {"status", "PENDING"},
                {"createdAt", "2026-12-15T11:59:00Z"},
                {"metadata", Json{{"gateway", "epayme"}, {"reference", "R1"}, {"forexAccountId", "live-1"}}}}}));
  f.open();
  PaymentWebViewPage* payment = f.submitToPaymentPage();
  QVERIFY(payment);

  // One start request with the account's record id, the amount, the currency and the method.
  const auto started = f.fx.server.requestsTo(kEpaymePath);
  QCOMPARE(started.size(), 1);
  // Comparing the dumps covers the whole body, so a field too many fails the test as much as one
  // that is missing.
  QCOMPARE(
      started[0].json().dump(),
      Json({{"forexAccountId", "live-1"}, {"amount", 100.0}, {"currency", "USD"}, {"paymentMethod", "card"}}).dump());
  QCOMPARE(payment->appBar()->title(), QStringLiteral("Card (ePayme)"));
  // The allowed hosts are taken from the checkout address, here pay.example, with the loopback
  // address added; other hosts are not expected in the set.
  QCOMPARE(payment->webView()->policy().allowedHosts(), QSet<QString>({"pay.example", "127.0.0.1"}));
  // The page stays busy for as long as the gateway's page is open, which also keeps the button
  // from starting a second payment under it.
  QVERIFY(f.model()->isBusy());
  QVERIFY(!f.page->submitButton()->isEnabled());
  QCOMPARE(f.page->submitButton()->text(), QStringLiteral("OPENING SECURE GATEWAY\u2026"));
  // The tracker is told which payment to follow as soon as it has started, not when it ends.
  QCOMPARE(f.page->tracker()->state()->options().trackedReference, std::optional<QString>("R1"));
  QCOMPARE(f.page->tracker()->state()->options().trackedGateway, std::optional<QString>("epayme"));

  // The gateway's success page: refused, then a status read decides (the tracker asks the
  // same route for its pending rows; the page's own single read is tested with the page).
  f.fx.paymentStatuses.insert(QStringLiteral("R1"), Json{{"status", json::toStd(status)}});
  // Reads made by the tracker before this point must not pass for the one that the success page
  // causes, so the count is taken first.
  const int askedBefore = f.fx.server.countTo(test::kEpaymeStatusPath);
  QVERIFY(
      !payment->webView()->handleNavigationRequest(QUrl(QStringLiteral("https://pay.example/payment/success?ref=R1"))));
  QVERIFY(f.waitForDialog());
  QCOMPARE(f.dialogTitle(), title);
  const auto asked = f.fx.server.requestsTo(test::kEpaymeStatusPath);
  QVERIFY(asked.size() > askedBefore);
  // The last read is the one that decides, and it must ask about this payment by the reference
  // from the start answer.
  QCOMPARE(asked.last().query.queryItemValue("reference"), QStringLiteral("R1"));
  QCOMPARE(f.window->top(), f.page);
  QVERIFY(!f.model()->isBusy());
  QVERIFY(f.page->submitButton()->isEnabled());
  if (status == u"PAID") {
    QCOMPARE(f.dialog()->cancelButton()->text(), QStringLiteral("Check Status"));
    QCOMPARE(f.dialog()->confirmButton()->text(), QStringLiteral("Done"));
    QCOMPARE(f.dialog()->iconView()->color(), QColor::fromRgba(0xFF10B981));
    // Label 0 is the title and label 1 the message, in the order the dialog creates them.
    QVERIFY(
        f.dialog()->findChildren<QLabel*>().at(1)->text().contains("Your trading account 12345678 has been credited."));
  } else {
    QCOMPARE(f.dialog()->cancelButton(), nullptr);
    QCOMPARE(f.dialog()->confirmButton()->text(), QStringLiteral("Check Status"));
    QCOMPARE(f.dialog()->iconView()->color(), QColor::fromRgba(0xFF1A73E8));
  }

  // "Check Status" closes the dialog and reloads the tracker, which lists the payment.
  const int loads = f.page->tracker()->state()->loadsStarted();
  // The same action sits on different buttons: a completed deposit has "Done" as its main button
  // and "Check Status" beside it, while a pending one has "Check Status" alone.
  QTest::mouseClick(status == u"PAID" ? f.dialog()->cancelButton() : f.dialog()->confirmButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return f.dialog() == nullptr; }));
  QVERIFY(test::waitUntil([&] { return f.page->tracker()->state()->loadsStarted() > loads; }));
  QVERIFY(test::waitUntil([&] { return !f.page->tracker()->rowWidgets().isEmpty(); }));
  QCOMPARE(f.page->tracker()->rowWidgets()[0]->look().reference, QStringLiteral("R1"));
  QCOMPARE(f.window->top(), f.page);
}

void ForexDepositTest::doneClosesThePageWithTrue() {
  DepositFixture f;
  f.fx.server.on("POST", kEpaymePath, backend::Reply::json(checkoutAnswer()));
  f.open();
  PaymentWebViewPage* payment = f.submitToPaymentPage();
  QVERIFY(payment);
  // The poll finds the payment paid: a confirmed success.
  f.fx.paymentStatuses.insert(QStringLiteral("R1"), Json{{"data", Json{{"status", "COMPLETED"}}}});
  f.nextPoll();
  QVERIFY(f.waitForDialog());
  QCOMPARE(f.dialogTitle(), QStringLiteral("Deposit Completed"));
  QTest::mouseClick(f.dialog()->confirmButton(), Qt::LeftButton);
  // A depth of 1 means that the deposit page has left the stack and the first page is alone again.
  QVERIFY(test::waitUntil([&] { return f.window->depth() == 1; }));
  // Awaiting takes the task over, so it is moved out of the fixture; true is what the caller that
  // opened the page gets after a completed deposit.
  QCOMPARE(test::await(std::move(*f.opened)), true);
}

void ForexDepositTest::cryptoLeaveCancelsAtTheBackend() {
  DepositFixture f;
  // Carries two possible references. The deposit's id wins over "referenceId", and the cancel
  // below must send that same CB-7, although under the name "referenceId".
  f.fx.server.on("POST", kCoinsbuyPath,
                 backend::Reply::json(Json{{"success", true},
                                           {"data", Json{{"invoiceUrl", "https://pay.coinsbuy.example/inv/7"},
                                                         {"referenceId", "unused"},
                                                         {"depositId", "CB-7"}}}}));
  f.open();
  f.type(QStringLiteral("150"));
  f.pickRail(DepositRail::crypto);
  PaymentWebViewPage* payment = f.submitToPaymentPage();
  QVERIFY(payment);
  QCOMPARE(f.fx.server.countTo(kEpaymePath), 0);
  // Unlike a card start, this body has no payment method.
  QCOMPARE(f.fx.server.requestsTo(kCoinsbuyPath)[0].json().dump(),
           Json({{"forexAccountId", "live-1"}, {"amount", 150.0}, {"currency", "USD"}}).dump());
  QCOMPARE(payment->appBar()->title(), QStringLiteral("Crypto (CoinsBuy)"));

  // The leading button does not leave at once: it asks first, and the question must be there right
  // after the click, since it is read without a wait.
  QTest::mouseClick(payment->appBar()->leadingButton(), Qt::LeftButton);
  ConfirmDialog* ask = f.dialog();
  QVERIFY(ask);
  QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);  // "Leave"
  // Leaving does not prove that nothing was paid, so the page ends with the live-tracking dialog
  // and not with a failure.
  QVERIFY(test::waitUntil([&] { return f.dialogTitle() == kTrackedLive; }));
  QVERIFY(f.fx.waitForRequests(kCoinsbuyCancel, 1));
  // Gives a second cancel the time to arrive, so that the count of one below means something.
  f.fx.settle();
  const auto cancels = f.fx.server.requestsTo(kCoinsbuyCancel);
  QCOMPARE(cancels.size(), 1);
  QCOMPARE(cancels[0].json().dump(), Json({{"referenceId", "CB-7"}}).dump());
}

void ForexDepositTest::answerWithoutAnAddress_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("timedReference");
  // The tags must reach the notice as they stand: the backend's message is compared as plain text.
  QTest::newRow("message") << QByteArray(R"({"message": "<b>Gateway</b> busy", "reference": "R2"})")
                           << "<b>Gateway</b> busy" << false;
  // Neither entry can be used: the address is ftp and the id is a number. So the page falls back
  // on its own message and on a made-up reference.
  QTest::newRow("nothing") << QByteArray(R"({"url": "ftp://x.example", "id": 42})")
                           << "Gateway did not return a payment URL" << true;
}

void ForexDepositTest::answerWithoutAnAddress() {
  QFETCH(QByteArray, answer);
  QFETCH(QString, message);
  QFETCH(bool, timedReference);
  DepositFixture f;
  f.fx.server.on("POST", kEpaymePath, backend::Reply::json(json::parse(answer)));
  f.open();
  f.submit();
  QVERIFY(test::waitUntil([&] { return f.snack().has_value(); }));
  QCOMPARE(*f.snack(), message);
  QVERIFY(!f.model()->isBusy());
  QCOMPARE(f.window->top(), f.page);
  // Works because this test does not advance the scripted clock between the submit and this line,
  // so the page used the same time for its reference.
  const QString reference =
      timedReference ? QStringLiteral("epayme_") + QString::number(f.fx.clock.nowMs()) : QStringLiteral("R2");
  // The payment is followed although no address came back, since the backend may have recorded it
  // all the same.
  QCOMPARE(f.page->tracker()->state()->options().trackedReference, std::optional<QString>(reference));
}

void ForexDepositTest::backendFailure() {
  DepositFixture f;
  // A 422 is a clear answer that the start was refused. The page can say it failed, unlike the 502
  // and the lost answers tested below, whose outcome is unknown.
  f.fx.server.on("POST", kEpaymePath, backend::Reply::json(Json{{"message", "Amount not accepted"}}, 422));
  f.open();
  f.submit();
  QVERIFY(test::waitUntil([&] { return f.snack().has_value(); }));
  QVERIFY(f.snack()->startsWith(QStringLiteral("Payment failed: ")));
  QVERIFY(f.snack()->contains(QStringLiteral("Amount not accepted")));
  QCOMPARE(SnackBarHost::of(f.window.get())->currentView()->background(), QColor::fromRgba(0xFFD93025));
  QVERIFY(!f.model()->isBusy());
  // Nothing was started, so the tracker is given no payment to follow.
  QCOMPARE(f.page->tracker()->state()->options().trackedReference, std::nullopt);
}

// Three ways to lose the answer, each with and without the payment in the ledger, make six rows.
void ForexDepositTest::unansweredStartIsCheckedNotStartedTwice_data() {
  QTest::addColumn<QString>("answer");  // how the answer to the started payment goes
  QTest::addColumn<bool>("listed");     // whether the ledger lists it at once
  for (const char* answer : {"after the client's limit", "connection dropped", "server error 502"}) {
    QTest::addRow("%s, listed", answer) << QString::fromLatin1(answer) << true;
    QTest::addRow("%s, not listed yet", answer) << QString::fromLatin1(answer) << false;
  }
}

// The backend starts the gateway payment, but its answer never reaches the client:
// the page says the outcome is unknown, reads the tracker and the account at once
// and says what they show; sending again is the same request, which opens the
// payment the backend started instead of starting a second one.
void ForexDepositTest::unansweredStartIsCheckedNotStartedTwice() {
  QFETCH(QString, answer);
  QFETCH(bool, listed);
  DepositFixture f;
  // The 300 ms limit is what the late answer runs into, as it is held back for 1,500 ms; it is
  // short to keep the test quick.
  f.fx.client->setDefaultTimeouts(5'000, 300);
  int started = 0;
  // A request with a key seen before gets the earlier answer without running this handler again,
  // so `started` counts payments and not requests.
  f.fx.server.on("POST", kEpaymePath, backend::idempotentRoute([&](const backend::RecordedRequest&) {
                   ++started;
                   if (listed) {
                     // Written while the request is handled, so the row is there when the page
                     // reads the tracker after the lost answer. Its id, its reference and a
                     // creation time of now mark it as this payment.
                     f.fx.ledgerByAccount.insert(
                         test::kLiveId,
                         Json::array({Json{{"id", "t1"},
                                           {"type", "DEPOSIT"},
                                           {"amount", 100},
                                           {"status", "PENDING"},
                                           {"createdAt", f.fx.stampNow()},
                                           {"metadata", Json{{"gateway", "epayme"}, {"reference", "R1"}}}}}));
                   }
                   if (answer.startsWith(u"server error")) {
                     return backend::Reply::json(Json{{"message", "Bad gateway"}}, 502);
                   }
                   backend::Reply taken = backend::Reply::json(checkoutAnswer());
                   taken.drop = answer.startsWith(u"connection");
                   return taken.drop ? taken : taken.after(1'500);
                 }));
  // A dropped connection stays dropped for a transport that tries again at once.
  bool dropping = answer.startsWith(u"connection");
  f.fx.server.setGate([&](const backend::RecordedRequest& r) -> std::optional<backend::Reply> {
    // The first request passes, because nothing has started yet, and reaches the route; from then
    // on further tries are cut off here until `dropping` is cleared.
    if (dropping && started > 0 && r.path == kEpaymePath) return backend::Reply::dropConnection();
    return std::nullopt;
  });
  const auto sameKey = [&](const QByteArray& key) {
    const auto sent = f.fx.server.requestsTo(kEpaymePath);
    // Is also true when nothing was sent, so it proves something only beside the checks that a
    // request exists and that its key is not empty.
    return std::all_of(sent.cbegin(), sent.cend(), [&](const auto& r) { return r.header("Idempotency-Key") == key; });
  };
  f.open();
  // The page can call a listed payment new only if it knows what was listed before, so the first
  // read has to be over before the submit.
  QVERIFY(test::waitUntil([&] { return !f.page->tracker()->state()->isLoading(); }));
  QStringList said;
  QObject::connect(f.model(), &ForexDepositModel::notice, f.page,
                   [&](const FundingNotice& n) { said.append(n.message); });
  const int accountReads = f.fx.server.countTo(test::kAccountsPath);
  const int trackerLoads = f.page->tracker()->state()->loadsStarted();

  f.submit();
  // Waits for the end of the check and not just for the first notice: the page says it is
  // checking, reads, and then says what it found.
  QVERIFY(test::waitUntil([&] { return !said.isEmpty() && !f.model()->isBusy(); }));
  f.fx.settle();
  const QString checking = QStringLiteral("No answer from the server: checking whether the payment was started\u2026");
  const QString found =
      QStringLiteral("The payment was started: it is listed below as PENDING. Sending again opens its payment page.");
  const QString notListed =
      QStringLiteral("Whether the payment was started cannot be told yet: check the list below before sending again.");
  // Joined into one text, the comparison covers the number, the order and the wording of the
  // notices, and a failure prints them all.
  QCOMPARE(said.join(u'|'), QStringList({checking, listed ? found : notListed}).join(u'|'));
  // What the reads showed takes the place of the notice that waited for them.
  QCOMPARE(f.snack(), std::optional<QString>(listed ? found : notListed));
  // An outcome that cannot be told is not a failure and must not have the red background that a
  // refused start gets.
  QVERIFY(SnackBarHost::of(f.window.get())->currentView()->background() != QColor::fromRgba(0xFFD93025));
  QCOMPARE(f.paymentPage(), nullptr);
  QVERIFY(f.fx.server.countTo(test::kAccountsPath) > accountReads);
  QVERIFY(f.page->tracker()->state()->loadsStarted() > trackerLoads);
  // The ledger was empty at the start, so the one row can only come from this payment.
  QCOMPARE(f.page->tracker()->rowWidgets().size(), listed ? 1 : 0);
  QCOMPARE(started, 1);
  const QByteArray key = f.fx.server.requestsTo(kEpaymePath).first().header("Idempotency-Key");
  QVERIFY(!key.isEmpty());
  QVERIFY(sameKey(key));

  // Sent again, the connection back: the same request, answered with the payment already started.
  dropping = false;
  said.clear();
  // Taken before the second submit, so the wait below sees the new request and not those from the
  // first round.
  const int sentBefore = f.fx.server.countTo(kEpaymePath);
  f.submit();
  QVERIFY(test::waitUntil([&] { return f.fx.server.countTo(kEpaymePath) > sentBefore; }));
  QVERIFY(sameKey(key));
  // The 502 was kept as the answer to this key, so sending again brings it back and the page goes
  // through the same two notices. In the other cases the kept answer is the checkout, and its page
  // opens.
  if (answer.startsWith(u"server error")) {
    QVERIFY(test::waitUntil([&] { return !f.model()->isBusy(); }));
    f.fx.settle();
    QCOMPARE(said.join(u'|'), QStringList({checking, listed ? found : notListed}).join(u'|'));
  } else {
    QVERIFY(test::waitUntil([&] { return f.paymentPage() != nullptr; }));
    QCOMPARE(f.paymentPage()->appBar()->title(), QStringLiteral("Card (ePayme)"));
    QCOMPARE(f.page->tracker()->state()->options().trackedReference, std::optional<QString>("R1"));
  }
  QCOMPARE(started, 1);
  // The gate holds references to `started` and `dropping`, which end before the fixture does,
  // while the fixture's destructor still lets requests run.
  f.fx.server.setGate({});
}

namespace {

// The first notice appears while the reads are on their way; one of the two below then takes its
// place.
const QString kStartChecking =
    QStringLiteral("No answer from the server: checking whether the payment was started\u2026");
const QString kStartListed =
    QStringLiteral("The payment was started: it is listed below as PENDING. Sending again opens its payment page.");
const QString kStartCannotTell =
    QStringLiteral("Whether the payment was started cannot be told yet: check the list below before sending again.");

// A card deposit of 100 as the ledger lists it, PENDING.
Json cardDepositRow(const std::string& createdAt) {
  // Has neither an id nor a reference. Callers add one where the row has to be recognised, and
  // leave it bare where it must prove nothing.
  return Json{{"type", "DEPOSIT"},
              {"amount", 100},
              {"status", "PENDING"},
              {"createdAt", createdAt},
              {"metadata", Json{{"gateway", "epayme"}}}};
}

}  // namespace

void ForexDepositTest::startIsCalledStartedOnlyOnProof_data() {
  QTest::addColumn<QString>("before");  // what the tracker knew as the start went out
  QTest::addColumn<bool>("proven");     // whether the page may call the payment started

  // The tracker has no earlier list to compare with, so an old row looks new to it; taking it for
  // this payment would be wrong.
  QTest::newRow("first read failed, an older deposit listed after") << "read failed" << false;
  // The old row was listed before the start, but without an id or reference it cannot be told from
  // a new one.
  QTest::newRow("an older deposit without id or reference") << "row without id" << false;
  QTest::newRow("read answered, this payment listed after") << "read answered" << true;
}

// The start is answered 502; the page reads the tracker. An older PENDING deposit
// of the same amount never counts as this payment: only a row the read before the
// start did not list, with its own id or reference and created after the start.
void ForexDepositTest::startIsCalledStartedOnlyOnProof() {
  QFETCH(QString, before);
  QFETCH(bool, proven);
  DepositFixture f;
  if (before == u"read failed") {
    // Created at 11:30, before the start, and of the same amount, so its time is what gives it
    // away: it does have an id of its own.
    Json older = cardDepositRow("2026-12-15T11:30:00Z");
    older["id"] = "dep-old";
    f.fx.listLiveRow(older);
  }
  if (before == u"row without id") f.fx.listLiveRow(cardDepositRow("2026-12-15T11:30:00Z"));
  // Makes the tracker's reads fail until the start arrives, where the route below clears it. So
  // the read before the start fails and the one after it succeeds.
  bool ledgerDown = before == u"read failed";
  f.fx.server.setGate([&](const backend::RecordedRequest& r) -> std::optional<backend::Reply> {
    if (ledgerDown && r.path == test::kLedgerPath) return backend::Reply::json(Json{{"message", "Down"}}, 503);
    return std::nullopt;
  });
  // Runs on each way out, including a failed QVERIFY, and before `ledgerDown`, which the gate
  // refers to, goes out of scope.
  const auto restore = qScopeGuard([&] { f.fx.server.setGate({}); });
  f.fx.server.on("POST", kEpaymePath, [&](const backend::RecordedRequest&) {
    ledgerDown = false;
    if (proven) {
      Json row = cardDepositRow(f.fx.stampNow());
      row["referenceId"] = "R1";
      f.fx.listLiveRow(row);
    }
    return backend::Reply::json(Json{{"message", "Bad gateway"}}, 502);
  });
  QVERIFY(f.openKeepingNotices());
  f.submit();
  // Two notices are expected, the checking one and the verdict; a count of one would stop the test
  // in between.
  QVERIFY(test::waitUntil([&] { return f.said.size() == 2 && !f.model()->isBusy(); }));
  QCOMPARE(f.said.join(u'|'), QStringList({kStartChecking, proven ? kStartListed : kStartCannotTell}).join(u'|'));
  // The amount stays in the field, so sending again repeats the same deposit.
  QCOMPARE(f.page->amountField()->text(), QStringLiteral("100"));
  QCOMPARE(f.paymentPage(), nullptr);
}

void ForexDepositTest::oneTapStartsOnePayment_data() {
  QTest::addColumn<bool>("late");  // else the connection drops once the request was read
  QTest::newRow("answer after the client's limit, a fallback host") << true;
  QTest::newRow("connection dropped after the request was read") << false;
}

// A backend built without idempotency keys starts a payment for every copy of a
// start that reaches it: one tap reaches it once, whatever becomes of the answer.
void ForexDepositTest::oneTapStartsOnePayment() {
  QFETCH(bool, late);
  DepositFixture f;
  f.fx.client->setDefaultTimeouts(5'000, 300);
  backend::LoopbackBackend fallback;
  QVERIFY(fallback.start());
  // The late row has a second host to turn to, which is where a start sent again after the limit
  // would show up.
  if (late) f.fx.useFallbackHost(fallback);
  int started = 0;
  const auto start = [&](const backend::RecordedRequest&) {
    // Numbered from R1 on, so each copy that gets through would have its own row and its own
    // reference, as with a backend that treats copies as new payments.
    const std::string reference = "R" + std::to_string(++started);
    Json row = cardDepositRow(f.fx.stampNow());
    row["referenceId"] = reference;
    f.fx.listLiveRow(row);
    return backend::Reply::json(checkoutAnswer(reference.c_str()));
  };
  f.fx.server.on("POST", kEpaymePath, [&](const backend::RecordedRequest& r) {
    // Read before start() raises the count, or it would be false for the first request too. The
    // first one is taken and its connection dropped; a copy would get a proper answer and open the
    // payment page.
    const bool first = started == 0;
    backend::Reply taken = start(r);
    if (late) return taken.after(1'500);
    return first ? backend::Reply::dropConnection() : taken;
  });
  fallback.on("POST", kEpaymePath, start);
  QVERIFY(f.openKeepingNotices());
  f.submit();
  // Said from the list, or (a second payment started) its payment page opened.
  QVERIFY(test::waitUntil([&] { return (f.said.size() == 2 && !f.model()->isBusy()) || f.paymentPage(); }));
  // Time for a late copy to reach either host before the counts are taken as final.
  f.fx.settle(300);
  // The three counts differ in meaning: payments started on both hosts, requests the main host
  // received, and requests that went to the fallback.
  QCOMPARE(started, 1);
  QCOMPARE(f.fx.server.countTo(kEpaymePath), 1);
  QCOMPARE(fallback.countTo(kEpaymePath), 0);
  QCOMPARE(f.said.join(u'|'), QStringList({kStartChecking, kStartListed}).join(u'|'));
  QCOMPARE(f.paymentPage(), nullptr);
}

void ForexDepositTest::paymentPageClosedWithoutResult() {
  DepositFixture f;
  f.fx.server.on("POST", kEpaymePath, backend::Reply::json(checkoutAnswer()));
  f.open();
  QVERIFY(f.submitToPaymentPage());
  // The result is missing and not negative, so the page treats the payment as still open and
  // points to the tracker.
  f.window->pop();  // gone without a result
  QVERIFY(f.waitForDialog());
  QCOMPARE(f.dialogTitle(), kTrackedLive);
  // The cancel route belongs to the crypto gateway; a card payment that was left is not cancelled
  // there.
  QCOMPARE(f.fx.server.countTo(kCoinsbuyCancel), 0);
  // A failure from the gateway page reads "Deposit Failed".
  QTest::mouseClick(f.dialog()->confirmButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return f.dialog() == nullptr; }));
  PaymentWebViewPage* again = f.submitToPaymentPage();
  QVERIFY(again);
  // Returning false means the view does not go to the address; the page takes it as the gateway's
  // word that the payment failed and closes with that result.
  QVERIFY(!again->webView()->handleNavigationRequest(QUrl(QStringLiteral("https://pay.example/payment/fail"))));
  QVERIFY(f.waitForDialog());
  QCOMPARE(f.dialogTitle(), QStringLiteral("Deposit Failed"));
  QCOMPARE(f.dialog()->iconView()->color(), QColor::fromRgba(0xFFD93025));
}

// The gateway confirmed the payment and the balance rose: the backend is busy
// settling it and takes seconds to list the accounts. The page still shows how
// the payment ended the moment the payment page closes, while the accounts
// refresh it asked for goes on.
void ForexDepositTest::buttonShowsItsStateAsTheGatewayCloses() {
  DepositFixture f;
  f.fx.server.on("POST", kEpaymePath, backend::Reply::json(checkoutAnswer()));
  f.open();
  QVERIFY(f.submitToPaymentPage());
  QCOMPARE(f.page->submitButton()->text(), QStringLiteral("OPENING SECURE GATEWAY\u2026"));
  // Sent before the gate is set, with 100 more than the 10250 at the start, so the new balance can
  // reach the page by push alone.
  QVERIFY(f.fx.pushBalance(test::kLiveLogin, 10350, 10350));
  constexpr int kSlowAccountsMs = 4000;
  // Set only now, so that opening the page and starting the payment were not slowed; it holds back
  // the list of accounts and lets other routes through.
  f.fx.server.setGate([&](const backend::RecordedRequest& r) -> std::optional<backend::Reply> {
    if (r.path != test::kAccountsPath) return std::nullopt;
    return backend::Reply::json(Json{{"data", f.fx.accounts}}).after(kSlowAccountsMs);
  });
  const auto restore = qScopeGuard([&] { f.fx.server.setGate({}); });
  // Stays empty until the session has its accounts, which is how the test knows the slow refresh
  // is still running when the dialog is there.
  QSignalSpy accountsAnswered(f.fx.session.get(), &ForexSession::accountsStream);
  const int accountsAsked = f.fx.server.countTo(test::kAccountsPath);
  QElapsedTimer sinceClose;
  sinceClose.start();
  // Closes the payment page as the gateway's success would, confirmed, so that no status read
  // comes between the close and the dialog.
  f.window->pop(PaymentResult{PaymentResult::kSuccess, true});
  // Half of the 4,000 ms the accounts take: a page that waited for them could not show its dialog
  // within this limit.
  QVERIFY(test::waitUntil([&] { return f.dialog() != nullptr; }, kSlowAccountsMs / 2));
  QVERIFY(sinceClose.elapsed() < kSlowAccountsMs);
  QCOMPARE(f.dialogTitle(), QStringLiteral("Deposit Completed"));
  QVERIFY(!f.model()->isBusy());
  QVERIFY(f.page->submitButton()->isEnabled());
  QCOMPARE(f.page->submitButton()->text(), QStringLiteral("DEPOSIT $100.00 USD NOW"));
  // The accounts have not answered yet, so this figure can only be the pushed one.
  QCOMPARE(f.page->summaryValue("Current Balance:"), usd(10350));
  // The refresh of the accounts was asked for and is still on its way.
  QVERIFY(f.fx.waitForRequests(test::kAccountsPath, accountsAsked + 1));
  QCOMPARE(accountsAnswered.size(), 0);
  QVERIFY(test::waitUntil([&] { return !accountsAnswered.isEmpty(); }, 3 * kSlowAccountsMs));
  // The refresh that comes in late must not close or replace the dialog already on screen.
  QCOMPARE(f.dialogTitle(), QStringLiteral("Deposit Completed"));
}

void ForexDepositTest::pushedBalanceOfThePageAccount() {
  DepositFixture f;
  f.open();
  QCOMPARE(f.page->appBar()->subtitle(), "12345678  \u00B7  LIVE  \u00B7  Balance $" + formatMt5Money(10250));
  QCOMPARE(f.page->summaryValue("Current Balance:"), usd(10250));
  // The two figures differ so that a mix-up shows: the page has to follow the first, 10400, and
  // not 10410.
  QVERIFY(f.fx.pushBalance(test::kLiveLogin, 10400, 10410));
  QVERIFY(test::waitUntil([&] { return f.page->summaryValue("Current Balance:") == usd(10400); }));
  // The field still holds the 100 it opened with, so this is 10400 + 100.
  QCOMPARE(f.page->summaryValue("Balance After Deposit:"), usd(10500));
  QCOMPARE(f.page->appBar()->subtitle(), "12345678  \u00B7  LIVE  \u00B7  Balance $" + formatMt5Money(10400));
  // Another account's push leaves this page's figures alone.
  QVERIFY(f.fx.pushBalance(test::kDemoLogin, 1, 1));
  // Nothing is expected to change, so there is no condition to wait for; the push only gets time
  // to do harm.
  f.fx.settle();
  QCOMPARE(f.page->summaryValue("Current Balance:"), usd(10400));
}

void ForexDepositTest::refreshStatus() {
  DepositFixture f;
  f.open();
  // A first load still running would blur the count taken below, which must rise through the click
  // alone.
  QVERIFY(test::waitUntil([&] { return !f.page->tracker()->state()->isLoading(); }));
  const int accounts = f.fx.server.countTo(test::kAccountsPath);
  const int loads = f.page->tracker()->state()->loadsStarted();
  QVERIFY(f.page->refreshStatusAction());
  QTest::mouseClick(f.page->refreshStatusAction(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return f.fx.server.countTo(test::kAccountsPath) > accounts; }));
  // Checked without a wait: the tracker has to start its reload with the click, not after the
  // accounts have answered.
  QVERIFY(f.page->tracker()->state()->loadsStarted() > loads);
  QCOMPARE(f.page->tracker()->state()->options().title, QStringLiteral("RECENT DEPOSITS (REAL-TIME STATUS)"));
  QCOMPARE(f.page->tracker()->state()->options().typeFilter, std::optional<QString>("DEPOSIT"));
  // Eight rows at most; recentDepositRowsStayWhole relies on this to see its six deposits at once.
  QCOMPARE(f.page->tracker()->state()->options().limit, 8);
}

// The payment page's browser program ends under it: nothing is lost and nothing
// is started twice. No browser runs before the payment page opens; once its
// program is killed the page says so and reopens the same gateway page, the status
// poll goes on, and the one deposit ends as the backend says.
void ForexDepositTest::endedBrowserLosesNoDeposit() {
  DepositFixture f;
  // Records what is asked of the browser program; the lines that begin with "load " carry the
  // address that was opened.
  test::BrowserStandIn browser;
  f.fx.server.on("POST", kEpaymePath, backend::Reply::json(checkoutAnswer()));
  f.open();
  f.fx.settle(100);
  QVERIFY(browser.lines().isEmpty());  // the deposit page alone starts nothing
  PaymentWebViewPage* payment = f.submitToPaymentPage();
  QVERIFY(payment);
  QVERIFY(test::waitUntil([&] { return browser.lines(QStringLiteral("load ")).size() == 1; }));
  PlatformWebView* view = payment->webView();
  // The id must be above 0 before it is used: kill() with 0 would signal the test's own process
  // group.
  QVERIFY(test::waitUntil([&] { return view->browser() && view->browser()->processId() > 0; }));
  // SIGKILL cannot be caught, so the program gets no chance to close in order or report anything,
  // as in a real crash.
  QCOMPARE(::kill(static_cast<pid_t>(view->browser()->processId()), SIGKILL), 0);
  QVERIFY(test::waitUntil([&] { return view->errorText() == PlatformWebView::kStoppedText; }));
  // Still the same page object, and the deposit is still busy: losing the program neither closes
  // the payment page nor ends the payment.
  QCOMPARE(f.paymentPage(), payment);
  QVERIFY(f.model()->isBusy());

  // Shows that the poll belongs to the page and not to the browser, since the next read must come
  // while no program is running.
  const int statusReads = f.fx.server.countTo(test::kEpaymeStatusPath);
  f.nextPoll();
  QVERIFY(test::waitUntil([&] { return f.fx.server.countTo(test::kEpaymeStatusPath) > statusReads; }));
  QTest::mouseClick(view->retryButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return browser.lines(QStringLiteral("load ")).size() == 2; }));
  // Two loads of the same address: the retry goes back to the checkout it already had and does not
  // ask the backend for a new one, which the single start request further down confirms.
  QCOMPARE(browser.lines(QStringLiteral("load ")),
           QStringList(2, QStringLiteral("load https://pay.example/checkout/1")));
  // A new program with an id of its own, taken now because the view will be gone by the time it is
  // needed.
  const auto reopened = static_cast<pid_t>(view->browser()->processId());
  QVERIFY(reopened > 0);

  f.fx.paymentStatuses.insert(QStringLiteral("R1"), Json{{"status", "PAID"}});
  f.nextPoll();
  QVERIFY(f.waitForDialog());
  QCOMPARE(f.dialogTitle(), QStringLiteral("Deposit Completed"));
  QCOMPARE(f.fx.server.countTo(kEpaymePath), 1);
  QVERIFY(!f.model()->isBusy());
  // The page is gone: so is its program.
  QVERIFY(test::waitUntil([&] { return ::kill(reopened, 0) != 0; }, 10'000));
}

// One deposit has one status poll. While its payment page is open, the deposit
// page's tracker follows it and the profile tab's tracker (kept alive behind the
// page) shows its pending row; still its status is read once as it starts, then
// once every 4 s, and never again after the backend gave its final status, even
// while the ledger lists it as pending a little longer.
void ForexDepositTest::oneStatusPollPerDeposit() {
  DepositFixture f;
  // The backend lists the payment as pending from the moment it starts it.
  f.fx.server.on("POST", kEpaymePath, [&](const backend::RecordedRequest&) {
    f.fx.ledgerByAccount.insert(
        test::kLiveId, Json::array({Json{{"id", "t1"},
                                         {"referenceId", "R1"},
                                         {"type", "DEPOSIT"},
                                         {"amount", 100},
                                         {"status", "PENDING"},
                                         {"createdAt", "2026-12-15T11:59:00Z"},
                                         {"metadata", Json{{"gateway", "epayme"}, {"forexAccountId", "live-1"}}}}}));
    return backend::Reply::json(checkoutAnswer());
  });
  f.open();
  // Stands in the test itself and after the fixture, so it is destroyed before the services it
  // borrows. It has no type filter and so lists withdrawals too, unlike the tracker of the deposit
  // page.
  Mt5LiveFundingTracker profileTab(f.services(), {.account = f.live(),
                                                  .typeFilter = std::nullopt,
                                                  .limit = 5,
                                                  .title = QStringLiteral("DEPOSIT & WITHDRAWAL STATUS (REAL-TIME)")});
  QVERIFY(test::waitUntil([&] { return profileTab.state()->lastUpdate().has_value(); }));
  // Lets reads that are on their way arrive first, so that one too many is counted here and not
  // missed.
  const auto reads = [&] {
    f.fx.settle(150);
    return f.fx.server.countTo(test::kEpaymeStatusPath);
  };
  // Two trackers are running, but with nothing pending there is no status to ask for.
  QCOMPARE(reads(), 0);

  PaymentWebViewPage* payment = f.submitToPaymentPage();
  QVERIFY(payment);
  // The profile tab's tracker reloads (a push, a refresh) and lists the payment as pending.
  test::await(profileTab.state()->refresh());
  QCOMPARE(profileTab.state()->rows().size(), 1);
  // Three parts now want this status, the payment page and the two trackers, and together they
  // cause one read.
  QCOMPARE(reads(), 1);
  QCOMPARE(f.page->tracker()->controlText(), Mt5LiveFundingTracker::kLiveLabel);
  QCOMPARE(profileTab.controlText(), Mt5LiveFundingTracker::kLiveLabel);
  // The trackers' own ticks and the page's run at other moments of each 4 s.
  for (int period = 1; period <= 4; ++period) {
    for (int step = 0; step < 4; ++step) {
      f.fx.clock.advance(PaymentWebViewModel::kPollMs / 4);
      f.fx.settle(30);
    }
    QCOMPARE(reads(), 1 + period);
  }
  for (const auto& read : f.fx.server.requestsTo(test::kEpaymeStatusPath)) {
    QCOMPARE(read.query.queryItemValue("reference"), QStringLiteral("R1"));
  }

  // The backend says it is paid: the page ends, and nobody asks again.
  f.fx.paymentStatuses.insert(QStringLiteral("R1"), Json{{"status", "PAID"}});
  f.nextPoll();
  QVERIFY(f.waitForDialog());
  QCOMPARE(f.dialogTitle(), QStringLiteral("Deposit Completed"));
  const int final = reads();
  // The first read, four periods and the read that brought PAID: 1 + 4 + 1.
  QCOMPARE(final, 6);
  // The ledger still says PENDING, so the trackers go on listing the row; over five more periods
  // this must not start the reads again.
  for (int period = 0; period < 5; ++period) {
    f.fx.clock.advance(PaymentWebViewModel::kPollMs);
    f.fx.settle(30);
  }
  QCOMPARE(reads(), final);
  // Both trackers still read the ledger, and the deposit page's still follows the payment.
  QCOMPARE(f.page->tracker()->controlText(), Mt5LiveFundingTracker::kLiveLabel);
  QCOMPARE(profileTab.controlText(), Mt5LiveFundingTracker::kLiveLabel);
}

void ForexDepositTest::screens_data() {
  QTest::addColumn<bool>("dark");
  QTest::addColumn<int>("width");
  for (const bool dark : {false, true}) {
    for (const int width : {700, 1400}) {
      // Two themes and two widths give four rows, with tags such as "dark 700".
      QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(dark ? "dark" : "light").arg(width))) << dark << width;
    }
  }
}

void ForexDepositTest::screens() {
  QFETCH(bool, dark);
  QFETCH(int, width);
  // Applied before the fixture builds its window, so the widgets are created in the theme they are
  // pictured in.
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const QString suffix = QStringLiteral("_%1_%2").arg(dark ? "dark" : "light").arg(width);
  DepositFixture f(width, 1500);
  f.fx.ledgerByAccount.insert(
      test::kLiveId, Json::array({Json{{"id", "t1"},
                                       {"type", "DEPOSIT"},
                                       {"amount", 200},
                                       {"status", "COMPLETED"},
                                       {"createdAt", "2026-12-14T09:12:05Z"},
                                       {"metadata", Json{{"gateway", "epayme"}, {"reference", "EPM-7Q2K9"}}}}}));
  f.open();
  QVERIFY(test::waitUntil([&] { return !f.page->tracker()->state()->isLoading(); }));
  // Shows only that a picture was made and can be loaded; how the page looks is left to whoever
  // opens it.
  QVERIFY(!QImage(test::saveScreen(f.window.get(), "deposit_page_card" + suffix)).isNull());
  f.type(QStringLiteral("250"));
  f.pickRail(DepositRail::crypto);
  QVERIFY(!QImage(test::saveScreen(f.window.get(), "deposit_page_crypto" + suffix)).isNull());

  // The three result dialogs, over a payment whose page closed.
  const QList<std::pair<QString, PaymentResult>> endings = {
      {QStringLiteral("completed"), {PaymentResult::kSuccess, true}},
      {QStringLiteral("tracked_live"), {PaymentResult::kCancelled, false}},
      {QStringLiteral("failed"), {PaymentResult::kFailed, false}},
  };
  // The crypto route is enough, because that rail was picked above and stays picked for the three
  // rounds.
  f.fx.server.on("POST", kCoinsbuyPath, backend::Reply::json(checkoutAnswer("CB-1")));
  for (const auto& [name, result] : endings) {
    PaymentWebViewPage* payment = f.submitToPaymentPage();
    QVERIFY(payment);
    // The payment page looks alike in each round, so it is pictured in the first alone.
    if (name == u"completed") {
      QVERIFY(!QImage(test::saveScreen(f.window.get(), "deposit_payment_page" + suffix)).isNull());
    }
    f.window->pop(result);
    QVERIFY(f.waitForDialog());
    QVERIFY(!QImage(test::saveScreen(f.window.get(), "deposit_result_" + name + suffix)).isNull());
    // The dialog has to be gone before the next round, which submits through the button it covers.
    f.dialog()->dismiss();
    QVERIFY(test::waitUntil([&] { return f.dialog() == nullptr; }));
  }
}

void ForexDepositTest::recentDepositRowsStayWhole_data() {
  // The shared rows supply the two columns fetched below, `window` and `dark`.
  test::addDesktopScreenRows();
}

// The page at the desktop sizes, after a payment: the deposits that settled while
// the gateway's page covered it show whole.
void ForexDepositTest::recentDepositRowsStayWhole() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  DepositFixture f(window.width(), window.height());
  const auto deposit = [](const char* id, const char* status, double amount, const char* at, const char* reference) {
    return Json{
        {"id", id},         {"type", "DEPOSIT"},
        {"amount", amount}, {"status", status},
        {"createdAt", at},  {"metadata", Json{{"gateway", "epayme"}, {"method", "card"}, {"reference", reference}}}};
  };
  // One deposit when the page opens; the one paid on the gateway's page and four
  // more settle while that page covers it.
  const Json first = deposit("t2", "COMPLETED", 200, "2026-12-14T16:40:12Z", "EPM-3H8D1");
  f.fx.ledgerByAccount.insert(test::kLiveId, Json::array({first}));
  f.fx.server.on("POST", kEpaymePath, backend::Reply::json(checkoutAnswer("EPM-7Q2K9-LONG-REFERENCE-1")));
  f.open();
  // One row has to be laid out before the payment starts, so that the list grows later, while it
  // is covered.
  QVERIFY(test::waitUntil([&] { return f.page->tracker()->rowWidgets().size() == 1; }));
  QVERIFY(!QImage(test::saveScreen(f.window.get(), test::desktopScreenName("deposit_page_one_recent", window, dark)))
               .isNull());
  QVERIFY(f.submitToPaymentPage());
  f.fx.ledgerByAccount.insert(
      test::kLiveId, Json::array({deposit("t1", "COMPLETED", 100, "2026-12-15T09:12:05Z", "EPM-7Q2K9-LONG-REFERENCE-1"),
                                  deposit("t5", "COMPLETED", 50, "2026-12-15T08:01:00Z", "EPM-5B2C8"),
                                  deposit("t6", "PENDING", 1000, "2026-12-15T07:45:30Z", "EPM-6N3V4"), first,
                                  deposit("t3", "FAILED", 400, "2026-12-13T11:02:44Z", "EPM-0K4M2"),
                                  deposit("t4", "COMPLETED", 200, "2026-12-12T10:20:00Z", "EPM-4T7R5")}));
  // The changed ledger does nothing by itself; the pushed balance makes the tracker read it again
  // behind the payment page.
  QVERIFY(f.fx.pushBalance(test::kLiveLogin, 10350, 10350));
  // One row from before and five new ones, all within the tracker's limit of 8. The wait ends
  // before the payment page closes, so the rows were added while hidden.
  QVERIFY(test::waitUntil([&] { return f.page->tracker()->rowWidgets().size() == 6; }));
  f.window->pop(PaymentResult{PaymentResult::kSuccess, true});
  QVERIFY(f.waitForDialog());
  f.dialog()->dismiss();
  QVERIFY(test::waitUntil([&] { return f.dialog() == nullptr; }));
  // Gives the layout time to settle in the visible page; heights read at once could still be the
  // old ones.
  f.fx.settle(100);
  // Scrolled down to the deposits where the window is too low for the whole page.
  QScrollArea* scroll = f.page->findChild<QScrollArea*>();
  QVERIFY(scroll);
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  QVERIFY(
      !QImage(test::saveScreen(f.window.get(), test::desktopScreenName("deposit_page_recent", window, dark))).isNull());
  // What the picture cannot prove: each row keeps the height its two lines need,
  // and its status chip lies wholly inside it.
  for (FundingStatusRow* row : f.page->tracker()->rowWidgets()) {
    const QString name = row->look().chipText + u' ' + row->look().amount;
    // The height needed is asked for at the row's real width, because a narrow row may wrap and
    // need more. A list that squeezes its rows to fit fails here with both numbers in the message.
    QVERIFY2(row->height() >= row->heightForWidth(row->width()),
             qPrintable(QStringLiteral("%1: %2 px high, needs %3")
                            .arg(name)
                            .arg(row->height())
                            .arg(row->heightForWidth(row->width()))));
    // The row's own rectangle starts at its top left corner, as chipRect() does, so a chip cut off
    // at an edge lies partly outside it.
    QVERIFY2(QRectF(row->rect()).contains(row->chipRect()), qPrintable(name));
  }
}
