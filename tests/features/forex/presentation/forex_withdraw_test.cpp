/*
 * Drives the withdraw page against a scripted backend and checks what the backend received, what
 * the snack bar said and what the tracker lists. A test builds a WithdrawFixture, prepares
 * balances, ledger rows or routes, calls open(), fills the form by keys and clicks, and submits.
 * The helpers for the page, its model and its fields work only after open(), which sets the
 * pointer they use. Routes and gates are lambdas that refer to the fixture or to a test's locals,
 * so lifetimes matter. The later tests cover lost answers, where the page must find out from the
 * tracker whether a withdrawal was filed.
 */
#include "features/forex/presentation/forex_withdraw_test.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/snack_bar_view.h"
#include "features/forex/forex_session_harness.h"
#include "features/forex/presentation/pages/forex_funding_pages.h"
#include "features/forex/presentation/pages/forex_withdraw_page.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "features/forex/presentation/widgets/funding_app_bar.h"
#include "features/forex/presentation/widgets/funding_controls.h"
#include "features/forex/presentation/widgets/trade/mt5_live_funding_tracker.h"
#include "support/screen_checks.h"

using namespace qv;
using test::ForexSessionHarness;

namespace {

// Serves both as the scripted route and as the key by which sent() and lastBody() find requests,
// so a withdrawal posted to another path would not be counted.
const QString kWithdrawPath = QStringLiteral("/api/forex/account/live-1/withdraw");
// The fixture answers this read with its method list wrapped in "data".
const QString kMethodsPath = QStringLiteral("/api/finance/currency/FIAT/USD");

// The id is taken as JSON so that a number stays a number here. The tests list 7, 9 and 12 and
// expect them back as the texts "7", "9" and "12".
Json payoutMethod(const Json& id, const char* title) {
  return Json{{"id", id}, {"title", title}};
}

// Gives the card rail a match (Bank Transfer, 7) and the UPI rail a match (UPI, 9), while the
// crypto rail finds none; methodIds_data() spells out these three cases.
Json bankAndUpiMethods() {
  return Json::array({payoutMethod(7, "Bank Transfer"), payoutMethod(9, "UPI")});
}

// Compact JSON text, so a difference shows in the failure message.
QString withdrawJson(const Json& value) {
  return QString::fromStdString(value.dump());
}

// Expected texts come from the same formatter the tests include from the app, so these checks pin
// which amount is shown and not how its digits are written.
QString withdrawUsd(double amount) {
  return u'$' + formatMt5Money(amount) + QStringLiteral(" USD");
}

// The scripted terminal with the withdraw page pushed for its LIVE account. The
// withdraw route answers as the backend does and keeps a PENDING ledger row.
struct WithdrawFixture {
  // Declared first, so it is built before the window and destroyed after it. The page works with
  // the session, socket, service and clock that live in here.
  ForexSessionHarness fx;
  std::unique_ptr<PageStack> window;
  // Not owned here: it is the window's top page. It is null until open() runs, and it can be set
  // although open() returned null, when the page came up but its methods did not load.
  ForexWithdrawPage* page = nullptr;
  // Read by the route as each request arrives, so a test can change it between two submits of the
  // same fixture.
  int status = 200;
  // The body sent with a status other than 200; the page is expected to show its message after
  // "Failed to withdraw: ".
  Json failure = Json{{"message", "Insufficient free margin"}};

  // Starts the terminal, scripts the two routes and shows an empty window, but does not open the
  // page. That leaves room to push a balance, list ledger rows or set a gate before open() causes
  // the first reads. The POST route captures this, so a fixture must stay where it was built.
  explicit WithdrawFixture(const Json& methods = Json::array(), int width = 900, int height = 1400) {
    fx.startTerminal();
    fx.server.on("GET", kMethodsPath, backend::Reply::json(Json{{"data", methods}}));
    fx.server.on("POST", kWithdrawPath, [this](const backend::RecordedRequest& r) {
      // A refusal returns before the ledger is touched, so a failed withdrawal leaves no row for
      // the tracker to find.
      if (status != 200) return backend::Reply::json(failure, status);
      const Json body = r.json();
      Json rows = fx.ledgerByAccount.value(test::kLiveId, Json::array());
      // Ids count up with the ledger: the first row of an empty one is wd-1, the next wd-2.
      rows.push_back(Json{{"id", "wd-" + std::to_string(rows.size() + 1)},
                          {"type", "WITHDRAW"},
                          {"amount", body["amount"]},
                          {"status", "PENDING"},
                          {"createdAt", "2026-12-15T11:58:00Z"},
                          {"metadata", Json{{"method", body["type"]}}}});
      // The rows above are a copy taken with value(), so the new one reaches the ledger only
      // through this insert.
      fx.ledgerByAccount.insert(test::kLiveId, rows);
      return backend::Reply::json(Json{{"success", true}, {"status", "PENDING"}});
    });
    // The plain widget is the bottom page of the stack; the withdraw page is pushed on top of it.
    window = std::make_unique<PageStack>(new QWidget);
    window->resize(width, height);
    window->show();
    SnackBarHost::of(window.get())->setClock(fx.clock);
  }
  ~WithdrawFixture() {
    // The window goes first, while the session and clock its page uses still exist. Settling
    // afterwards lets work that is still under way end before fx itself is destroyed.
    window.reset();
    fx.settle(100);
  }

  // The shared_ptr gets a deleter that does nothing, because fx keeps ownership of the session.
  // Copies held by the page therefore do not keep the session alive, which is why the destructor
  // closes the window before fx goes.
  ForexTerminalServices services() {
    return {std::shared_ptr<ForexSession>(fx.session.get(), [](ForexSession*) {}), fx.socket, fx.service, &fx.clock};
  }
  // Relies on the harness listing the LIVE account first. The result is a copy taken at the time
  // of the call, so a balance pushed later does not change it.
  ForexAccount live() { return fx.s().accounts().at(0); }
  // Opens the page through the opener every screen uses and waits for its methods.
  ForexWithdrawPage* open() {
    window->push(makeForexWithdrawPage(services(), live()));
    // The cast gives null when the top page is of another class, and open() then reports failure
    // instead of going on.
    page = qobject_cast<ForexWithdrawPage*>(window->top());
    // A withdrawal carries the id of a matching payout method, so a test may submit only once the
    // methods have been read.
    if (!page || !test::waitUntil([&] { return page->model()->methodsLoaded(); })) return nullptr;
    fx.settle();
    return page;
  }
  ForexWithdrawModel* model() { return page->model(); }
  std::optional<QString> snack() { return SnackBarHost::of(window.get())->currentMessage(); }
  // From now on every notice of the page's model is kept in `said`.
  void keepNotices() {
    // The page is the context object, so the connection ends with it. Notices sent before this
    // call are not in the list.
    QObject::connect(model(), &ForexWithdrawModel::notice, page,
                     [this](const FundingNotice& n) { said.append(n.message); });
  }
  // The form filled for a UPI payout of `amount`.
  void fillUpiPayout(const QString& amount) {
    // Fills amount and UPI ID only; it counts on the UPI rail being selected, as it is when the
    // page opens.
    typeAmount(amount);
    test::type(page->upiField(), QStringLiteral("trader@upi"));
  }
  QStringList said;

  void typeAmount(const QString& text) {
    // Cleared first so the new text replaces the old one. chipsFollowTheAmount() types three
    // amounts in a row this way.
    page->amountField()->clear();
    test::type(page->amountField(), text);
  }
  // The enum value is used as the row index, so railRows() must keep the order of WithdrawRail:
  // UPI at 0, card at 1.
  void pickRail(WithdrawRail rail) { QTest::mouseClick(page->railRows()[static_cast<int>(rail)], Qt::LeftButton); }
  void submit() { QTest::mouseClick(page->submitButton(), Qt::LeftButton); }
  int sent() { return fx.server.countTo(kWithdrawPath); }
  // Needs at least one request to have arrived, since last() on an empty list is not allowed.
  Json lastBody() { return fx.server.requestsTo(kWithdrawPath).last().json(); }
  // Submits and waits for the request to end (the button is free again).
  bool submitAndSettle() {
    // Earlier submits of the same fixture count too, so the wait below looks for one request more
    // than before.
    const int before = sent();
    submit();
    // Both conditions are needed. The count rises as soon as the backend has the request, while
    // the model stays busy until the answer is dealt with. A form refused by validation sends
    // nothing, so the wait runs out and the result is false; tests of refusals call submit() and
    // settle() instead.
    const bool done = test::waitUntil([&] { return sent() > before && !model()->isBusy(); });
    fx.settle();
    return done;
  }
};

}  // namespace

void ForexWithdrawTest::initTestCase() {
  // When this fails, Qt Test skips the tests of the class, so none of them measures or draws text
  // without the app's fonts.
  QVERIFY(AppFonts::ensureLoaded());
}

void ForexWithdrawTest::cleanupTestCase() {
  // The theme host is shared by the whole process and the screen tests may leave it dark, so the
  // light theme is put back for whatever runs next.
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

// Follows one accepted payout through the page: the request body, the notice, the account reload,
// the cleared amount and the new tracker row.
void ForexWithdrawTest::upiWithdrawal() {
  WithdrawFixture f(bankAndUpiMethods());
  QVERIFY(f.open());
  // Without this wait the empty row list checked next could just mean that the ledger had not been
  // read yet.
  QVERIFY(test::waitUntil([&] { return !f.page->tracker()->state()->isLoading(); }));
  QVERIFY(f.page->tracker()->rowWidgets().isEmpty());
  // Opening the page may already have caused account reads, so the reload after the withdrawal is
  // judged against this count.
  const int accountLoads = f.fx.server.countTo(test::kAccountsPath);
  f.typeAmount(QStringLiteral("25"));
  test::type(f.page->upiField(), QStringLiteral("trader@upi"));
  QCOMPARE(f.page->submitButton()->text(), QStringLiteral("WITHDRAW $25.00 USD"));
  QVERIFY(f.submitAndSettle());

  QCOMPARE(f.sent(), 1);
  // The backend listed the UPI method with the number 9, and the request must carry it as the text
  // "9".
  const Json expected{{"amount", 25},
                      {"type", "UPI"},
                      {"currency", "USD"},
                      {"paymentMethodId", "9"},
                      {"customFields", Json{{"upiId", "trader@upi"}, {"method", "UPI"}}}};
  // Equal as JSON (the amount 25 may travel as 25.0).
  QVERIFY2(f.lastBody() == expected, qPrintable(withdrawJson(f.lastBody())));
  QVERIFY(!f.lastBody().contains("chain"));
  QCOMPARE(f.snack(), std::optional<QString>(ForexWithdrawModel::kSubmitted));
  // The check before this one only compares with the constant; this one pins the wording itself.
  QCOMPARE(ForexWithdrawModel::kSubmitted, QStringLiteral("Withdrawal submitted — live status updated below."));
  // The accounts reload, the amount is cleared and the UPI ID stays.
  QVERIFY(f.fx.server.countTo(test::kAccountsPath) > accountLoads);
  QCOMPARE(f.page->amountField()->text(), QString());
  QCOMPARE(f.page->upiField()->text(), QStringLiteral("trader@upi"));
  // The tracker shows the request as a pending withdrawal.
  QVERIFY(test::waitUntil([&] { return f.page->tracker()->rowWidgets().size() == 1; }));
  // The ledger's type WITHDRAW is shown as WITHDRAWAL, and the amount 25, positive in the ledger,
  // gets a minus sign.
  const FundingStatusRowLook& row = f.page->tracker()->rowWidgets()[0]->look();
  QCOMPARE(row.kind, QStringLiteral("WITHDRAWAL"));
  QCOMPARE(row.status, QStringLiteral("PENDING"));
  QCOMPARE(row.amount, QStringLiteral("-$") + formatMt5Money(25));
}

// The chosen chain must appear at the top level of the request and again inside customFields, and
// both must follow the chip that was clicked.
void ForexWithdrawTest::cryptoWithdrawalCarriesTheChainTwice() {
  WithdrawFixture f;  // no payout methods: no method id goes out
  QVERIFY(f.open());
  f.typeAmount(QStringLiteral("40"));
  f.pickRail(WithdrawRail::crypto);
  // A rail's fields share one parent widget, and that parent is what the page reports as the
  // destination on show.
  QCOMPARE(f.page->shownDestination(), f.page->walletField()->parentWidget());
  // The blanks at both ends must be gone in the request, which expects 0xabc123.
  test::type(f.page->walletField(), QStringLiteral("  0xabc123  "));
  QCOMPARE(f.page->chainChips().size(), 4);
  // The first chip is selected from the start, so the test clicks the second to prove that the
  // choice, and not the default, is sent.
  QVERIFY(f.page->chainChips()[0]->isSelected());
  QTest::mouseClick(f.page->chainChips()[1], Qt::LeftButton);
  QVERIFY(f.page->chainChips()[1]->isSelected());
  QCOMPARE(f.page->summaryValue("Payout Rail:"), QStringLiteral("Crypto (ERC20)"));
  QVERIFY(f.submitAndSettle());
  const Json body = f.lastBody();
  QCOMPARE(withdrawJson(body["type"]), withdrawJson("CRYPTO"));
  QCOMPARE(withdrawJson(body["chain"]), withdrawJson("ERC20"));
  QCOMPARE(withdrawJson(body["customFields"]),
           withdrawJson(Json{{"address", "0xabc123"}, {"chain", "ERC20"}, {"method", "CRYPTO"}}));
  QVERIFY(!body.contains("paymentMethodId"));
}

// Each row sets a balance, an amount to enter and the text the field must then show. A row with a
// problem expects that message and no request, and its sent value is not looked at.
void ForexWithdrawTest::amounts_data() {
  QTest::addColumn<double>("balance");
  QTest::addColumn<QString>("typed");  // "MAX" taps the tag
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("problem");  // empty: sent
  QTest::addColumn<double>("sent");
  const QString invalid = ForexWithdrawModel::kEnterValidAmount;
  // MAX rounds down to the cent: the whole balance is never refused as above it.
  QTest::newRow("MAX of 120.456") << 120.456 << "MAX"
                                  << "120.45"
                                  << "" << 120.45;
  // 120.45 has no exact binary form, so cutting off after the cents could lose one and give
  // 120.44. The row holds MAX to the full 120.45.
  QTest::newRow("MAX of 120.45") << 120.45 << "MAX"
                                 << "120.45"
                                 << "" << 120.45;
  // Rounding to the nearest cent would give 100.00, which is more than the 99.999 on the account.
  QTest::newRow("MAX of 99.999") << 99.999 << "MAX"
                                 << "99.99"
                                 << "" << 99.99;
  // The comparison uses the unrounded balance: 120.46 is 0.004 above 120.456 and is refused,
  // although the message shows the balance rounded to the same $120.46.
  QTest::newRow("120.46 above 120.456") << 120.456 << "120.46"
                                        << "120.46"
                                        << "Amount exceeds available balance ($120.46)" << 0.0;
  // The limit is inclusive, so the whole balance may be withdrawn.
  QTest::newRow("equal to the balance") << 10250.0 << "10250"
                                        << "10250"
                                        << "" << 10250.0;
  // The field keeps the comma as typed, while the request carries the number 1.5.
  QTest::newRow("comma decimal") << 10250.0 << "1,5"
                                 << "1,5"
                                 << "" << 1.5;
  QTest::newRow("zero") << 10250.0 << "0"
                        << "0" << invalid << 0.0;
  QTest::newRow("empty") << 10250.0 << ""
                         << "" << invalid << 0.0;
  // The field accepts both points, so it is the reading of the text as a number that has to refuse
  // it.
  QTest::newRow("two points") << 10250.0 << "1.2.3"
                              << "1.2.3" << invalid << 0.0;
}

void ForexWithdrawTest::amounts() {
  QFETCH(double, balance);
  QFETCH(QString, typed);
  QFETCH(QString, field);
  QFETCH(QString, problem);
  QFETCH(double, sent);
  WithdrawFixture f;
  // Pushed before open(), so the page starts with this balance and MAX and the limit are worked
  // out from it.
  QVERIFY(f.fx.pushBalance(test::kLiveLogin, balance, balance));
  QVERIFY(f.open());
  if (typed == u"MAX") {
    QVERIFY(f.page->maxTag()->isVisible());
    QTest::mouseClick(f.page->maxTag(), Qt::LeftButton);
  } else {
    f.typeAmount(typed);
  }
  QCOMPARE(f.page->amountField()->text(), field);
  // With a valid destination in place, the amount is the only thing left that can stop the submit.
  test::type(f.page->upiField(), QStringLiteral("trader@upi"));
  f.submit();
  // A fixed pause takes the place of submitAndSettle(), which would wait in vain for a request in
  // the rows that are refused.
  f.fx.settle(150);
  if (problem.isEmpty()) {
    QCOMPARE(f.sent(), 1);
    // QCOMPARE compares doubles with a small tolerance, so an amount of 120.45 need not match to
    // the last bit.
    QCOMPARE(f.lastBody()["amount"].get<double>(), sent);
  } else {
    QCOMPARE(f.sent(), 0);
    QCOMPARE(f.snack(), std::optional<QString>(problem));
    // A refusal must leave the form free to be corrected and sent again.
    QVERIFY(!f.model()->isBusy());
  }
}

void ForexWithdrawTest::emptyAmountShowsZero() {
  WithdrawFixture f;
  QVERIFY(f.open());
  QCOMPARE(f.page->amountField()->text(), QString());
  // The field itself is empty; the zero is only its placeholder, while the summary and the button
  // count an empty amount as 0.
  QCOMPARE(f.page->amountField()->placeholderText(), QStringLiteral("0.00"));
  QCOMPARE(f.page->summaryValue("Withdrawal Amount:"), withdrawUsd(0));
  QCOMPARE(f.page->summaryValue("Net Payout:"), withdrawUsd(0));
  QCOMPARE(f.page->summaryValue("Platform Fee:"), QStringLiteral("$0.00"));
  // 10250 is the balance the harness gives the live account, and with nothing typed all of it
  // remains.
  QCOMPARE(f.page->summaryValue("Remaining After Withdrawal:"), withdrawUsd(10250));
  QCOMPARE(f.page->submitButton()->text(), QStringLiteral("WITHDRAW $0.00 USD"));
  // Only digits, "." and "," can be typed; "," reads as ".".
  QTest::keyClicks(f.page->amountField(), QStringLiteral("1a0-0,5e"));
  QCOMPARE(f.page->amountField()->text(), QStringLiteral("100,5"));
  QCOMPARE(f.page->summaryValue("Withdrawal Amount:"), withdrawUsd(100.5));
  QCOMPARE(f.page->summaryValue("Remaining After Withdrawal:"), withdrawUsd(10149.5));
  QCOMPARE(f.page->summaryValue("Account:"), test::kLiveLogin);
  QCOMPARE(f.page->summaryValue("Payout Rail:"), QStringLiteral("UPI Instant"));
  f.pickRail(WithdrawRail::card);
  QCOMPARE(f.page->summaryValue("Payout Rail:"), QStringLiteral("Bank Card"));
  // The selection is exclusive: picking the card row must also release the UPI row that was
  // selected at first.
  QVERIFY(f.page->railRows()[1]->isSelected());
  QVERIFY(!f.page->railRows()[0]->isSelected());
}

// A chip fills the field with its amount, and it stays selected for as long as the typed amount is
// close enough to its own.
void ForexWithdrawTest::chipsFollowTheAmount() {
  WithdrawFixture f;
  QVERIFY(f.open());
  QList<int> shown;
  for (FundingAmountChip* chip : f.page->chips()) shown.append(chip->amount());
  QCOMPARE(shown, (QList<int>{50, 100, 250, 500}));
  QTest::mouseClick(f.page->chips()[2], Qt::LeftButton);
  QCOMPARE(f.page->amountField()->text(), QStringLiteral("250"));
  QVERIFY(f.page->chips()[2]->isSelected());
  // The tolerance lies around a thousandth: 250.0009 is off by 0.0009 and 249,9995 by 0.0005, so
  // both keep the chip selected, while 250.002 is off by 0.002 and releases it.
  const QList<std::pair<QString, bool>> typed = {
      {QStringLiteral("250.0009"), true}, {QStringLiteral("249,9995"), true}, {QStringLiteral("250.002"), false}};
  for (const auto& [text, selected] : typed) {
    f.typeAmount(text);
    QCOMPARE(f.page->chips()[2]->isSelected(), selected);
    QVERIFY(!f.page->chips()[1]->isSelected());
  }
}

// Pushed balances must reach the title bar, the summary and the MAX tag of a page that is already
// open.
void ForexWithdrawTest::maxTagAndRemainingFollowTheBalance() {
  WithdrawFixture f;
  QVERIFY(f.open());
  QCOMPARE(f.page->appBar()->title(), QStringLiteral("Withdraw Funds"));
  QCOMPARE(f.page->appBar()->subtitle(), "12345678  \u00B7  Available $" + formatMt5Money(10250));
  QCOMPARE(f.page->summaryValue("Withdrawable Balance:"), withdrawUsd(10250));
  QVERIFY(f.page->maxTag()->isVisible());
  QVERIFY(f.fx.pushBalance(test::kLiveLogin, 50, 50));
  // The push arrives asynchronously, so the test waits for the summary to change; the subtitle is
  // then expected to show the same balance.
  QVERIFY(test::waitUntil([&] { return f.page->summaryValue("Withdrawable Balance:") == withdrawUsd(50); }));
  QCOMPARE(f.page->appBar()->subtitle(), "12345678  \u00B7  Available $" + formatMt5Money(50));
  f.typeAmount(QStringLiteral("80"));
  // 50 - 80 would be -30. The summary stops at 0, although an amount above the balance can still
  // be typed.
  QCOMPARE(f.page->summaryValue("Remaining After Withdrawal:"), withdrawUsd(0));  // never below 0
  QVERIFY(f.fx.pushBalance(test::kLiveLogin, 0, 0));
  // With a balance of 0 there is nothing for MAX to fill in, so the tag is hidden.
  QVERIFY(test::waitUntil([&] { return !f.page->maxTag()->isVisible(); }));
  // Another account's push leaves the page alone.
  QVERIFY(f.fx.pushBalance(test::kDemoLogin, 700, 700));
  // Nothing is meant to change here, so there is no condition to wait for; the pause gives a wrong
  // update the time to show.
  f.fx.settle();
  QCOMPARE(f.page->summaryValue("Withdrawable Balance:"), withdrawUsd(0));
}

// Each row fills the fields of the three rails but selects one. Texts under the other rails must
// neither satisfy the check nor turn up in the request.
void ForexWithdrawTest::destinations_data() {
  QTest::addColumn<int>("rail");
  QTest::addColumn<QStringList>("texts");  // UPI ID, card number, cardholder, wallet address
  QTest::addColumn<QString>("problem");    // empty: sent
  QTest::addColumn<QByteArray>("fields");
  const int upi = int(WithdrawRail::upi), card = int(WithdrawRail::card), crypto = int(WithdrawRail::crypto);
  // One character short of the 12 that the next row shows to be enough.
  QTest::newRow("card of 11 characters") << card << QStringList{"", "12345678901", "A TRADER", ""}
                                         << "Enter a valid card number" << QByteArray();
  // Trimmed, the number reads "1234 5678 90", which is 12 characters with its two inner blanks.
  // Those blanks count towards the length and stay in the request, while the ones at the ends are
  // removed.
  QTest::newRow("12 with blanks inside pass")
      << card << QStringList{"", " 1234 5678 90 ", " A Trader ", ""} << ""
      << QByteArray(R"({"cardNumber": "1234 5678 90", "cardholder": "A Trader", "method": "CARD"})");
  // A name made of blanks counts as missing, because it is trimmed before the check.
  QTest::newRow("no cardholder") << card << QStringList{"", "4111111111111111", "   ", ""}
                                 << "Enter the cardholder name" << QByteArray();
  // Card number, cardholder and wallet are filled, yet the UPI rail must still ask for its own ID.
  QTest::newRow("no UPI ID") << upi << QStringList{"  ", "4111111111111111", "A", "T9"} << "Enter your UPI ID"
                             << QByteArray();
  QTest::newRow("no wallet") << crypto << QStringList{"a@upi", "", "", ""} << "Enter the destination wallet address"
                             << QByteArray();
  QTest::newRow("UPI ID trimmed") << upi << QStringList{" me@okbank ", "", "", ""} << ""
                                  << QByteArray(R"({"upiId": "me@okbank", "method": "UPI"})");
}

void ForexWithdrawTest::destinations() {
  QFETCH(int, rail);
  QFETCH(QStringList, texts);
  QFETCH(QString, problem);
  QFETCH(QByteArray, fields);
  WithdrawFixture f;
  QVERIFY(f.open());
  f.typeAmount(QStringLiteral("30"));
  // Texts typed under every rail stay; only the selected rail's are checked and sent.
  const QList<std::pair<WithdrawRail, QLineEdit*>> inputs = {{WithdrawRail::upi, f.page->upiField()},
                                                             {WithdrawRail::card, f.page->cardNumberField()},
                                                             {WithdrawRail::card, f.page->cardholderField()},
                                                             {WithdrawRail::crypto, f.page->walletField()}};
  // The order of inputs must match the order of texts in the rows: UPI ID, card number,
  // cardholder, wallet.
  for (int i = 0; i < inputs.size(); ++i) {
    // A rail's fields are on show only while it is selected, so it is picked before its text is
    // typed.
    f.pickRail(inputs[i].first);
    test::type(inputs[i].second, texts[i]);
  }
  f.pickRail(WithdrawRail(rail));
  f.submit();
  f.fx.settle(150);
  if (problem.isEmpty()) {
    QCOMPARE(f.sent(), 1);
    QCOMPARE(withdrawJson(f.lastBody()["customFields"]), withdrawJson(json::parse(fields)));
  } else {
    QCOMPARE(f.sent(), 0);
    QCOMPARE(f.snack(), std::optional<QString>(problem));
  }
}

// Goes from UPI to card, back to UPI and to card again, and expects each text where it was left,
// both in the field and in the model.
void ForexWithdrawTest::railSwitchKeepsEachRailsTexts() {
  WithdrawFixture f;
  QVERIFY(f.open());
  QCOMPARE(f.page->shownDestination(), f.page->upiField()->parentWidget());
  f.pickRail(WithdrawRail::card);
  QCOMPARE(f.page->shownDestination(), f.page->cardNumberField()->parentWidget());
  test::type(f.page->cardNumberField(), QStringLiteral("4111 1111 1111 1111"));
  f.pickRail(WithdrawRail::upi);
  QCOMPARE(f.page->shownDestination(), f.page->upiField()->parentWidget());
  test::type(f.page->upiField(), QStringLiteral("me@upi"));
  f.pickRail(WithdrawRail::card);
  QCOMPARE(f.page->cardNumberField()->text(), QStringLiteral("4111 1111 1111 1111"));
  QCOMPARE(f.model()->destination().cardNumber, QStringLiteral("4111 1111 1111 1111"));
  QCOMPARE(f.model()->destination().upiId, QStringLiteral("me@upi"));
}

// Says which payout method a rail picks from the backend's list. The list is searched by title, or
// by name where a title is missing, and an entry without an id cannot be picked.
void ForexWithdrawTest::methodIds_data() {
  QTest::addColumn<QByteArray>("methods");
  QTest::addColumn<int>("rail");
  QTest::addColumn<QString>("id");  // "-": no "paymentMethodId" in the request
  const int upi = int(WithdrawRail::upi), card = int(WithdrawRail::card), crypto = int(WithdrawRail::crypto);
  const QByteArray bankUpi = R"([{"id": 7, "title": "Bank Transfer"}, {"id": 9, "title": "UPI"}])";
  const QByteArray upiOnly = R"([{"id": 9, "title": "UPI"}])";
  // The card rail accepts a bank transfer as its method, and in a later row Mastercard. UPI and
  // crypto do not fall back on the bank transfer.
  QTest::newRow("bank+UPI, card: Bank Transfer") << bankUpi << card << "7";
  QTest::newRow("bank+UPI, UPI: UPI") << bankUpi << upi << "9";
  QTest::newRow("bank+UPI, crypto: none matches") << bankUpi << crypto << "-";
  QTest::newRow("UPI only, card: none matches") << upiOnly << card << "-";
  QTest::newRow("UPI only, crypto: none matches") << upiOnly << crypto << "-";
  QTest::newRow("UPI only, UPI: UPI") << upiOnly << upi << "9";
  // The first entry is for UPI and is passed over. The second has no title, so its name, "USDT
  // TRC20", is read and makes it the crypto match.
  QTest::newRow("name when no title") << QByteArray(
                                             R"([{"id": "u", "title": "UPI"}, {"id": "c5", "name": "USDT TRC20"}])")
                                      << crypto << "c5";
  // The name "upi" would match, but the title "Wire" hides it. The second entry has neither title
  // nor name, so no id goes out.
  QTest::newRow("title before name: the name is not read")
      << QByteArray(R"([{"id": 1, "title": "Wire", "name": "upi"}, {"id": 2}])") << upi << "-";
  // Visa suits the card rail but has no id to send, so the search goes on to Mastercard and its id
  // 4.
  QTest::newRow("matched without id: the next match")
      << QByteArray(R"([{"title": "Visa"}, {"id": 4, "title": "Mastercard"}])") << card << "4";
  QTest::newRow("matched only without id: none")
      << QByteArray(R"([{"title": "UPI"}, {"id": 4, "title": "SEPA"}])") << upi << "-";
  QTest::newRow("none matches: none") << QByteArray(R"([{"id": 3, "title": "Wire"}, {"id": 4, "title": "SEPA"}])")
                                      << upi << "-";
  QTest::newRow("no methods") << QByteArray("[]") << upi << "-";
}

// The method id a withdrawal carries, as the backend receives it.
void ForexWithdrawTest::methodIds() {
  QFETCH(QByteArray, methods);
  QFETCH(int, rail);
  QFETCH(QString, id);
  WithdrawFixture f(json::parse(methods));
  QVERIFY(f.open());
  ForexWithdrawModel* m = f.model();
  // The form is filled through the model and for the three rails at once, so that only the method
  // list and the chosen rail differ between rows.
  m->setAmountText(QStringLiteral("30"));
  m->selectRail(WithdrawRail(rail));
  m->setUpiId(QStringLiteral("trader@upi"));
  m->setCardNumber(QStringLiteral("4111111111111111"));
  m->setCardholder(QStringLiteral("A Trader"));
  m->setWalletAddress(QStringLiteral("TXa1b2c3"));
  test::await(m->submit());
  QCOMPARE(f.sent(), 1);
  const Json body = f.lastBody();
  QCOMPARE(withdrawJson(body["type"]), withdrawJson(json::toStd(WithdrawRailInfo::of(WithdrawRail(rail)).type)));
  // The result is null when the body has no such key, which the next check turns into "-" for
  // comparing with the row.
  const Json* sent = json::find(body, "paymentMethodId");
  // Both sides are compared as JSON text, so the type counts: an expected 7 becomes "7" with its
  // quotes, and a number 7 in the request would not match.
  QCOMPARE(sent ? withdrawJson(*sent) : QStringLiteral("-"), id == u"-" ? id : withdrawJson(json::toStd(id)));
}

void ForexWithdrawTest::methodIdSentAsText() {
  WithdrawFixture f(Json::array({payoutMethod(12, "Card payout")}));
  QVERIFY(f.open());
  f.typeAmount(QStringLiteral("60"));
  f.pickRail(WithdrawRail::card);
  test::type(f.page->cardNumberField(), QStringLiteral("4111111111111111"));
  test::type(f.page->cardholderField(), QStringLiteral("A Trader"));
  QVERIFY(f.submitAndSettle());
  // The backend listed the number 12; the request must hold it as a text.
  QCOMPARE(withdrawJson(f.lastBody()["paymentMethodId"]), withdrawJson("12"));
  QCOMPARE(withdrawJson(f.lastBody()["type"]), withdrawJson("CARD"));
  QVERIFY(!f.lastBody().contains("chain"));
}

void ForexWithdrawTest::backendFailureKeepsTheForm() {
  WithdrawFixture f;
  // Set before the page opens, but it matters only when the withdrawal arrives, since the other
  // routes do not look at it.
  f.status = 400;
  QVERIFY(f.open());
  f.typeAmount(QStringLiteral("25"));
  test::type(f.page->upiField(), QStringLiteral("trader@upi"));
  QVERIFY(f.submitAndSettle());
  QCOMPARE(f.snack(), std::optional<QString>(QStringLiteral("Failed to withdraw: Insufficient free margin")));
  // Unlike an accepted withdrawal, a refused one clears nothing, so the trader can correct the
  // form and send it again.
  QCOMPARE(f.page->amountField()->text(), QStringLiteral("25"));
  QCOMPARE(f.page->upiField()->text(), QStringLiteral("trader@upi"));
  QCOMPARE(f.page->submitButton()->text(), QStringLiteral("WITHDRAW $25.00 USD"));
  QVERIFY(f.page->submitButton()->isEnabled());
}

void ForexWithdrawTest::unansweredWithdrawalIsCheckedNotFiledTwice_data() {
  // The text does more than name the row: the route and the gate choose their behaviour by how it
  // starts.
  QTest::addColumn<QString>("answer");  // how the answer to the filed withdrawal goes
  QTest::addColumn<bool>("listed");     // whether the ledger lists it at once
  for (const char* answer : {"after the client's limit", "connection dropped", "server error 502"}) {
    QTest::addRow("%s, listed", answer) << QString::fromLatin1(answer) << true;
    QTest::addRow("%s, not listed yet", answer) << QString::fromLatin1(answer) << false;
  }
}

// The backend files the withdrawal, but its answer never reaches the client: the
// page says the outcome is unknown, reads the tracker and the account at once and
// says what they show; the same form sent again is the same request, never a
// second withdrawal.
void ForexWithdrawTest::unansweredWithdrawalIsCheckedNotFiledTwice() {
  QFETCH(QString, answer);
  QFETCH(bool, listed);
  WithdrawFixture f;
  // The late answer is sent after 1'500 ms, far beyond the 300 set here, so the client gives up on
  // it first.
  f.fx.client->setDefaultTimeouts(5'000, 300);
  int filed = 0;
  // The wrapper answers a key it has seen with the first answer and does not run the handler
  // again. So filed counts withdrawals, while sent() counts requests.
  f.fx.server.on("POST", kWithdrawPath, backend::idempotentRoute([&](const backend::RecordedRequest& r) {
                   ++filed;
                   if (listed) {
                     // The row is stamped with the present time, which lets the page tell it from
                     // an older withdrawal of the same amount.
                     f.fx.ledgerByAccount.insert(test::kLiveId, Json::array({Json{{"id", "wd-1"},
                                                                                  {"type", "WITHDRAW"},
                                                                                  {"amount", r.json()["amount"]},
                                                                                  {"status", "PENDING"},
                                                                                  {"createdAt", f.fx.stampNow()}}}));
                   }
                   // The row may already be in the ledger at this point: the backend did file the
                   // withdrawal and only its answer is an error.
                   if (answer.startsWith(u"server error")) {
                     return backend::Reply::json(Json{{"message", "Bad gateway"}}, 502);
                   }
                   backend::Reply taken = backend::Reply::json(Json{{"success", true}, {"status", "PENDING"}});
                   taken.drop = answer.startsWith(u"connection");
                   // A dropped answer needs no delay; the others are held until the client has
                   // given up.
                   return taken.drop ? taken : taken.after(1'500);
                 }));
  // A dropped connection stays dropped for a transport that tries again at once.
  bool dropping = answer.startsWith(u"connection");
  // The gate sees a request before its route does, and nullopt passes it on. As it starts to drop
  // only once filed is above 0, the first withdrawal still reaches the route.
  f.fx.server.setGate([&](const backend::RecordedRequest& r) -> std::optional<backend::Reply> {
    if (dropping && filed > 0 && r.path == kWithdrawPath) return backend::Reply::dropConnection();
    return std::nullopt;
  });
  // True when all withdrawals sent so far carry this key. It would also hold for an empty key, so
  // the caller checks first that the key has a value.
  const auto sameKey = [&](const QByteArray& key) {
    const auto sent = f.fx.server.requestsTo(kWithdrawPath);
    return std::all_of(sent.cbegin(), sent.cend(), [&](const auto& r) { return r.header("Idempotency-Key") == key; });
  };
  QVERIFY(f.open());
  QVERIFY(test::waitUntil([&] { return !f.page->tracker()->state()->isLoading(); }));
  QStringList said;
  QObject::connect(f.model(), &ForexWithdrawModel::notice, f.page,
                   [&](const FundingNotice& n) { said.append(n.message); });
  const int accountReads = f.fx.server.countTo(test::kAccountsPath);
  // Reading the tracker again must be caused by the lost answer, so the loads up to here are
  // counted first.
  const int trackerLoads = f.page->tracker()->state()->loadsStarted();
  f.typeAmount(QStringLiteral("100"));
  test::type(f.page->upiField(), QStringLiteral("trader@upi"));

  QVERIFY(f.submitAndSettle());
  const QString checking = QStringLiteral("No answer from the server: checking whether the withdrawal was filed\u2026");
  const QString found = QStringLiteral("The withdrawal was filed: it is listed below as PENDING.");
  const QString notListed =
      QStringLiteral("Whether the withdrawal was filed cannot be told yet: check the list below before sending again.");
  // Joined into one text, the notices are compared together with their number and order, and a
  // failure prints them in full.
  QCOMPARE(said.join(u'|'), QStringList({checking, listed ? found : notListed}).join(u'|'));
  // What the reads showed takes the place of the notice that waited for them.
  QCOMPARE(f.snack(), std::optional<QString>(listed ? found : notListed));
  QVERIFY(SnackBarHost::of(f.window.get())->currentView()->background() != QColor::fromRgba(0xFFD93025));
  // Read at once: the account and the tracker.
  QVERIFY(f.fx.server.countTo(test::kAccountsPath) > accountReads);
  QVERIFY(f.page->tracker()->state()->loadsStarted() > trackerLoads);
  QCOMPARE(f.page->tracker()->rowWidgets().size(), listed ? 1 : 0);
  QCOMPARE(filed, 1);
  if (answer.startsWith(u"after")) {
    const QString name = listed ? QStringLiteral("withdraw_page_no_answer_listed")
                                : QStringLiteral("withdraw_page_no_answer_not_listed");
    QVERIFY(!QImage(test::saveScreen(f.window.get(), name)).isNull());
  }
  const QByteArray key = f.fx.server.requestsTo(kWithdrawPath).first().header("Idempotency-Key");
  QVERIFY(!key.isEmpty());
  QVERIFY(sameKey(key));

  // Tapped again, the connection back.
  dropping = false;
  said.clear();
  const int sentBefore = f.sent();
  if (listed) {
    // Filed: the form is done, as after an answer.
    QCOMPARE(f.page->amountField()->text(), QString());
    // The amount was cleared, so this tap ends at validation. Sending the same payout again would
    // take typing it anew.
    f.submit();
    f.fx.settle(150);
    QCOMPARE(said.join(u'|'), ForexWithdrawModel::kEnterValidAmount);
    QCOMPARE(f.sent(), sentBefore);
  } else {
    // The same form: the same request, answered with the first answer; nothing new is filed.
    QCOMPARE(f.page->amountField()->text(), QStringLiteral("100"));
    QVERIFY(f.submitAndSettle());
    QVERIFY(sameKey(key));
    // The repeat gets the stored first answer. For the 502 that is the same error, so the page
    // still cannot tell; in the other two cases the success that was lost before now arrives.
    QCOMPARE(said.last(), answer.startsWith(u"server error") ? notListed : ForexWithdrawModel::kSubmitted);
  }
  QCOMPARE(filed, 1);
  // A changed form is a new request.
  f.typeAmount(QStringLiteral("40"));
  QVERIFY(f.submitAndSettle());
  QCOMPARE(filed, 2);
  QVERIFY(f.fx.server.requestsTo(kWithdrawPath).last().header("Idempotency-Key") != key);
  // The gate refers to dropping and filed, which are destroyed before the fixture. It is removed
  // while they still exist, because the fixture's destructor goes on running events.
  f.fx.server.setGate({});
}

namespace {

// Shown first after a lost answer; one of the two texts below then replaces it once the tracker
// has been read.
const QString kWithdrawChecking =
    QStringLiteral("No answer from the server: checking whether the withdrawal was filed\u2026");
const QString kWithdrawFiled = QStringLiteral("The withdrawal was filed: it is listed below as PENDING.");
const QString kWithdrawCannotTell =
    QStringLiteral("Whether the withdrawal was filed cannot be told yet: check the list below before sending again.");

// A PENDING withdrawal of 100 filed at 11:30, half an hour before the tests' clock.
Json olderWithdrawal(bool withId = true) {
  // The amount equals the one the tests send, so amount and type alone cannot tell this row from
  // the new withdrawal.
  Json row{{"type", "WITHDRAW"}, {"amount", 100}, {"status", "PENDING"}, {"createdAt", "2026-12-15T11:30:00Z"}};
  if (withId) row["id"] = "wd-old";
  return row;
}

}  // namespace

// The first four rows leave an older withdrawal of the same amount in the ledger and file nothing;
// the last two file the withdrawal itself. Only those two may end in the notice that it was filed.
void ForexWithdrawTest::withdrawalIsCalledFiledOnlyOnProof_data() {
  QTest::addColumn<QString>("before");  // what the tracker knew as the withdrawal went out
  QTest::addColumn<bool>("filed");      // whether the backend filed it, though it answered 502
  QTest::addColumn<bool>("proven");     // whether the page may call it filed

  QTest::newRow("first read failed, an older withdrawal listed after") << "read failed" << false << false;
  QTest::newRow("first read not answered, an older withdrawal") << "read held" << false << false;
  QTest::newRow("an older withdrawal without id or reference") << "row without id" << false << false;
  // This older row carries an id and is missing from the read before the send, so its creation
  // time is the only thing that gives it away.
  QTest::newRow("a withdrawal filed before the send, not read yet") << "filed before" << false << false;
  QTest::newRow("read answered, this withdrawal listed after") << "read answered" << true << true;
  QTest::newRow("read answered, this withdrawal listed without a time") << "no time" << true << true;
}

// The backend answers 502 and the page reads the tracker: only a row that the read
// before the send did not list, that carries its own id or reference and, where it
// carries a time, was created after the send, shows this withdrawal. Any other row
// of the same amount may be an older one: the page then says it cannot tell yet and
// keeps the form and its key.
void ForexWithdrawTest::withdrawalIsCalledFiledOnlyOnProof() {
  QFETCH(QString, before);
  QFETCH(bool, filed);
  QFETCH(bool, proven);
  WithdrawFixture f;
  // Listed before open(), so the older row is there from the start, whether or not the page
  // manages to read it.
  if (before == u"read failed" || before == u"read held") f.fx.listLiveRow(olderWithdrawal());
  if (before == u"row without id") f.fx.listLiveRow(olderWithdrawal(false));
  bool ledgerDown = before == u"read failed";
  bool holdFirstRead = before == u"read held";
  f.fx.server.setGate([&](const backend::RecordedRequest& r) -> std::optional<backend::Reply> {
    // Only ledger reads are held up or refused; requests to other paths go on to their routes.
    if (r.path != test::kLedgerPath) return std::nullopt;
    if (ledgerDown) return backend::Reply::json(Json{{"message", "Service unavailable"}}, 503);
    // The exchange yields true once and false from then on, so the first read alone is delayed and
    // later ones are answered normally.
    if (!std::exchange(holdFirstRead, false)) return std::nullopt;
    return f.fx.ledgerPage(r).after(2'500);  // answered after the withdrawal went out
  });
  int arrived = 0;
  f.fx.server.on("POST", kWithdrawPath, [&](const backend::RecordedRequest& r) {
    // The ledger works again from the moment the withdrawal arrives. The read that follows then
    // lists the older row, which the page has never seen before.
    ledgerDown = false;
    // The second send is accepted, so the test can compare the keys of two finished requests.
    if (++arrived > 1) return backend::Reply::json(Json{{"success", true}, {"status", "PENDING"}});
    if (filed) {
      Json row{{"id", "wd-1"}, {"type", "WITHDRAW"}, {"amount", r.json()["amount"]}, {"status", "PENDING"}};
      // The "no time" case leaves the stamp out. An id that the earlier read did not list must
      // then be proof enough.
      if (before != u"no time") row["createdAt"] = f.fx.stampNow();
      f.fx.listLiveRow(row);
    }
    return backend::Reply::json(Json{{"message", "Bad gateway"}}, 502);
  });
  QVERIFY(f.open());
  // In the held case, waiting would let the first read finish before the send, which is exactly
  // what that case must avoid.
  if (before != u"read held") QVERIFY(test::waitUntil([&] { return !f.page->tracker()->state()->isLoading(); }));
  if (before == u"filed before") {
    // Filed elsewhere at 11:59:30, after the tracker's read.
    Json other = olderWithdrawal();
    // It gets its own id, and its time is half a minute before the tests' clock, so it is new to
    // the tracker but older than the send.
    other["id"] = "wd-other";
    other["createdAt"] = "2026-12-15T11:59:30Z";
    f.fx.listLiveRow(other);
  }
  f.keepNotices();
  f.fillUpiPayout(QStringLiteral("100"));

  QVERIFY(f.submitAndSettle());
  QCOMPARE(f.said.join(u'|'),
           QStringList({kWithdrawChecking, proven ? kWithdrawFiled : kWithdrawCannotTell}).join(u'|'));
  // Proof ends the form as an accepted answer would. Without it the amount stays, so that the same
  // request can be repeated.
  QCOMPARE(f.page->amountField()->text(), proven ? QString() : QStringLiteral("100"));
  // With the form cleared there is nothing left to send again, so the key check applies to the
  // unproven cases only.
  if (proven) return;
  // The same form sent again is the same request: it keeps its key.
  QVERIFY(f.submitAndSettle());
  const auto sent = f.fx.server.requestsTo(kWithdrawPath);
  QCOMPARE(sent.size(), 2);
  QVERIFY(!sent.at(0).header("Idempotency-Key").isEmpty());
  QCOMPARE(sent.at(1).header("Idempotency-Key"), sent.at(0).header("Idempotency-Key"));
  f.fx.server.setGate({});
}

void ForexWithdrawTest::oneTapFilesOneWithdrawal_data() {
  QTest::addColumn<bool>("late");  // else the connection drops once the request was read
  QTest::newRow("answer after the client's limit, a fallback host") << true;
  QTest::newRow("connection dropped after the request was read") << false;
}

// A backend built without idempotency keys files every copy of a withdrawal that
// reaches it. One tap reaches it once, whatever becomes of the answer: neither the
// client's host failover nor the HTTP stack sends it again, and the page finds the
// withdrawal in the list.
void ForexWithdrawTest::oneTapFilesOneWithdrawal() {
  QFETCH(bool, late);
  WithdrawFixture f;
  f.fx.client->setDefaultTimeouts(5'000, 300);
  backend::LoopbackBackend fallback;
  QVERIFY(fallback.start());
  // The second host is made known to the client only in the late case; in the other it runs but
  // must stay at zero requests anyway.
  if (late) f.fx.useFallbackHost(fallback);
  int filed = 0;
  // Both hosts use this handler, so filed counts the copies that reach either of them. A second
  // copy would be listed as wd-2 and show as a second tracker row.
  const auto file = [&](const backend::RecordedRequest& r) {
    ++filed;
    f.fx.listLiveRow(Json{{"id", "wd-" + std::to_string(filed)},
                          {"type", "WITHDRAW"},
                          {"amount", r.json()["amount"]},
                          {"status", "PENDING"},
                          {"createdAt", f.fx.stampNow()}});
    return backend::Reply::json(Json{{"success", true}, {"status", "PENDING"}});
  };
  f.fx.server.on("POST", kWithdrawPath, [&](const backend::RecordedRequest& r) {
    // Taken before file() runs, since that raises the count.
    const bool first = filed == 0;
    backend::Reply taken = file(r);
    if (late) return taken.after(1'500);
    // Only the first answer is dropped. A copy sent again would be accepted and counted, so a
    // hidden repeat cannot go unnoticed.
    return first ? backend::Reply::dropConnection() : taken;
  });
  fallback.on("POST", kWithdrawPath, file);
  QVERIFY(f.open());
  QVERIFY(test::waitUntil([&] { return !f.page->tracker()->state()->isLoading(); }));
  f.keepNotices();
  f.fillUpiPayout(QStringLiteral("100"));

  QVERIFY(f.submitAndSettle());
  // Leaves time for a late repeat to arrive before the copies are counted.
  f.fx.settle(300);
  QCOMPARE(filed, 1);
  QCOMPARE(f.sent(), 1);
  // The three counts differ in what they catch: copies filed on either host, requests to the first
  // host, and requests that went over to the fallback.
  QCOMPARE(fallback.countTo(kWithdrawPath), 0);
  QCOMPARE(f.said.join(u'|'), QStringList({kWithdrawChecking, kWithdrawFiled}).join(u'|'));
  QCOMPARE(f.page->tracker()->rowWidgets().size(), 1);
}

namespace {

// A Qt message handler is a plain function and cannot carry a capture, so it finds the list
// through this pointer. It is null while nothing is being captured.
QStringList* withdrawLogLines = nullptr;
void keepWithdrawLogLine(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (withdrawLogLines) withdrawLogLines->append(message);
}

// Every logging category on, each line kept in `lines`, until the guard goes.
struct WithdrawLogCapture {
  // The pointer is set before the handler is installed, so the first line logged already has a
  // place to go. The list must outlive this object, and since there is one pointer, two captures
  // cannot run at the same time.
  explicit WithdrawLogCapture(QStringList& lines) {
    withdrawLogLines = &lines;
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    previous = qInstallMessageHandler(keepWithdrawLogLine);
  }
  ~WithdrawLogCapture() {
    // The former handler returns first and the pointer is cleared last, so no line meets a handler
    // without its list.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    withdrawLogLines = nullptr;
  }
  QtMessageHandler previous = nullptr;
};

// A line naming the card (its digits in any grouping, masked or whole) or its holder.
// Pointer addresses that Qt prints ("QWidget(0x55c826f39010)") are not the card,
// however their hex digits fall, so they are taken out first.
bool revealsTheCard(const QString& line) {
  // Static, so the pattern is compiled once and not for each line of the log.
  static const QRegularExpression address(QStringLiteral("0x[0-9A-Fa-f]+"));
  const QString text = QString(line).remove(address);
  // 9010 are the last four digits of the card number the test types, and they stand together in
  // its grouped, whole and masked forms. Number and name are tied to the test below: another card
  // or holder there needs new texts here.
  return text.contains(QStringLiteral("9010")) || text.contains(QStringLiteral("Quokka"));
}

}  // namespace

void ForexWithdrawTest::destinationNeverReachesADiagnostic() {
  // Tries the detector on known lines first, because a detector that misses the card would let the
  // log check pass for nothing. The first line has 9010 inside a pointer address and must not
  // count, while "xxxx9010 at 0x7ffd10" must still count once its address is removed.
  const struct {
    const char* line;
    bool reveals;
  } checks[] = {
      {"qt.accessibility: QLineEdit(0x55c826f39010) focused", false},
      {"> POST /api/forex/withdraw", false},
      {"card 4000 1234 5678 9010", true},
      {"card 4000123456789010", true},
      {"card **** 9010", true},
      {"card xxxx9010 at 0x7ffd10", true},
      {"holder Zelda Quokka", true},
  };
  for (const auto& c : checks) QVERIFY2(revealsTheCard(QString::fromUtf8(c.line)) == c.reveals, c.line);

  // The request and a refusal with every category on: no line holds the card or its holder.
  QStringList lines;
  {
    // Built before the fixture and so destroyed after it, which means that lines logged while the
    // page and session close are captured too.
    const WithdrawLogCapture capture(lines);
    WithdrawFixture f;
    QVERIFY(f.open());
    f.pickRail(WithdrawRail::card);
    test::type(f.page->cardNumberField(), QStringLiteral("4000 1234 5678 9010"));
    test::type(f.page->cardholderField(), QStringLiteral("Zelda Quokka"));
    f.typeAmount(QStringLiteral("60"));
    QVERIFY(f.submitAndSettle());
    // The accepted payout cleared the card fields.
    f.status = 502;
    test::type(f.page->cardNumberField(), QStringLiteral("4000 1234 5678 9010"));
    test::type(f.page->cardholderField(), QStringLiteral("Zelda Quokka"));
    f.typeAmount(QStringLiteral("60"));
    QVERIFY(f.submitAndSettle());
    QCOMPARE(f.sent(), 2);
  }
  QVERIFY(!lines.isEmpty());  // the client did log its requests
  // Checked after the capture has ended, so the messages of these checks do not go into the list
  // being read.
  for (const QString& line : lines) {
    QVERIFY2(!revealsTheCard(line), qPrintable(line));
  }
}

void ForexWithdrawTest::busyWhileTheRequestRuns() {
  WithdrawFixture f;
  QVERIFY(f.open());
  backend::Reply slow = backend::Reply::json(Json{{"success", true}});
  // The delay keeps the request open long enough to look at the busy button and to try a second
  // submit.
  slow.delayMs = 400;
  f.fx.server.enqueue("POST", kWithdrawPath, slow);
  f.typeAmount(QStringLiteral("25"));
  test::type(f.page->upiField(), QStringLiteral("trader@upi"));
  f.submit();
  QVERIFY(test::waitUntil([&] { return f.model()->isBusy(); }));
  QCOMPARE(f.page->submitButton()->text(), QStringLiteral("SUBMITTING WITHDRAWAL\u2026"));
  QVERIFY(!f.page->submitButton()->isEnabled());
  // A second request while one runs is not sent.
  QTest::qWait(50);
  // Goes to the model directly, because a click on the disabled button would do nothing. The model
  // itself has to refuse a second request while one runs.
  test::await(f.model()->submit());
  QVERIFY(test::waitUntil([&] { return !f.model()->isBusy(); }));
  f.fx.settle(100);
  QCOMPARE(f.sent(), 1);
  QCOMPARE(f.snack(), std::optional<QString>(ForexWithdrawModel::kSubmitted));
}

void ForexWithdrawTest::refreshStatus() {
  WithdrawFixture f;
  QVERIFY(f.open());
  // The first load must be over before the counts are taken, so that the load seen later is the
  // one the click started.
  QVERIFY(test::waitUntil([&] { return !f.page->tracker()->state()->isLoading(); }));
  const int accounts = f.fx.server.countTo(test::kAccountsPath);
  const int loads = f.page->tracker()->state()->loadsStarted();
  QVERIFY(f.page->refreshStatusAction());
  QTest::mouseClick(f.page->refreshStatusAction(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return f.fx.server.countTo(test::kAccountsPath) > accounts; }));
  QVERIFY(f.page->tracker()->state()->loadsStarted() > loads);
  QCOMPARE(f.page->tracker()->state()->options().title, QStringLiteral("RECENT WITHDRAWALS (REAL-TIME STATUS)"));
  // The filter keeps deposits out of this list, and the account's withdrawals are shown without
  // following one particular reference.
  QCOMPARE(f.page->tracker()->state()->options().typeFilter, std::optional<QString>("WITHDRAW"));
  QCOMPARE(f.page->tracker()->state()->options().limit, 8);
  QVERIFY(!f.page->tracker()->state()->options().trackedReference.has_value());
}

// Makes four rows, light and dark at the widths 700 and 1400.
void ForexWithdrawTest::screens_data() {
  QTest::addColumn<bool>("dark");
  QTest::addColumn<int>("width");
  for (const bool dark : {false, true}) {
    for (const int width : {700, 1400}) {
      QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(dark ? "dark" : "light").arg(width))) << dark << width;
    }
  }
}

// Saves a picture of the page for each rail. The pictures are not compared with stored ones; the
// test fails only when one cannot be made and read back.
void ForexWithdrawTest::screens() {
  QFETCH(bool, dark);
  QFETCH(int, width);
  // Applied before the fixture builds its window, so the page is created in the theme of the row.
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const QString suffix = QStringLiteral("_%1_%2").arg(dark ? "dark" : "light").arg(width);
  WithdrawFixture f(bankAndUpiMethods(), width, 1600);
  // Put in the ledger before open(), so the first read finds it and the pictures show a finished
  // withdrawal.
  f.fx.ledgerByAccount.insert(test::kLiveId, Json::array({Json{{"id", "w1"},
                                                               {"type", "WITHDRAW"},
                                                               {"amount", 150},
                                                               {"status", "COMPLETED"},
                                                               {"createdAt", "2026-12-12T16:20:00Z"},
                                                               {"metadata", Json{{"method", "UPI"}}}}}));
  QVERIFY(f.open());
  QVERIFY(test::waitUntil([&] { return !f.page->tracker()->state()->isLoading(); }));
  f.typeAmount(QStringLiteral("250"));
  test::type(f.page->upiField(), QStringLiteral("trader@okhdfcbank"));
  // Loading the saved file again gives a null image when it is missing or unreadable, which is how
  // a failed save is noticed.
  QVERIFY(!QImage(test::saveScreen(f.window.get(), "withdraw_page_upi" + suffix)).isNull());
  f.pickRail(WithdrawRail::card);
  test::type(f.page->cardNumberField(), QStringLiteral("4111 1111 1111 1111"));
  test::type(f.page->cardholderField(), QStringLiteral("A Trader"));
  QVERIFY(!QImage(test::saveScreen(f.window.get(), "withdraw_page_card" + suffix)).isNull());
  f.pickRail(WithdrawRail::crypto);
  test::type(f.page->walletField(), QStringLiteral("TQn9Y2khEsLJW1ChVWFMSMeRDow5KcbLSE"));
  QVERIFY(!QImage(test::saveScreen(f.window.get(), "withdraw_page_crypto" + suffix)).isNull());
}

void ForexWithdrawTest::upiPlaceholderIsWhole_data() {
  // The shared table supplies the window size and the dark flag that the test fetches.
  test::addDesktopScreenRows();
}

// The page as it first opens: the UPI field's text area holds a whole line, so
// its placeholder keeps its descenders; so do the other rails' fields.
void ForexWithdrawTest::upiPlaceholderIsWhole() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  WithdrawFixture f(bankAndUpiMethods(), window.width(), window.height());
  QVERIFY(f.open());
  // The layout has to be done before the fields are measured, or their heights would not be the
  // ones the trader sees.
  QCoreApplication::processEvents();
  QVERIFY(f.page->upiField()->isVisible());
  // Names the fields that are too low for a line of text, so a failure tells which ones they are.
  const QStringList clipped = test::clippedLineFields(f.page);
  QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
  const QString name = test::desktopScreenName(QStringLiteral("withdraw_page_opened"), window, dark);
  QVERIFY(!QImage(test::saveScreen(f.window.get(), name)).isNull());
  for (const WithdrawRail rail : {WithdrawRail::card, WithdrawRail::crypto}) {
    f.pickRail(rail);
    // The fields of the rail just picked have only now come on show and need their layout first.
    QCoreApplication::processEvents();
    const QStringList clippedAfter = test::clippedLineFields(f.page);
    QVERIFY2(clippedAfter.isEmpty(), qPrintable(clippedAfter.join(QStringLiteral("; "))));
  }
}

void ForexWithdrawTest::noWithdrawalsBesideDeposits_data() {
  test::addDesktopScreenRows();
}

// An account with eight deposits and no withdrawal: the withdrawals list says that
// no withdrawal was made, not that the account has no transactions.
void ForexWithdrawTest::noWithdrawalsBesideDeposits() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  WithdrawFixture f(bankAndUpiMethods(), window.width(), window.height());
  Json deposits = Json::array();
  // The day is appended to a fixed leading zero, so the dates are valid for the days 1 to 9 only.
  for (int day = 1; day <= 8; ++day) {
    deposits.push_back(Json{{"id", "d" + std::to_string(day)},
                            {"type", "DEPOSIT"},
                            {"amount", 500},
                            {"status", "COMPLETED"},
                            {"createdAt", "2026-12-0" + std::to_string(day) + "T10:00:00Z"},
                            {"metadata", Json{{"forexAccountId", "live-1"}, {"gateway", "epayme"}}}});
  }
  f.fx.ledgerByAccount.insert(test::kLiveId, deposits);
  QVERIFY(f.open());
  Mt5LiveFundingTracker* tracker = f.page->tracker();
  // Waiting for an update as well as for the end of loading makes sure that a read brought a
  // result before the empty text is judged.
  QVERIFY(test::waitUntil([&] { return tracker->state()->lastUpdate() && !tracker->state()->isLoading(); }));
  QCOMPARE(tracker->emptyText(), QStringLiteral("No withdrawal transactions recorded yet for 12345678."));
  // The list in sight, as a trader scrolls to it.
  for (QWidget* w = tracker->parentWidget(); w; w = w->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) scroll->ensureWidgetVisible(tracker, 0, 0);
  }
  QCoreApplication::processEvents();
  const QString name = test::desktopScreenName(QStringLiteral("withdraw_page_no_withdrawals"), window, dark);
  QVERIFY(!QImage(test::saveScreen(f.window.get(), name)).isNull());
}

void ForexWithdrawTest::trackerKeepsUpWithABusyBackend() {
  // A backend that pushes the account's balance every 100 ms (an open position's
  // equity moves) and answers a ledger read in 300 ms.
  WithdrawFixture f;
  const auto ledgerRow = [](const char* id, const char* account, const char* type, const char* status) {
    return Json{{"id", id},     {"forexAccountId", account}, {"type", type},
                {"amount", 40}, {"status", status},          {"createdAt", "2026-12-12T16:20:00Z"}};
  };
  const Json deposit = ledgerRow("d1", "live-1", "DEPOSIT", "COMPLETED");
  const Json withdrawal = ledgerRow("w1", "live-1", "WITHDRAW", "PENDING");
  f.fx.ledgerByAccount.insert(test::kLiveId, Json::array({deposit, withdrawal}));
  f.fx.ledgerByAccount.insert(QString(),
                              Json::array({deposit, withdrawal, ledgerRow("w9", "demo-1", "WITHDRAW", "PENDING")}));
  QElapsedTimer elapsed;
  elapsed.start();
  QList<qint64> readsAt;
  f.fx.server.setGate([&](const backend::RecordedRequest& r) -> std::optional<backend::Reply> {
    if (r.path != test::kLedgerPath) return std::nullopt;
    // The time at which each ledger read arrives is kept, so the test can tell later whether two
    // of them overlapped.
    readsAt.append(elapsed.elapsed());
    // An answer takes three times as long as the gap between two pushes. If a push started the
    // read anew, no read would ever finish and the list would stay empty.
    return f.fx.ledgerPage(r).after(300);
  });
  QVERIFY(f.open());
  Mt5LiveFundingTracker* tracker = f.page->tracker();
  // At least 2 s of pushes, up to 5 s while the rows have not shown.
  for (int i = 0; i < 50 && (i < 20 || tracker->rowWidgets().isEmpty()); ++i) {
    // The equity grows by 1 with each push, so no two pushes are alike and none can be passed over
    // as unchanged.
    f.fx.push(Json{{"type", "account_balance_update"},
                   {"accountId", "12345678"},
                   {"data", Json{{"balance", 1000}, {"equity", 1000 + i}}}});
    QTest::qWait(100);
  }
  // The page lists the account's withdrawal while the pushes go on.
  QCOMPARE(tracker->rowWidgets().size(), 1);
  QCOMPARE(tracker->rowWidgets()[0]->look().reference, QStringLiteral("w1"));
  QCOMPARE(tracker->emptyText(), QString());
  // One read at a time, each for the account itself.
  for (const backend::RecordedRequest& r : f.fx.server.requestsTo(test::kLedgerPath)) {
    // Reading the list of another account, or one without an account, would show up here.
    QCOMPARE(r.query.queryItemValue("forexAccountId"), test::kLiveId);
  }
  for (qsizetype i = 1; i < readsAt.size(); ++i) {
    // Each answer takes 300 ms, so reads that wait for the one before arrive at least about that
    // far apart. The limit of 250 leaves 50 ms for inexact timing.
    QVERIFY2(readsAt[i] - readsAt[i - 1] >= 250,
             qPrintable(QStringLiteral("reads %1 ms apart").arg(readsAt[i] - readsAt[i - 1])));
  }
  // The gate refers to the timer and the list of times, which are destroyed before the fixture, so
  // it is removed first. The pause after it is longer than the 300 ms of an answer that may still
  // be under way.
  f.fx.server.setGate({});
  f.fx.settle(400);
}

// The same card payout is answered once with success and once with a refusal; only success may
// wipe the card's details.
void ForexWithdrawTest::cardFieldsAfterTheAnswer_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<bool>("cleared");
  QTest::newRow("accepted") << 200 << true;
  QTest::newRow("refused") << 400 << false;
}

void ForexWithdrawTest::cardFieldsAfterTheAnswer() {
  QFETCH(int, status);
  QFETCH(bool, cleared);
  WithdrawFixture f;
  f.status = status;
  QVERIFY(f.open());
  // Typed under another rail to show that the clearing is limited to the card fields.
  test::type(f.page->upiField(), QStringLiteral("trader@upi"));
  f.pickRail(WithdrawRail::card);
  f.typeAmount(QStringLiteral("60"));
  test::type(f.page->cardNumberField(), QStringLiteral("4111 1111 1111 1111"));
  test::type(f.page->cardholderField(), QStringLiteral("A Trader"));
  QVERIFY(f.submitAndSettle());
  QCOMPARE(f.sent(), 1);
  const QString number = cleared ? QString() : QStringLiteral("4111 1111 1111 1111");
  QCOMPARE(f.page->cardNumberField()->text(), number);
  QCOMPARE(f.page->cardholderField()->text(), cleared ? QString() : QStringLiteral("A Trader"));
  // The model must drop the number as well, or it could be sent again from behind an empty field.
  QCOMPARE(f.model()->destination().cardNumber, number);
  // Undo cannot bring an accepted card number back.
  QCOMPARE(f.page->cardNumberField()->isUndoAvailable(), !cleared);
  QCOMPARE(f.page->upiField()->text(), QStringLiteral("trader@upi"));
}
