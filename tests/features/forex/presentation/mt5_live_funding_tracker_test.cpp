/*
 * Tests the funding tracker widget against a scripted backend: which ledger rows it shows and how,
 * when it reads the ledger again, and when it asks a gateway for a payment's status. A test fills
 * the fixture's ledger, builds a tracker on the fixture's services, then steps the harness clock
 * or pushes events and counts the requests that arrive. Counts start at the last quiet(), so a
 * test calls it before the step it measures. The fixture is declared before its trackers and so
 * outlives them, which the borrowed session and clock need.
 */
#include "features/forex/presentation/mt5_live_funding_tracker_test.h"

#include <QAbstractButton>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/theme/global_theme_extensions.h"
#include "features/forex/forex_session_harness.h"
#include "features/forex/presentation/widgets/trade/mt5_live_funding_tracker.h"
#include "features/forex/presentation/widgets/trade/section_band.h"

using namespace qv;
using test::ForexSessionHarness;

namespace {

// Built with fromRgba() so that the alpha is kept and the value compares equal to a QColor made
// from the raw colour of a chip or to the band's dot.
const QColor kTrackerAmber = QColor::fromRgba(FundingTrackerColors::kLiveAmber);
const QColor kTrackerBlue = QColor::fromRgba(FundingTrackerColors::kIdleBlue);

// Builds one ledger row as the backend would send it. The amount is passed on with the sign given,
// so a withdrawal can be written as -120 or as 40; the tracker has to cope with both.
Json fundingRow(const char* id, const char* type, const char* status, double amount, const char* createdAt,
                const Json& metadata = Json::object()) {
  Json row{{"id", id}, {"type", type}, {"amount", amount}, {"createdAt", createdAt}, {"metadata", metadata}};
  // A null pointer leaves the key out altogether, which is how settledRowsAskNothingMore() gets a
  // row without a status.
  if (status) row["status"] = status;
  return row;
}

// Works on its own copy of the metadata, so one object can be linked to several accounts without
// changing the caller's.
Json linkedTo(const char* accountId, Json metadata = Json::object()) {
  metadata["forexAccountId"] = accountId;
  return metadata;
}

// Keeps the order of the rows, so one comparison with a list checks the selection and the sorting
// together.
QStringList idsOfRows(const QList<Json>& rows) {
  QStringList ids;
  for (const Json& row : rows) ids.append(json::text(json::find(row, "id")));
  return ids;
}

// Being a set, this tells which accounts were asked about, not how often; tests check the number
// of calls separately. A request without the parameter adds an empty string, so a read not bound
// to an account makes the comparison fail.
QSet<QString> ledgerAccountsAsked(const QList<backend::RecordedRequest>& requests) {
  QSet<QString> ids;
  for (const auto& r : requests) ids.insert(r.query.queryItemValue("forexAccountId"));
  return ids;
}

// The scripted terminal with a ledger, and trackers on its services.
struct TrackerFixture {
  ForexSessionHarness fx;

  TrackerFixture() { fx.startTerminal(); }

  ForexTerminalServices services() {
    // The session belongs to the harness, so the shared pointer gets a deleter that does nothing;
    // with the default one, the last tracker to let go would delete a session the harness still
    // owns. The clock is lent as a plain pointer in the same way.
    return {std::shared_ptr<ForexSession>(fx.session.get(), [](ForexSession*) {}), fx.socket, fx.service, &fx.clock};
  }
  // Both accessors rely on the order of the scripted accounts: LIVE at index 0, DEMO at index 1.
  ForexAccount live() { return fx.s().accounts().at(0); }
  ForexAccount demo() { return fx.s().accounts().at(1); }

  // The same rows for the LIVE account and among the rows of all accounts.
  void setLiveLedger(const QList<Json>& rows) {
    // Each call replaces what both keys held, so it changes the answer to the next read and not
    // the rows already on screen. As the two keys hold equal rows, a test that must tell them
    // apart fills ledgerByAccount itself, as onlyTheAccountsOwnLedgerIsRead() does.
    Json own = Json::array();
    for (const Json& row : rows) own.push_back(row);
    fx.ledgerByAccount.insert(test::kLiveId, own);
    fx.ledgerByAccount.insert(QString(), own);
  }

  Mt5LiveFundingTrackerOptions optionsFor(const ForexAccount& account) {
    // The common starting point: both kinds of funding, at most five rows and no payment to
    // follow. Tests change their copy before building the tracker. The title is compared word for
    // word in rowsShowWithTheirChips().
    return {.account = account,
            .typeFilter = std::nullopt,
            .limit = 5,
            .title = QStringLiteral("DEPOSIT & WITHDRAWAL STATUS (REAL-TIME)")};
  }

  // A tracker whose first load has ended.
  std::unique_ptr<Mt5LiveFundingTracker> tracker(Mt5LiveFundingTrackerOptions options) {
    // Nothing here starts the load: constructing the tracker does, so it is enough to wait for the
    // end of it.
    auto made = std::make_unique<Mt5LiveFundingTracker>(services(), std::move(options));
    waitLoaded(*made);
    return made;
  }
  static bool waitLoaded(const Mt5LiveFundingTracker& t) {
    // Both conditions count. On a tracker that already has a lastUpdate() only isLoading() tells,
    // so the new load must have started before this is called. Tests of a failing first read wait
    // for other conditions, because this one asks for a time of update as well.
    return test::waitUntil([&] { return !t.state()->isLoading() && t.state()->lastUpdate().has_value(); });
  }
  // Lets detached status calls reach the backend, then forgets every request.
  void quiet() {
    // Settling has to come before clearing: a request still on its way would otherwise arrive
    // after the clearing and be counted against the next step. It does not move the harness clock,
    // so no poll falls due here.
    fx.settle(150);
    fx.server.clearRequests();
  }
  // Counts the ledger reads since the requests were last cleared, whatever account they name.
  int ledgerCalls() { return fx.server.countTo(test::kLedgerPath); }
};

// Reads the chips from the row widgets and not from the state, so a test sees what was really put
// on screen, in the order shown.
QStringList shownStatuses(const Mt5LiveFundingTracker& t) {
  QStringList out;
  for (const FundingStatusRow* row : t.rowWidgets()) out.append(row->look().chipText);
  return out;
}

// A painted page background behind the tracker, as the embedding pages show it.
class TrackerHost : public QWidget {
 public:
  TrackerHost() { setAutoFillBackground(true); }

 protected:
  // The temporary painter ends with this statement, as Qt requires before paintEvent() returns;
  // the tracker is a child and paints over the fill afterwards.
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), GlobalThemeExtensions(this).background()); }
};

}  // namespace

void Mt5LiveFundingTrackerTest::initTestCase() {
  // A failure here makes Qt Test skip the tests of this class, so no text is measured or captured
  // without the app's fonts.
  QVERIFY(AppFonts::ensureLoaded());
}

void Mt5LiveFundingTrackerTest::cleanupTestCase() {
  // The theme host is one shared instance, and the last row of screens() leaves it dark; this puts
  // the light theme back for whatever runs later in the same process.
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

// Each row is raw JSON, so a missing key and a null value can be told apart. The table fixes that
// case is ignored, that underscores turn into spaces, that PAID and SUCCESS both read COMPLETED,
// and that an unknown code keeps its own words in blue instead of being taken for pending or
// failed.
void Mt5LiveFundingTrackerTest::chips_data() {
  QTest::addColumn<QByteArray>("row");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QColor>("color");
  const QColor green = QColor::fromRgba(FundingTrackerColors::kCompletedGreen);
  const QColor red = QColor::fromRgba(FundingTrackerColors::kFailedRed);
  QTest::newRow("paid") << QByteArray(R"({"status": "PAID"})") << "COMPLETED" << green;
  QTest::newRow("success lower-case") << QByteArray(R"({"status": "success"})") << "COMPLETED" << green;
  QTest::newRow("processing") << QByteArray(R"({"status": "PROCESSING"})") << "PROCESSING" << kTrackerAmber;
  QTest::newRow("in progress") << QByteArray(R"({"status": "in_progress"})") << "IN PROGRESS" << kTrackerAmber;
  QTest::newRow("expired") << QByteArray(R"({"status": "EXPIRED"})") << "EXPIRED" << red;
  QTest::newRow("canceled") << QByteArray(R"({"status": "CANCELED"})") << "CANCELED" << red;
  QTest::newRow("on hold") << QByteArray(R"({"status": "ON_HOLD"})") << "ON HOLD" << kTrackerBlue;
  QTest::newRow("unknown code") << QByteArray(R"({"status": "AWAITING_BANK"})") << "AWAITING BANK" << kTrackerBlue;
  // A missing status and a null one have to look the same, an amber PENDING. That is a matter of
  // looks only: settledRowsAskNothingMore() shows that such a row is not followed.
  QTest::newRow("no status") << QByteArray(R"({"type": "DEPOSIT"})") << "PENDING" << kTrackerAmber;
  QTest::newRow("null status") << QByteArray(R"({"status": null})") << "PENDING" << kTrackerAmber;
}

void Mt5LiveFundingTrackerTest::chips() {
  QFETCH(QByteArray, row);
  QFETCH(QString, text);
  QFETCH(QColor, color);
  // The look is worked out from the JSON alone by a static function, so neither a widget nor the
  // scripted terminal is needed here.
  const FundingStatusRowLook look = FundingStatusRowLook::of(json::parse(row));
  QCOMPARE(look.chipText, text);
  QCOMPARE(QColor::fromRgba(look.chipColor), color);
}

// The expected texts for rows that are complete, sparse or malformed. Bad input must not lose the
// row: each field falls back by itself, for example to $0.00, "Just now" or an empty reference.
void Mt5LiveFundingTrackerTest::rowTexts_data() {
  QTest::addColumn<QByteArray>("row");
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("method");
  QTest::addColumn<QString>("amount");
  QTest::addColumn<QString>("time");
  QTest::addColumn<QString>("reference");
  // The sign comes from the kind of row and not from the number: -25 on a withdrawal gives
  // "-$25.00", with no second minus. With no other reference in the row, its id "w1" is shown.
  QTest::newRow("withdrawal of -25") << QByteArray(R"({"type": "WITHDRAWAL", "amount": -25, "id": "w1",
      "createdAt": "2026-12-15T09:41:12Z", "metadata": {"method": "bank transfer"}})")
                                     << "WITHDRAWAL"
                                     << "BANK TRANSFER"
                                     << "-$25.00"
                                     << "2026.12.15 09:41:12"
                                     << "w1";
  // "abc" counts as 0 and still gets the plus sign of a deposit. Without metadata the method falls
  // back to GATEWAY, the counterpart of PAYOUT for withdrawals.
  QTest::newRow("amount not a number") << QByteArray(R"({"type": "DEPOSIT", "amount": "abc"})") << "DEPOSIT"
                                       << "GATEWAY"
                                       << "+$0.00"
                                       << "Just now"
                                       << "";
  // Covers the other spellings a row may use: the amount as padded text, created_at with an
  // underscore, and metadata as a string that itself holds JSON. " 1250.5 " is trimmed, grouped by
  // thousands with a space and given two decimals: "+$1 250.50".
  QTest::newRow("amount as text, grouped") << QByteArray(R"({"type": "FOREX_DEPOSIT", "amount": " 1250.5 ",
      "created_at": "2026-12-14T22:05:00Z", "metadata": "{\"gateway\": \"epayme\"}"})")
                                           << "DEPOSIT"
                                           << "EPAYME"
                                           << "+$1 250.50"
                                           << "2026.12.14 22:05:00"
                                           << "";
  QTest::newRow("payout default, bad date") << QByteArray(R"({"type": "WITHDRAW", "amount": 10,
      "createdAt": "yesterday", "metadata": {"paymentMethod": "upi"}})")
                                            << "WITHDRAWAL"
                                            << "UPI"
                                            << "-$10.00"
                                            << "Just now"
                                            << "";
  // The reference has 20 characters. The first 14, "EPM-0123456789", are kept and an ellipsis
  // follows.
  QTest::newRow("reference of 20") << QByteArray(R"({"type": "DEPOSIT", "referenceId": "EPM-0123456789ABCDEF"})")
                                   << "DEPOSIT"
                                   << "GATEWAY"
                                   << "+$0.00"
                                   << "Just now"
                                   << "EPM-0123456789\u2026";
  // Trimming comes before measuring: with its two spaces the text has 16 characters and would be
  // cut, without them it has 14 and stays whole.
  QTest::newRow("reference of exactly 14")
      << QByteArray(R"({"type": "DEPOSIT", "referenceId": " EPM-0123456789 "})") << "DEPOSIT"
      << "GATEWAY"
      << "+$0.00"
      << "Just now"
      << "EPM-0123456789";
  // A reference in the metadata wins over the row's id, so "CB-77" is shown and not "row-9".
  QTest::newRow("reference from metadata") << QByteArray(R"({"type": "WITHDRAWAL", "id": "row-9",
      "metadata": {"reference": "CB-77"}})")
                                           << "WITHDRAWAL"
                                           << "PAYOUT"
                                           << "-$0.00"
                                           << "Just now"
                                           << "CB-77";
}

void Mt5LiveFundingTrackerTest::rowTexts() {
  QFETCH(QByteArray, row);
  const FundingStatusRowLook look = FundingStatusRowLook::of(json::parse(row));
  QTEST(look.kind, "kind");
  QTEST(look.method, "method");
  QTEST(look.amount, "amount");
  QTEST(look.time, "time");
  QTEST(look.reference, "reference");
  // The expected stripe is chosen by the look's own isDeposit, so this checks that the two agree;
  // the "kind" column above is what pins down which kind the row is.
  QCOMPARE(QColor::fromRgba(look.stripe), QColor::fromRgba(look.isDeposit ? FundingTrackerColors::kIdleBlue
                                                                          : FundingTrackerColors::kWithdrawalOrange));
}

void Mt5LiveFundingTrackerTest::rowsShowWithTheirChips() {
  TrackerFixture f;
  // The rows go in oldest first, so the order checked below cannot come from simply keeping the
  // order of the ledger.
  f.setLiveLedger({fundingRow("d1", "DEPOSIT", "COMPLETED", 500, "2026-12-15T09:00:00Z", linkedTo("live-1")),
                   fundingRow("w1", "WITHDRAWAL", "REJECTED", -120, "2026-12-15T10:00:00Z", linkedTo("live-1")),
                   fundingRow("d2", "DEPOSIT", "PENDING", 250, "2026-12-15T11:00:00Z", linkedTo("live-1"))});
  auto t = f.tracker(f.optionsFor(f.live()));
  // Newest first.
  QCOMPARE(idsOfRows(t->state()->rows()), QStringList({"d2", "w1", "d1"}));
  QCOMPARE(shownStatuses(*t), QStringList({"PENDING", "REJECTED", "COMPLETED"}));
  QCOMPARE(t->rowWidgets()[1]->look().amount, QStringLiteral("-$120.00"));
  QCOMPARE(t->emptyText(), QString());
  // A pending row makes the tracker live.
  QCOMPARE(*t->band()->dot(), kTrackerAmber);
  QCOMPARE(t->controlText(), Mt5LiveFundingTracker::kLiveLabel);
  QCOMPARE(t->band()->label(), QStringLiteral("DEPOSIT & WITHDRAWAL STATUS (REAL-TIME)"));

  // A tap on a row loads again, showing the spinner until it ends.
  f.quiet();
  // The spinner is checked straight after the click, before anything waits: the load starts within
  // the click itself, and its answer cannot have been handled yet. While the spinner is up, it
  // takes the place of the control, so control() is null.
  QTest::mouseClick(t->rowWidgets()[0], Qt::LeftButton);
  QVERIFY(t->isSpinnerShown());
  QCOMPARE(t->control(), nullptr);
  QVERIFY(f.waitLoaded(*t));
  QCOMPARE(f.ledgerCalls(), 1);
  QVERIFY(!t->isSpinnerShown());
  // Ending on quiet() gives calls that nobody awaits the time to reach the backend while the
  // fixture still exists.
  f.quiet();
}

// A payment being followed has to keep the poll going even when no row is pending. Each tick must
// cause one ledger read and one status call, both without the spinner.
void Mt5LiveFundingTrackerTest::trackedReferencePollsEvery4s() {
  TrackerFixture f;
  f.setLiveLedger({fundingRow("d1", "DEPOSIT", "COMPLETED", 100, "2026-12-15T09:00:00Z", linkedTo("live-1"))});
  Mt5LiveFundingTrackerOptions options = f.optionsFor(f.live());
  options.typeFilter = QStringLiteral("DEPOSIT");
  options.trackedReference = QStringLiteral("EPM-77");
  options.trackedGateway = QStringLiteral("epayme");
  auto t = f.tracker(options);
  // The first status call goes out with the first load and not with the first tick. Waiting for it
  // here keeps it out of the counts in the loop.
  QVERIFY(f.fx.waitForRequests(test::kEpaymeStatusPath, 1));
  // Every row is COMPLETED, yet the followed payment keeps the tracker live.
  QCOMPARE(shownStatuses(*t), QStringList({"COMPLETED"}));
  QVERIFY(t->state()->hasPendingOrActiveGateway());
  QCOMPARE(*t->band()->dot(), kTrackerAmber);
  QCOMPARE(t->controlText(), Mt5LiveFundingTracker::kLiveLabel);

  for (int tick = 0; tick < 3; ++tick) {
    f.quiet();
    // The clock moves by exactly one poll interval, so one poll falls due each time round.
    f.fx.clock.advance(Mt5LiveFundingTrackerState::kPollMs);
    QVERIFY(f.fx.waitForRequests(test::kLedgerPath, 1));
    QVERIFY(f.fx.waitForRequests(test::kEpaymeStatusPath, 1));
    // The waits above return at the first request. This pause lets a surplus second one arrive
    // too, so that the exact counts below mean something.
    f.fx.settle(150);
    const auto statuses = f.fx.server.requestsTo(test::kEpaymeStatusPath);
    QCOMPARE(statuses.size(), 1);
    QCOMPARE(statuses[0].query.queryItemValue("reference"), QStringLiteral("EPM-77"));
    const auto ledger = f.fx.server.requestsTo(test::kLedgerPath);
    QCOMPARE(ledger.size(), 1);
    QCOMPARE(ledgerAccountsAsked(ledger), QSet<QString>({test::kLiveId}));
    for (const auto& r : ledger) {
      // The read asks for 50 rows although the tracker shows five: COMPLETED rows are counted over
      // what was read and not just over what is shown, as completedRowRefreshesTheAccounts()
      // checks.
      QCOMPARE(r.query.queryItemValue("perPage"), QStringLiteral("50"));
      QCOMPARE(r.query.queryItemValue("page"), QStringLiteral("1"));
      QCOMPARE(r.query.queryItemValue("sortField"), QStringLiteral("createdAt"));
      QCOMPARE(r.query.queryItemValue("sortOrder"), QStringLiteral("DESC"));
    }
    QVERIFY(!t->isSpinnerShown());  // the poll is silent
  }
  // A tick in between polls does nothing.
  f.quiet();
  // One millisecond short of the interval since the last tick, so the poll is not due yet.
  f.fx.clock.advance(Mt5LiveFundingTrackerState::kPollMs - 1);
  f.fx.settle(150);
  QCOMPARE(f.ledgerCalls(), 0);
}

void Mt5LiveFundingTrackerTest::settledRowsAskNothingMore() {
  TrackerFixture f;
  // A row without a status shows an amber PENDING chip but is not followed.
  f.setLiveLedger({fundingRow("d1", "DEPOSIT", "COMPLETED", 100, "2026-12-15T09:00:00Z", linkedTo("live-1")),
                   fundingRow("w1", "WITHDRAWAL", nullptr, 40, "2026-12-15T08:00:00Z", linkedTo("live-1"))});
  auto t = f.tracker(f.optionsFor(f.live()));
  QCOMPARE(shownStatuses(*t), QStringList({"COMPLETED", "PENDING"}));
  QCOMPARE(QColor::fromRgba(t->rowWidgets()[1]->look().chipColor), kTrackerAmber);
  // The row's chip is amber, but the dot on the band is blue: the chip falls back to PENDING for a
  // missing status, while the decision to poll does not.
  QVERIFY(!t->state()->hasPendingOrActiveGateway());
  QCOMPARE(*t->band()->dot(), kTrackerBlue);
  QCOMPARE(t->controlText(), Mt5LiveFundingTracker::kCheckLabel);
  f.quiet();
  // Three whole intervals pass, enough for three polls if a timer were still running; the pause
  // that follows gives their requests time to arrive before zero is checked.
  for (int tick = 0; tick < 3; ++tick) f.fx.clock.advance(Mt5LiveFundingTrackerState::kPollMs);
  f.fx.settle(200);
  QCOMPARE(f.ledgerCalls(), 0);
  // Counts cannot be negative, so a sum of zero shows that neither gateway was asked.
  QCOMPARE(f.fx.server.countTo(test::kEpaymeStatusPath) + f.fx.server.countTo(test::kCoinsbuyStatusPath), 0);

  // "CHECK STATUS" loads once.
  QTest::mouseClick(t->control(), Qt::LeftButton);
  QVERIFY(f.waitLoaded(*t));
  QCOMPARE(f.ledgerCalls(), 1);
  f.quiet();
}

void Mt5LiveFundingTrackerTest::balancePushesOfThisAccountOnly() {
  TrackerFixture f;
  f.setLiveLedger({fundingRow("d1", "DEPOSIT", "COMPLETED", 100, "2026-12-15T09:00:00Z", linkedTo("live-1"))});
  auto t = f.tracker(f.optionsFor(f.live()));
  f.quiet();

  // Another account's balance: nothing.
  QVERIFY(f.fx.pushBalance(test::kDemoLogin, 100100, 100100));
  f.fx.settle(200);
  QCOMPARE(f.ledgerCalls(), 0);

  // This account's, by its login and by its record id: a silent load each, the
  // second at the end of the first one's second.
  QVERIFY(f.fx.pushBalance(test::kLiveLogin, 10350, 10350));
  QVERIFY(f.fx.waitForRequests(test::kLedgerPath, 1));
  QVERIFY(!t->isSpinnerShown());
  // Comes within the gap opened by the push before it, so it is held back and the count stays at
  // 1. Advancing by the gap lets it through, and the total becomes 2 because the requests were not
  // cleared in between.
  QVERIFY(f.fx.pushBalance(test::kLiveId, 10360, 10360));
  f.fx.settle(200);
  QCOMPARE(f.ledgerCalls(), 1);
  f.fx.clock.advance(Mt5LiveFundingTrackerState::kPushedLoadGapMs);
  QVERIFY(f.fx.waitForRequests(test::kLedgerPath, 2));
  f.quiet();
  // Lets the gap of that second load run out too; otherwise the order event below would be held
  // back instead of being read at once.
  f.fx.clock.advance(Mt5LiveFundingTrackerState::kPushedLoadGapMs);

  // Every order event: a silent load.
  QVERIFY(f.fx.pushEvent(Json{{"type", "order_update"}, {"data", Json{{"id", "9c02"}, {"status", "FILLED"}}}}));
  QVERIFY(f.fx.waitForRequests(test::kLedgerPath, 1));
  QVERIFY(!t->isSpinnerShown());
  f.quiet();
}

// The first column names the part of the pushed data that moves, and frame() in the test turns
// that name into a message. Values that move with the prices must cause no reads, or an open
// position would have the ledger read all the time.
void Mt5LiveFundingTrackerTest::pushesReadAtMostOnceASecond_data() {
  QTest::addColumn<QString>("moving");
  QTest::addColumn<bool>("read");  // whether such a push may change the ledger
  QTest::newRow("equity, with the prices") << "equity" << false;
  QTest::newRow("balance") << "balance" << true;
  QTest::newRow("credit") << "credit" << true;
  QTest::newRow("pushed positions, with the prices") << "positions" << false;
  QTest::newRow("order events") << "orders" << true;
}

void Mt5LiveFundingTrackerTest::pushesReadAtMostOnceASecond() {
  QFETCH(QString, moving);
  QFETCH(bool, read);
  TrackerFixture f;
  // A pending deposit keeps the 4 s poll going.
  f.setLiveLedger({fundingRow("d1", "DEPOSIT", "PENDING", 100, "2026-12-15T09:00:00Z", linkedTo("live-1"))});
  // Gives the session a known balance before the tracker exists. In the equity row the later
  // frames repeat 10250, so nothing but the equity differs from this starting point.
  QVERIFY(f.fx.pushBalance(test::kLiveLogin, 10250, 10250));
  auto t = f.tracker(f.optionsFor(f.live()));
  f.quiet();
  // Makes the message number i. Positions change their profit, orders switch between PENDING and
  // OPEN, and the other three share a balance frame in which equity always moves by 0.5 a step.
  // Balance and credit move only in their own rows: for i = 10 the balance row sends a balance of
  // 10260 and an equity of 10255, the equity row 10250 and 10255.
  const auto frame = [&](int i) {
    if (moving == u"positions") {
      Json held = test::terminalPositions()[0];
      held["profit"] = 16.2 + i;
      return Json{{"type", "position_update"}, {"data", Json::array({held})}};
    }
    if (moving == u"orders") {
      return Json{{"type", "order_update"}, {"data", Json{{"id", "9c02"}, {"status", i % 2 ? "OPEN" : "PENDING"}}}};
    }
    return ForexSessionHarness::balanceFrame(test::kLiveLogin, moving == u"balance" ? 10250 + i : 10250,
                                             10250 + i * 0.5, 0,
                                             moving == u"credit" ? std::optional<double>(i) : std::nullopt);
  };
  // 20 pushes a second for 30 s.
  constexpr qint64 kEveryMs = 50;
  constexpr qint64 kForMs = 30'000;
  QVERIFY(f.fx.pushEvery(kEveryMs, kForMs, frame));
  // Reads still under way would be missing from the count, so it is taken only once the client has
  // none open.
  QVERIFY(test::waitUntil([&] { return f.fx.client->requestsInFlight() == 0; }));
  f.fx.settle(100);
  // Integer division drops the unfinished interval. With a poll every 4 s and a gap of 1 s, 30 s
  // give 7 polls and 30 pushed loads, against 600 pushes sent.
  const int polls = kForMs / Mt5LiveFundingTrackerState::kPollMs;
  const int pushed = read ? kForMs / Mt5LiveFundingTrackerState::kPushedLoadGapMs : 0;
  const int reads = f.ledgerCalls();
  // The upper limit shows that pushes are bundled: at most 7 + 30 + 1 = 38 reads, or 8 when the
  // pushes should cause none. The one extra allows for a read at the edge of the period.
  QVERIFY2(reads <= polls + pushed + 1, qPrintable(QStringLiteral("%1 ledger reads").arg(reads)));
  // The lower limit shows that pushes are not simply ignored: at least 7 + 15 = 22 reads where
  // they count, more than the polls alone could give.
  QVERIFY(reads >= polls + pushed / 2);

  // The last push of a burst is read at the end of its second, never dropped.
  f.setLiveLedger({fundingRow("d1", "DEPOSIT", "COMPLETED", 100, "2026-12-15T09:00:00Z", linkedTo("live-1"))});
  f.quiet();
  // An interval as long as the whole period sends a single frame. Its index is 600, one past the
  // last of the burst, so its values differ from those already known and it counts as a change.
  QVERIFY(f.fx.pushEvery(kEveryMs, kEveryMs, [&](int) { return frame(int(kForMs / kEveryMs)); }));
  f.fx.clock.advance(Mt5LiveFundingTrackerState::kPushedLoadGapMs);
  if (read) {
    QVERIFY(test::waitUntil([&] { return shownStatuses(*t) == QStringList({"COMPLETED"}); }));
    QCOMPARE(f.ledgerCalls(), 1);
  } else {
    // Here the changed ledger must stay unseen. The seventh poll came at 28 s and the next is due
    // at 32 s, while the clock stands at about 31 s, so no poll can bring the new row in and hide
    // the difference.
    f.fx.settle(200);
    QCOMPARE(f.ledgerCalls(), 0);
    QCOMPARE(shownStatuses(*t), QStringList({"PENDING"}));
  }
  f.quiet();
}

void Mt5LiveFundingTrackerTest::typeFilter_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QStringList>("ids");
  // An empty filter means that the option is left unset. Even then the transfer and the bonus are
  // left out, as the tracker shows only deposits and withdrawals.
  QTest::newRow("none") << QString() << QStringList({"w1", "d2", "d1"});
  QTest::newRow("deposits") << QStringLiteral("DEPOSIT") << QStringList({"d2", "d1"});
  QTest::newRow("withdrawals") << QStringLiteral("WITHDRAW") << QStringList({"w1"});
}

void Mt5LiveFundingTrackerTest::typeFilter() {
  QFETCH(QString, filter);
  TrackerFixture f;
  // The types are spelled differently from the filters: "DEPOSIT" must also find FOREX_DEPOSIT,
  // and "WITHDRAW" must find WITHDRAWAL.
  f.setLiveLedger({fundingRow("d1", "DEPOSIT", "COMPLETED", 100, "2026-12-15T08:00:00Z"),
                   fundingRow("d2", "FOREX_DEPOSIT", "COMPLETED", 200, "2026-12-15T09:00:00Z"),
                   fundingRow("t1", "TRANSFER", "COMPLETED", 300, "2026-12-15T10:00:00Z"),
                   fundingRow("w1", "WITHDRAWAL", "COMPLETED", 50, "2026-12-15T11:00:00Z"),
                   fundingRow("b1", "BONUS", "COMPLETED", 10, "2026-12-15T12:00:00Z")});
  Mt5LiveFundingTrackerOptions options = f.optionsFor(f.live());
  if (!filter.isEmpty()) options.typeFilter = filter;
  auto t = f.tracker(options);
  QTEST(idsOfRows(t->state()->rows()), "ids");
  for (const FundingStatusRow* row : t->rowWidgets()) {
    // Ties the kind to the sign on screen: a deposit begins with a plus and a withdrawal does not.
    QCOMPARE(row->look().isDeposit, row->look().amount.startsWith(u'+'));
  }
  f.quiet();
}

void Mt5LiveFundingTrackerTest::onlyTheAccountsOwnLedgerIsRead() {
  TrackerFixture f;
  // Among every account's rows: one without a link, one naming the login in its
  // description, and the DEMO account's own.
  Json all = Json::array();
  all.push_back(fundingRow("u1", "DEPOSIT", "COMPLETED", 10, "2026-12-15T11:00:00Z"));
  all.push_back(fundingRow("x1", "DEPOSIT", "COMPLETED", 20, "2026-12-15T10:00:00Z", linkedTo("acct-other")));
  // back() is still x1 at this point, so the description has to be set before x2 is added.
  // 12345678 is the LIVE account's login; naming it in a text must not make the row one of its
  // own.
  all.back()["description"] = "Deposit to MT5 12345678";
  all.push_back(fundingRow("x2", "DEPOSIT", "COMPLETED", 30, "2026-12-15T09:00:00Z", linkedTo("demo-1")));
  f.fx.ledgerByAccount.insert(QString(), all);
  f.fx.ledgerByAccount.insert(test::kLiveId,
                              Json::array({fundingRow("d1", "DEPOSIT", "COMPLETED", 40, "2026-12-15T08:00:00Z")}));
  // back() is now x2, so DEMO's own ledger holds just that row.
  f.fx.ledgerByAccount.insert(test::kDemoId, Json::array({all.back()}));
  // Clears what starting the terminal asked for, so the total of two reads below belongs to the
  // two trackers alone.
  f.quiet();
  {
    // The inner scope destroys the LIVE tracker before the DEMO one is made, so it cannot add
    // reads to the total.
    auto live = f.tracker(f.optionsFor(f.live()));
    QCOMPARE(idsOfRows(live->state()->rows()), QStringList({"d1"}));
  }
  auto demo = f.tracker(f.optionsFor(f.demo()));
  QCOMPARE(idsOfRows(demo->state()->rows()), QStringList({"x2"}));
  // One read per account, never one for every account.
  QCOMPARE(ledgerAccountsAsked(f.fx.server.requestsTo(test::kLedgerPath)),
           QSet<QString>({test::kLiveId, test::kDemoId}));
  QCOMPARE(f.ledgerCalls(), 2);
  f.quiet();
}

// A read that failed is no empty ledger: the tracker says it failed, with Try
// Again, and says "No ... recorded yet" only after a read that answered.
void Mt5LiveFundingTrackerTest::failedLedgerSaysItFailed() {
  TrackerFixture f;
  f.setLiveLedger({fundingRow("d1", "DEPOSIT", "COMPLETED", 100, "2026-12-15T09:00:00Z")});
  // The queued reply answers one read only and goes before the filled ledger. The first load
  // therefore fails, and Try Again finds d1.
  f.fx.server.enqueue("GET", test::kLedgerPath, backend::Reply::json(Json{{"message", "Server down"}}, 500));
  TrackerHost host;
  auto* column = new QVBoxLayout(&host);
  // Built by hand and not through tracker(), which would be waiting for a successful load. The
  // layout makes the tracker a child of the host, so the host deletes it. The host has to be shown
  // because isVisible() is true only when the parents are visible as well.
  auto* t = new Mt5LiveFundingTracker(f.services(), f.optionsFor(f.live()));
  column->addWidget(t);
  host.resize(700, 300);
  host.show();
  // While the first load runs.
  QCOMPARE(t->emptyText(), Mt5LiveFundingTracker::kCheckingText);
  QCOMPARE(t->stampText(), QString());
  QVERIFY(t->isSpinnerShown());
  QCOMPARE(t->controlText(), QString());
  QVERIFY(test::waitUntil([&] { return !t->state()->isLoading(); }));
  QCOMPARE(t->emptyText(), QString());
  QCOMPARE(t->readErrorText(), QStringLiteral("Could not load deposit or withdrawal transactions: Server down"));
  QVERIFY(t->retryButton()->isVisible());
  // A failed read sets no time of update, so the stamp stays empty instead of suggesting fresh
  // data.
  QCOMPARE(t->stampText(), QString());
  QCOMPARE(t->controlText(), Mt5LiveFundingTracker::kCheckLabel);

  // Try Again reads the ledger again.
  QTest::mouseClick(t->retryButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return idsOfRows(t->state()->rows()) == QStringList({"d1"}); }));
  // The rows can appear before the load counts as ended, so the end is awaited separately before
  // the texts are checked.
  QVERIFY(test::waitUntil([&] { return !t->state()->isLoading(); }));
  QCOMPARE(t->emptyText(), QString());
  QCOMPARE(t->readErrorText(), QString());
  QVERIFY(!t->retryButton()->isVisible());

  // A later read fails: the rows it had stay, and it says the read failed.
  f.fx.server.enqueue("GET", test::kLedgerPath, backend::Reply::json(Json::object(), 401));
  test::await(t->state()->refresh());
  QCOMPARE(idsOfRows(t->state()->rows()), QStringList({"d1"}));
  QCOMPARE(t->readErrorText(),
           QStringLiteral("Could not load deposit or withdrawal transactions: Unauthorized access"));
  f.quiet();
}

// Each row pairs a filter with a ledger that holds only other types, so nothing is left to show
// and the empty text appears. The number in it is the login and not the record id.
void Mt5LiveFundingTrackerTest::emptyTextNamesTheShownType_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QString>("ledgerType");
  QTest::addColumn<QString>("text");
  QTest::newRow("withdrawals of an account with deposits")
      << QStringLiteral("WITHDRAW") << QStringLiteral("DEPOSIT")
      << QStringLiteral("No withdrawal transactions recorded yet for 12345678.");
  QTest::newRow("deposits of an account with withdrawals")
      << QStringLiteral("DEPOSIT") << QStringLiteral("WITHDRAW")
      << QStringLiteral("No deposit transactions recorded yet for 12345678.");
  QTest::newRow("both kinds, only a bonus") << QString() << QStringLiteral("BONUS")
                                            << QStringLiteral(
                                                   "No deposit or withdrawal transactions recorded yet for "
                                                   "12345678.");
}

// A tracker of one kind says that this kind is missing, not that the account has
// no funding at all.
void Mt5LiveFundingTrackerTest::emptyTextNamesTheShownType() {
  QFETCH(QString, filter);
  QFETCH(QString, ledgerType);
  TrackerFixture f;
  QList<Json> rows;
  // Eight rows of another type are more than the limit of five, so the ledger is clearly not
  // empty; only the choice of kind leaves the tracker without rows.
  for (int i = 0; i < 8; ++i) {
    const std::string id = "r" + std::to_string(i);
    // The id and the converted type are short-lived buffers. That is enough because the Json built
    // from them holds its own copies.
    rows.append(fundingRow(id.c_str(), qPrintable(ledgerType), "COMPLETED", 100 + i, "2026-12-15T09:00:00Z"));
  }
  f.setLiveLedger(rows);
  Mt5LiveFundingTrackerOptions options = f.optionsFor(f.live());
  if (!filter.isEmpty()) options.typeFilter = filter;
  auto t = f.tracker(options);
  QVERIFY(t->state()->rows().isEmpty());
  QTEST(t->emptyText(), "text");
  f.quiet();
}

void Mt5LiveFundingTrackerTest::completedRowRefreshesTheAccounts() {
  TrackerFixture f;
  // Starting the terminal has already read the accounts, so later counts are relative to this one.
  // For the same reason quiet() is called only at the end: it would clear the requests that
  // "before" is counted from.
  const int before = f.fx.server.countTo(test::kAccountsPath);
  f.setLiveLedger({fundingRow("d1", "DEPOSIT", "PENDING", 100, "2026-12-15T09:00:00Z")});
  auto t = f.tracker(f.optionsFor(f.live()));
  f.fx.settle(200);
  QCOMPARE(f.fx.server.countTo(test::kAccountsPath), before);

  // The payment completes: one accounts refresh, not another while the count stays.
  f.setLiveLedger({fundingRow("d1", "DEPOSIT", "COMPLETED", 100, "2026-12-15T09:00:00Z")});
  test::await(t->state()->refresh());
  QVERIFY(test::waitUntil([&] { return f.fx.server.countTo(test::kAccountsPath) == before + 1; }));
  // The second read finds the same single COMPLETED row, so the count has not changed and the
  // accounts are left alone.
  test::await(t->state()->refresh());
  f.fx.settle(200);
  QCOMPARE(f.fx.server.countTo(test::kAccountsPath), before + 1);

  // A new tracker has shown nothing yet: its first COMPLETED row refreshes them.
  auto second = f.tracker(f.optionsFor(f.live()));
  QVERIFY(test::waitUntil([&] { return f.fx.server.countTo(test::kAccountsPath) == before + 2; }));
  // Removed so that only the first tracker reacts to the larger ledger below and the next count
  // can be exact.
  second.reset();

  // More COMPLETED rows than the five shown: counted over the whole ledger both
  // times, a pending payment on top asks for the accounts once, not on every load.
  QList<Json> rows{fundingRow("p1", "DEPOSIT", "PENDING", 250, "2026-12-15T11:00:00Z")};
  for (const char* id : {"c1", "c2", "c3", "c4", "c5", "c6"}) {
    rows.append(fundingRow(id, "DEPOSIT", "COMPLETED", 100, "2026-12-15T08:00:00Z"));
  }
  f.setLiveLedger(rows);
  test::await(t->state()->refresh());
  QVERIFY(test::waitUntil([&] { return f.fx.server.countTo(test::kAccountsPath) == before + 3; }));
  for (int i = 0; i < 3; ++i) test::await(t->state()->refresh());
  f.fx.settle(200);
  QCOMPARE(f.fx.server.countTo(test::kAccountsPath), before + 3);
  f.quiet();
}

// Follows which rows lead to a status call, and how often. The gateway name is compared trimmed
// and without regard to case, so " ePayMe " counts; stripe leads to no call, and r4 is left out
// because it is the fourth pending row.
void Mt5LiveFundingTrackerTest::statusPingsOnlyForPendingGatewayRows() {
  TrackerFixture f;
  f.setLiveLedger({
      fundingRow("r1", "DEPOSIT", "PENDING", 100, "2026-12-15T11:00:00Z", Json{{"gateway", " ePayMe "}}),
      fundingRow("r2", "DEPOSIT", "processing", 100, "2026-12-15T10:00:00Z",
                 Json{{"gateway", "coinsbuy"}, {"merchantOrderId", "CB-2"}}),
      fundingRow("r3", "DEPOSIT", "PENDING", 100, "2026-12-15T09:00:00Z", Json{{"gateway", "stripe"}}),
      fundingRow("r4", "DEPOSIT", "PENDING", 100, "2026-12-15T08:00:00Z", Json{{"gateway", "epayme"}}),
  });
  // "referenceId" comes first.
  Json own = f.fx.ledgerByAccount.value(test::kLiveId);
  own[0]["referenceId"] = "EP-1";
  own[2]["referenceId"] = "ST-3";
  own[3]["referenceId"] = "EP-4";
  f.fx.ledgerByAccount.insert(test::kLiveId, own);
  f.fx.ledgerByAccount.insert(QString(), own);
  // The pending gateway rows among the first three are asked about as soon as they show ...
  auto t = f.tracker(f.optionsFor(f.live()));
  f.fx.settle(150);
  // True only for exactly one call with this very reference, so a match on EP-1 also shows that
  // EP-4 was not asked about.
  const auto askedOnce = [&](const QString& path, const QString& reference) {
    const auto asked = f.fx.server.requestsTo(path);
    return asked.size() == 1 && asked[0].query.queryItemValue("reference") == reference;
  };
  QVERIFY(askedOnce(test::kEpaymeStatusPath, "EP-1"));
  QVERIFY(askedOnce(test::kCoinsbuyStatusPath, "CB-2"));
  f.quiet();
  // ... then once every 4 s while they stay pending, however often the tracker loads.
  test::await(t->state()->refresh());
  test::await(t->state()->refresh());
  f.fx.settle(150);
  QCOMPARE(f.fx.server.countTo(test::kEpaymeStatusPath) + f.fx.server.countTo(test::kCoinsbuyStatusPath), 0);
  f.fx.clock.advance(Mt5LiveFundingTrackerState::kPollMs);
  f.fx.settle(150);
  QVERIFY(askedOnce(test::kEpaymeStatusPath, "EP-1"));
  QVERIFY(askedOnce(test::kCoinsbuyStatusPath, "CB-2"));
  f.quiet();

  // IN_PROGRESS and settled rows are not asked about; the metadata's reference is.
  // Rows no longer pending are not asked about again.
  f.setLiveLedger({
      fundingRow("r5", "DEPOSIT", "IN_PROGRESS", 100, "2026-12-15T11:00:00Z", Json{{"gateway", "epayme"}}),
      fundingRow("r6", "DEPOSIT", "COMPLETED", 100, "2026-12-15T10:00:00Z", Json{{"gateway", "epayme"}}),
      fundingRow("r7", "DEPOSIT", "PENDING", 100, "2026-12-15T09:00:00Z",
                 Json{{"gateway", "epayme"}, {"reference", "EP-7"}, {"merchantOrderId", "M-7"}}),
  });
  // EP-7 is new to the tracker, so it is asked about with this load and not only at the next poll.
  // "reference" wins over "merchantOrderId", so M-7 is not sent.
  test::await(t->state()->refresh());
  f.fx.settle(150);
  QVERIFY(askedOnce(test::kEpaymeStatusPath, "EP-7"));
  f.quiet();
  f.fx.clock.advance(Mt5LiveFundingTrackerState::kPollMs);
  f.fx.settle(150);
  QVERIFY(askedOnce(test::kEpaymeStatusPath, "EP-7"));
  QCOMPARE(f.fx.server.countTo(test::kCoinsbuyStatusPath), 0);
  f.quiet();
}

// Loads must not overlap, or a slow old answer could overwrite a newer one. The test holds back
// the first answer, asks for a second load meanwhile and follows the order in which the two take
// effect.
void Mt5LiveFundingTrackerTest::loadDuringAReadReadsOnceMoreAfterIt() {
  TrackerFixture f;
  auto t = f.tracker(f.optionsFor(f.live()));
  QVERIFY(t->state()->rows().isEmpty());
  f.quiet();
  const int accountsBefore = f.fx.server.countTo(test::kAccountsPath);

  // The first read's answer (the payment still PENDING) is slow.
  const Json pending = fundingRow("d1", "DEPOSIT", "PENDING", 100, "2026-12-15T09:00:00Z");
  f.fx.server.enqueue("GET", test::kLedgerPath,
                      backend::Reply::json(Json{{"data", Json::array({pending})}}).after(600));
  // The coroutine runs at once up to its first wait, so the read is sent without being awaited.
  // The task is kept in a variable so that the test can wait for its end later.
  QCoro::Task<void> older = t->state()->refresh();
  // The slow reply must be taken by this first read before the ledger changes; otherwise the
  // second load could be the one to get it.
  QVERIFY(f.fx.waitForRequests(test::kLedgerPath, 1));

  // A newer load does not read beside it: it waits for that answer, then reads once more.
  f.setLiveLedger({fundingRow("d1", "DEPOSIT", "COMPLETED", 100, "2026-12-15T09:00:00Z")});
  QCoro::Task<void> newer = t->state()->refresh();
  // 200 is well below the 600 the answer is held back, so the first read is still open and a
  // second one sent beside it would show in the count.
  f.fx.settle(200);
  QCOMPARE(f.ledgerCalls(), 1);
  test::await(std::move(older));
  // The old answer is still shown when it comes, and the second read then replaces it.
  QCOMPARE(shownStatuses(*t), QStringList({"PENDING"}));
  QVERIFY(t->isSpinnerShown());  // the newer load still runs
  test::await(std::move(newer));
  QCOMPARE(shownStatuses(*t), QStringList({"COMPLETED"}));
  QCOMPARE(f.ledgerCalls(), 2);
  QVERIFY(!t->state()->isLoading());
  QVERIFY(!t->isSpinnerShown());
  QVERIFY(test::waitUntil([&] { return f.fx.server.countTo(test::kAccountsPath) == accountsBefore + 1; }));
  // Only the second answer holds a COMPLETED row. The pause gives a surplus accounts request the
  // time to show before the exact count.
  f.fx.settle(200);
  QCOMPARE(f.fx.server.countTo(test::kAccountsPath), accountsBefore + 1);
  f.quiet();
}

void Mt5LiveFundingTrackerTest::inputChanges() {
  TrackerFixture f;
  f.setLiveLedger({fundingRow("d1", "DEPOSIT", "COMPLETED", 100, "2026-12-15T09:00:00Z")});
  Mt5LiveFundingTrackerOptions options = f.optionsFor(f.live());
  auto t = f.tracker(options);
  f.quiet();

  // A new title or limit shows at once and waits for the next load.
  options.title = QStringLiteral("RECENT WITHDRAWALS (REAL-TIME STATUS)");
  options.limit = 1;
  // The same options object is changed and passed again through the whole test, so each step
  // differs from the one before only in the fields set just above it.
  t->setOptions(options);
  QCOMPARE(t->band()->label(), options.title);
  f.fx.settle(150);
  QCOMPARE(f.ledgerCalls(), 0);

  // A payment to follow loads at once, with the spinner, and the tracker goes live.
  options.trackedReference = QStringLiteral("CB-1");
  options.trackedGateway = QStringLiteral("coinsbuy");
  t->setOptions(options);
  // Checked before anything waits: setOptions() itself starts this load, and unlike a poll it
  // shows the spinner.
  QVERIFY(t->isSpinnerShown());
  QVERIFY(f.waitLoaded(*t));
  QCOMPARE(f.ledgerCalls(), 1);
  QVERIFY(f.fx.waitForRequests(test::kCoinsbuyStatusPath, 1));
  QCOMPARE(t->controlText(), Mt5LiveFundingTracker::kLiveLabel);
  f.quiet();

  // Another account loads its own ledger.
  options.account = f.demo();
  // The payment belonged to the other account and is no longer followed.
  options.trackedReference.reset();
  t->setOptions(options);
  QVERIFY(f.waitLoaded(*t));
  QVERIFY(f.fx.waitForRequests(test::kLedgerPath, 1));
  QCOMPARE(ledgerAccountsAsked(f.fx.server.requestsTo(test::kLedgerPath)), QSet<QString>({test::kDemoId}));
  // DEMO has no ledger of its own here, while the rows of all accounts still hold d1. An empty
  // list therefore shows that the old rows are gone and that only DEMO's ledger was read.
  QVERIFY(t->state()->rows().isEmpty());
  QCOMPARE(t->emptyText(), QStringLiteral("No deposit or withdrawal transactions recorded yet for 87654321."));
  f.quiet();
}

void Mt5LiveFundingTrackerTest::closedWhileLoading() {
  TrackerFixture f;
  f.fx.server.enqueue("GET", test::kLedgerPath, backend::Reply::json(Json{{"data", Json::array()}}).after(300));
  auto t = std::make_unique<Mt5LiveFundingTracker>(f.services(), f.optionsFor(f.live()));
  // The read must be under way before the tracker is destroyed, or there would be no late answer
  // to test.
  QVERIFY(f.fx.waitForRequests(test::kLedgerPath, 1));
  t.reset();
  // The answers arrive for a tracker that is gone; pushes and ticks reach nothing.
  QVERIFY(f.fx.pushBalance(test::kLiveLogin, 10300, 10300));
  f.fx.clock.advance(Mt5LiveFundingTrackerState::kPollMs);
  // Longer than the 300 the answer is held back, so it does arrive within this test and finds no
  // tracker.
  f.fx.settle(500);
  QCOMPARE(f.ledgerCalls(), 1);
  f.quiet();
}

void Mt5LiveFundingTrackerTest::screens_data() {
  QTest::addColumn<bool>("dark");
  QTest::addColumn<int>("width");
  for (const bool dark : {false, true}) {
    for (const int width : {700, 1400}) {
      // Gives four rows, from "light 700" to "dark 1400". newRow() copies the name, so the
      // temporary string may end with the statement.
      QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(dark ? "dark" : "light").arg(width))) << dark << width;
    }
  }
}

void Mt5LiveFundingTrackerTest::screens() {
  QFETCH(bool, dark);
  QFETCH(int, width);
  // Applied before any widget is built, so the trackers start out with the theme they are captured
  // in.
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const QString suffix = QStringLiteral("_%1_%2").arg(dark ? "dark" : "light").arg(width);
  TrackerFixture f;

  // Builds a fresh host and tracker for one picture and destroys both on return, so a later change
  // of the ledger never reaches an earlier tracker. A failed check inside returns from the lambda
  // only: the test is marked as failed, but the remaining pictures are still taken.
  const auto capture = [&](Mt5LiveFundingTrackerOptions options, const QString& name, bool failing = false) {
    TrackerHost host;
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 12, 0, 12);
    auto* tracker = new Mt5LiveFundingTracker(f.services(), std::move(options));
    column->addWidget(tracker);
    column->addStretch(1);
    if (failing) {
      // A failing read is recognised by its error, since waitLoaded() also asks for a time of
      // update.
      QVERIFY(test::waitUntil([&] { return !tracker->state()->isLoading() && tracker->state()->readError(); }));
    } else {
      QVERIFY(f.waitLoaded(*tracker));
    }
    // Rows learn their width once laid out; the second size fits the layout they chose.
    host.resize(width, host.heightForWidth(width));
    host.show();
    // Delivers the pending layout events, so the rows know their width before the height is asked
    // for again.
    QCoreApplication::processEvents();
    host.resize(width, host.heightForWidth(width));
    // Only the existence of the file is checked; no pixels are compared.
    QVERIFY(QFileInfo::exists(test::saveScreen(&host, name + suffix)));
    f.quiet();
  };

  // Live: a deposit followed on its gateway, one row still pending.
  f.setLiveLedger({
      fundingRow("d3", "DEPOSIT", "PENDING", 250, "2026-12-15T11:58:40Z",
                 Json{{"gateway", "epayme"}, {"method", "card"}, {"reference", "EPM-20261215-0042"}}),
      fundingRow("d2", "DEPOSIT", "COMPLETED", 1000, "2026-12-15T09:12:05Z",
                 Json{{"gateway", "coinsbuy"}, {"reference", "CB-7Q2K9"}}),
  });
  Mt5LiveFundingTrackerOptions live = f.optionsFor(f.live());
  live.typeFilter = QStringLiteral("DEPOSIT");
  live.limit = 8;
  live.title = QStringLiteral("RECENT DEPOSITS (REAL-TIME STATUS)");
  // The same reference as in the metadata of d3, so the payment being followed is also the pending
  // row on screen.
  live.trackedReference = QStringLiteral("EPM-20261215-0042");
  live.trackedGateway = QStringLiteral("epayme");
  capture(live, QStringLiteral("funding_tracker_live"));

  // Idle: settled deposits and withdrawals.
  f.setLiveLedger({
      fundingRow("w2", "WITHDRAWAL", "COMPLETED", -300, "2026-12-15T10:30:00Z", Json{{"method", "bank transfer"}}),
      fundingRow("d2", "DEPOSIT", "PAID", 1000, "2026-12-15T09:12:05Z",
                 Json{{"gateway", "coinsbuy"}, {"reference", "CB-7Q2K9"}}),
      fundingRow("w1", "WITHDRAWAL", "REJECTED", -1250.5, "2026-12-14T17:45:10Z",
                 Json{{"paymentMethod", "upi"}, {"reference", "WD-99120045"}}),
      fundingRow("d1", "FOREX_DEPOSIT", "ON_HOLD", 50, "2026-12-13T08:02:00Z", Json{{"gateway", "epayme"}}),
  });
  capture(f.optionsFor(f.live()), QStringLiteral("funding_tracker_idle"));

  // Empty.
  f.setLiveLedger({});
  capture(f.optionsFor(f.live()), QStringLiteral("funding_tracker_empty"));

  // A read that failed: the backend no longer knows the session.
  f.fx.server.on("GET", test::kLedgerPath, backend::Reply::json(Json::object(), 401));
  capture(f.optionsFor(f.live()), QStringLiteral("funding_tracker_read_failed"), true);
}
