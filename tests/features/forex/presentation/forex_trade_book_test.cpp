/*
 * Checks how positions, pending orders and account figures travel from a scripted backend and
 * price socket through the forex session into the trade book's model, and on to its page, the
 * account picker and the account card. A typical test builds a TradeBookFixture, puts a page or
 * sheet into a TradeBookWindow, pushes prices or positions, and compares figures, texts or widget
 * pointers with numbers worked out by hand. Backend answers have to be scripted before the session
 * starts, since its first reads use them, and a pushed price shows in the figures after the next
 * frame. The theme host is shared by all tests in the process, so a test that turns it dark has to
 * set it back to light.
 */
#include "features/forex/presentation/forex_trade_book_test.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <tuple>

#include "core/async/retry_schedule.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/utils/frame_coalescer.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/error_widget.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/qv_stat.h"
#include "core/widgets/themed_label.h"
#include "features/forex/forex_session_harness.h"
#include "features/forex/presentation/models/forex_trade_book_model.h"
#include "features/forex/presentation/pages/forex_deposit_page.h"
#include "features/forex/presentation/pages/forex_funding_pages.h"
#include "features/forex/presentation/pages/forex_trade_book_page.h"
#include "features/forex/presentation/pages/forex_withdraw_page.h"
#include "features/forex/presentation/trade_book_fixture.h"
#include "features/forex/presentation/utils/forex_floating_profit_sums.h"
#include "features/forex/presentation/utils/forex_live_values.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "features/forex/presentation/widgets/forex_account_card.h"
#include "features/forex/presentation/widgets/funding_app_bar.h"
#include "features/forex/presentation/widgets/trade/forex_account_switcher.h"
#include "features/forex/presentation/widgets/trade/mt5_order_ticket_sheet.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"
#include "features/forex/presentation/widgets/trade/section_band.h"
#include "support/screen_checks.h"

using namespace qv;
using test::ForexSessionHarness;
using test::TradeBookFixture;
using test::TradeBookWindow;

namespace {

// The optional arguments keep "not told" apart from 0. The tables below use both, because a
// missing margin and a margin of 0 are separate inputs even where both print as 0.00.
ForexAccount tradeBookAccount(double balance, std::optional<double> margin, std::optional<double> bonus = std::nullopt,
                              std::optional<double> credit = std::nullopt) {
  ForexAccount a;
  a.id = QStringLiteral("live-1");
  a.accountId = QStringLiteral("12345678");
  a.type = QStringLiteral("LIVE");
  a.balance = balance;
  a.margin = margin;
  a.bonus = bonus;
  a.credit = credit;
  return a;
}

// Has no symbol, side or lots. That is enough where the figures are built straight from a list of
// positions, with no ticks to value them by.
ForexPosition withProfit(double profit) {
  ForexPosition p;
  p.id = QStringLiteral("p1");
  p.profit = profit;
  return p;
}

// Joins label and value with one space, so that a whole summary is compared as one list: a line
// too many, a line missing or two lines swapped fails just as a wrong amount does.
QStringList linesOf(const QList<ForexSummaryLine>& lines) {
  QStringList out;
  for (const ForexSummaryLine& l : lines) out.append(l.label + QStringLiteral(" ") + l.value);
  return out;
}

// Goes through ForexPosition::fromJson, so a test's record is read from JSON like a received one.
// An empty accountId removes the key instead of leaving an empty string, which makes a record that
// names no account. The check reads the first character, so accountId must not be null; closedAt
// may be, and then no such key is added here.
ForexPosition pushedPosition(const char* id, const char* accountId, const char* status = "OPEN",
                             const char* closedAt = nullptr) {
  Json j = test::position(id, "EURUSD", accountId);
  j["status"] = status;
  if (closedAt) j["closedAt"] = closedAt;
  if (!*accountId) j.erase("accountId");
  return ForexPosition::fromJson(j);
}

// Returns a copy, so the result stays valid when the model rebuilds its list. An id that is not
// held gives nullopt, which the caller has to rule out before reading a field.
std::optional<ForexPosition> positionWithId(const QList<ForexPosition>& positions, const QString& id) {
  for (const ForexPosition& p : positions) {
    if (p.id == id) return p;
  }
  return std::nullopt;
}

}  // namespace

// A failure in initTestCase makes Qt Test skip all test functions, so missing fonts show up as one
// clear failure and not as many wrong texts and sizes.
void ForexTradeBookTest::initTestCase() {
  QVERIFY(AppFonts::ensureLoaded());
}

// A failed QVERIFY or QCOMPARE returns from the test at once and skips a theme reset written at
// its end. This runs after the last test whatever happened before, so the shared theme host ends
// up light.
void ForexTradeBookTest::cleanupTestCase() {
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

// ---- Figures --------------------------------------------------------------------

void ForexTradeBookTest::figures_data() {
  // The expected lines follow one sum: equity = balance + bonus + credit + floating profit, free
  // margin = equity - margin, level = equity / margin x 100. With 1000, 50, 20 and -10 the equity
  // is 1060, and a margin of 100 leaves 960 free at a level of 1060.
  QTest::addColumn<ForexAccount>("account");
  QTest::addColumn<std::optional<ForexAccountBalanceUpdate>>("pushed");
  QTest::addColumn<double>("floating");
  QTest::addColumn<QStringList>("lines");

  // Wraps the update in an optional because the value streamed into a row must have exactly the
  // type its column was declared with.
  const auto pushed = [](double balance, std::optional<double> margin, std::optional<double> equity) {
    ForexAccountBalanceUpdate u;
    u.accountId = QStringLiteral("12345678");
    u.balance = balance;
    u.margin = margin;
    u.equity = equity;
    return std::optional(u);
  };
  // A typed empty value for the same reason: a bare std::nullopt is not of the column's type.
  const std::optional<ForexAccountBalanceUpdate> none;
  // A bonus or credit of exactly 0 counts as none, so neither gets a line. 1000 + 25 = 1025, less
  // the margin of 100 leaves 925.
  QTest::newRow("bonus and credit 0: no rows, equity = balance + P&L")
      << tradeBookAccount(1000, 100, 0, 0) << none << 25.0
      << QStringList{"Balance: 1 000.00", "Equity: 1 025.00", "Margin: 100.00", "Free margin: 925.00",
                     "Margin Level (%): 1 025.00"};
  // Were the -50 added, the equity would read 975. It stays at 1025, and no Bonus line appears.
  QTest::newRow("negative bonus counts nothing")
      << tradeBookAccount(1000, 100, -50, std::nullopt) << none << 25.0
      << QStringList{"Balance: 1 000.00", "Equity: 1 025.00", "Margin: 100.00", "Free margin: 925.00",
                     "Margin Level (%): 1 025.00"};
  // Both amounts enter the equity as well as getting lines of their own, placed between equity and
  // margin: 1000 + 50 + 20 - 10 = 1060.
  QTest::newRow("bonus and credit above 0 show and count")
      << tradeBookAccount(1000, 100, 50, 20) << none << -10.0
      << QStringList{
             "Balance: 1 000.00",   "Equity: 1 060.00",          "Bonus: 50.00", "Credit: 20.00", "Margin: 100.00",
             "Free margin: 960.00", "Margin Level (%): 1 060.00"};
  // The level would divide by the margin, so with a margin of 0 the line is left out altogether
  // instead of showing a made-up number. Free margin is then the whole equity, 500 + 12.50.
  QTest::newRow("margin 0: no level, free margin = equity")
      << tradeBookAccount(500, 0) << none << 12.5
      << QStringList{"Balance: 500.00", "Equity: 512.50", "Margin: 0.00", "Free margin: 512.50"};
  // An absent margin is shown and counted as 0.00, which gives the same four lines as a margin of
  // 0.
  QTest::newRow("no margin at all") << tradeBookAccount(500, std::nullopt) << none << 0.0
                                    << QStringList{"Balance: 500.00", "Equity: 500.00", "Margin: 0.00",
                                                   "Free margin: 500.00"};
  // 1 000 000 / 1 x 100 is a level of 100 000 000, far beyond the bound, so that line goes while
  // margin and free margin stay.
  QTest::newRow("level above 99999 hidden")
      << tradeBookAccount(1'000'000, 1) << none << 0.0
      << QStringList{"Balance: 1 000 000.00", "Equity: 1 000 000.00", "Margin: 1.00", "Free margin: 999 999.00"};
  // The fallback works field by field: the pushed balance of 2000 replaces the account's 1000,
  // while the margin the push lacks is still the account's 100. That gives 1900 free and a level
  // of 2000.
  QTest::newRow("pushed balance without margin: the account's margin")
      << tradeBookAccount(1000, 100) << pushed(2000, std::nullopt, std::nullopt) << 0.0
      << QStringList{"Balance: 2 000.00", "Equity: 2 000.00", "Margin: 100.00", "Free margin: 1 900.00",
                     "Margin Level (%): 2 000.00"};
  // The pushed 9999 would stand out at once. The equity is worked out as 1000 + 40 = 1040, and the
  // pushed margin of 200 gives 840 free and a level of 520.
  QTest::newRow("pushed equity is not shown") << tradeBookAccount(1000, 100) << pushed(1000, 200, 9999) << 40.0
                                              << QStringList{"Balance: 1 000.00", "Equity: 1 040.00", "Margin: 200.00",
                                                             "Free margin: 840.00", "Margin Level (%): 520.00"};
}

void ForexTradeBookTest::figures() {
  QFETCH(ForexAccount, account);
  QFETCH(std::optional<ForexAccountBalanceUpdate>, pushed);
  QFETCH(double, floating);
  // The floating amount enters as the held profit of a single position, so the figures have to sum
  // the list to find it.
  const ForexTradeBookFigures f = ForexTradeBookFigures::of(account, pushed, {withProfit(floating)});
  QTEST(linesOf(forexTradeBookSummary(f)), "lines");
}

// ---- Subscriptions and merge ----------------------------------------------------

void ForexTradeBookTest::subscriptions_data() {
  // The symbols column holds the full list in order, so a symbol subscribed twice or one too many
  // fails the row.
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<QStringList>("symbols");
  // A EURJPY profit arises in JPY, and turning it into USD takes the USDJPY price, so that symbol
  // is needed although no position holds it. A EURUSD profit is in USD already and needs no second
  // symbol.
  QTest::newRow("EURJPY adds the listed USD cross") << "EURJPY" << QStringList{"EURJPY", "USDJPY"};
  QTest::newRow("EURUSD alone") << "EURUSD" << QStringList{"EURUSD"};
  // The name is trimmed and upper-cased before it is subscribed; the record itself keeps the
  // spelling it came with.
  QTest::newRow("lower-case, padded") << " xauusd " << QStringList{"XAUUSD"};
}

void ForexTradeBookTest::subscriptions() {
  QFETCH(QString, symbol);
  // With false the fixture leaves the session unstarted, so the test can script its own backend
  // answers first and then call startWithAccount.
  TradeBookFixture t(false);
  t.fx.scriptTerminal();
  Json only = test::position("s1", "EURUSD", "live-1");
  // Overwrites the symbol after building, so that the row's odd spelling reaches the session
  // through the JSON answer unchanged.
  only["symbol"] = json::toStd(symbol);
  t.fx.positionsByAccount.insert(test::kLiveId, Json::array({only}));
  t.fx.startWithAccount();
  // The positions come with an answer that arrives later, so the model is made only once the
  // session holds the one position.
  QVERIFY(test::waitUntil([&] { return t.fx.s().openPositions().size() == 1; }));
  auto model = t.model();
  QTEST(model->subscribedSymbols(), "symbols");
  // The extra USDJPY subscription must not add a row: one position is held and one is shown.
  QCOMPARE(model->livePositions().size(), 1);
}

// Each row pushes onto a held list of a, b, c and names the ids that must remain, in order. The
// order matters, since it is the order of the rows on screen.
void ForexTradeBookTest::merge_data() {
  QTest::addColumn<QList<ForexPosition>>("pushed");
  QTest::addColumn<bool>("withAccount");
  QTest::addColumn<QStringList>("ids");
  const QStringList held{"a", "b", "c"};
  QTest::newRow("CLOSED leaves at once") << QList{pushedPosition("b", "live-1", "CLOSED")} << true
                                         << QStringList{"a", "c"};
  // The status still says OPEN here; a closedAt alone is enough to take the position off the list.
  QTest::newRow("a closedAt leaves at once")
      << QList{pushedPosition("a", "live-1", "OPEN", "2026-12-15T11:00:00Z")} << true << QStringList{"b", "c"};
  QTest::newRow("a new id is appended") << QList{pushedPosition("d", "live-1")} << true
                                        << QStringList{"a", "b", "c", "d"};
  // The held record names the account by its id, live-1, and this push by its number, 12345678.
  // Both mean the same account, so the record is replaced in place and not added a second time.
  QTest::newRow("a known id keeps its place") << QList{pushedPosition("a", "12345678")} << true << held;
  // The second record shares the id c with a held position but names another account's number.
  // Matching by id alone would close the trader's own c.
  QTest::newRow("another account's position is skipped")
      << QList{pushedPosition("x", "demo-1"), pushedPosition("c", "87654321", "CLOSED")} << true << held;
  QTest::newRow("one without an account name is taken")
      << QList{pushedPosition("y", "")} << true << QStringList{"a", "b", "c", "y"};
  // The records of one push are taken in their order: a leaves the list, then arrives as a new id
  // and goes to the end, giving b, c, a.
  QTest::newRow("closed then opened again goes last")
      << QList{pushedPosition("a", "live-1", "CLOSED"), pushedPosition("a", "live-1")} << true
      << QStringList{"b", "c", "a"};
  QTest::newRow("without an account no push is held")
      << QList{pushedPosition("x", "demo-1"), pushedPosition("y", "")} << false << QStringList{};
}

// Pushed positions are merged once, in the session; the trade book shows its list.
void ForexTradeBookTest::merge() {
  QFETCH(QList<ForexPosition>, pushed);
  QFETCH(bool, withAccount);
  TradeBookFixture t(false);
  Json held = Json::array({test::position("a", "EURUSD", "live-1"), test::position("b", "EURUSD", "live-1"),
                           test::position("c", "EURUSD", "live-1")});
  // c names no account, which makes it the hardest one to protect from the row that pushes a
  // CLOSED c for another account.
  held[2].erase("accountId");
  // Declared outside the branches because the model is made at a different moment in each of them,
  // yet both are compared by the same lines below.
  std::unique_ptr<ForexTradeBookModel> model;
  if (withAccount) {
    t.fx.accounts = Json::array({test::account("live-1", "12345678", "LIVE")});
    t.fx.positionsByAccount.insert(QStringLiteral("live-1"), held);
    t.fx.startWithAccount();
    QVERIFY(test::waitUntil([&] { return t.fx.s().openPositions().size() == 3; }));
    model = t.model();
  } else {
    // Without an account no push is held, not even the rows naming no account: the
    // pushes come once the empty account list and its empty tickets have arrived.
    t.fx.accounts = Json::array();
    test::await(t.fx.s().initialize());
    model = t.model();
    QList<ForexPosition> first;
    for (const Json& j : held) first.append(ForexPosition::fromJson(j));
    // Offers the three records as a push, as there is no account to read them for. The comparison
    // that follows expects that not one of them was kept.
    emit t.fx.socket->positionsStream(first);
  }
  // Confirms the starting point, so that a wrong result after the next push can be put down to
  // that push alone.
  QCOMPARE(test::idsOf(model->livePositions()), withAccount ? QStringList({"a", "b", "c"}) : QStringList());
  emit t.fx.socket->positionsStream(pushed);
  // No wait stands between the push and these two comparisons: the merge has to be done by the
  // time the signal returns. The session's list and the model's are compared separately, so a
  // failure tells which of them went wrong.
  QTEST(test::idsOf(t.fx.s().openPositions()), "ids");
  QTEST(test::idsOf(model->livePositions()), "ids");
}

void ForexTradeBookTest::otherAccountsPushChangesNothing() {
  TradeBookFixture t;
  auto model = t.model();
  TradeBookWindow w(new QWidget);
  // Copies of the ids and figures as they stood, since the model's own lists move on with the
  // pushes.
  const QStringList before = test::idsOf(model->livePositions());
  const ForexTradeBookFigures figures = model->view().figures;
  // A profit of 900 is large enough to show in the equity if the record were counted by mistake.
  Json demo = test::position("demo-pos", "EURUSD", "demo-1", 1.05, 5);
  demo["profit"] = 900;
  QVERIFY(t.fx.pushPositions(Json::array({demo})));
  // There is no condition to wait for when nothing should change, so the test gives the push time
  // to take effect and then looks.
  t.fx.settle();
  QCOMPARE(test::idsOf(model->livePositions()), before);
  QCOMPARE(model->view().figures, figures);
  // The same push by the account's number and without one is taken.
  Json own = test::position("own-pos", "EURUSD", "12345678");
  // Without the accountId key the record cannot be told apart from the account's own, and it is
  // accepted like one.
  Json unnamed = test::position("unnamed-pos", "EURUSD");
  unnamed.erase("accountId");
  QVERIFY(t.fx.pushPositions(Json::array({own, unnamed})));
  QVERIFY(test::waitUntil([&] { return model->livePositions().size() == before.size() + 2; }));
}

// ---- Ticks ----------------------------------------------------------------------

void ForexTradeBookTest::ticksMoveProfitAndEquity() {
  TradeBookFixture t;
  auto model = t.model();
  // Taken before the tick, while the equity still contains the stored profits of both positions.
  const double equityBefore = model->view().figures.equity;
  QVERIFY(t.fx.pushPrice("EURUSD", 1.0900, 1.0902));
  t.frame();
  const std::optional<ForexPosition> eur = positionWithId(model->livePositions(), QStringLiteral("7f3a91"));
  QVERIFY(eur);
  QCOMPARE(eur->currentPrice, std::optional(1.09));  // the bid, for a buy
  QVERIFY(qAbs(*eur->profit - 55.0) < 1e-6);         // (1.0900 - 1.0845) x 0.1 x 100 000
  // The tick replaces the stored profit of 16.20 by 55.00, so the equity moves by the difference
  // of 38.80. Adding 55.00 on top of the old profit would count the position twice.
  QVERIFY(qAbs(model->view().figures.equity - (equityBefore + 55.0 - 16.2)) < 1e-6);
  // A sell is valued at the ask.
  QVERIFY(t.fx.pushPrice("XAUUSD", 2030.0, 2030.5));
  // Prices are gathered until a frame passes; without this step the model would still show the
  // values from before the tick.
  t.frame();
  QCOMPARE(positionWithId(model->livePositions(), QStringLiteral("7f3a92"))->currentPrice, std::optional(2030.5));
}

void ForexTradeBookTest::saturdayIgnoresFxTicks() {
  TradeBookFixture t(false);
  // The argument true scripts the weekend state of the markets. It has to come before
  // startWithAccount, which sets off the reads of those answers.
  t.fx.scriptTerminal(true);
  Json btc = test::position("btc-1", "BTCUSD", "live-1", 42000, 0.01);
  btc["currentPrice"] = 42100;
  btc["profit"] = 1;
  Json positions = test::terminalPositions();
  positions.push_back(btc);
  t.fx.positionsByAccount.insert(test::kLiveId, positions);
  t.fx.startWithAccount();
  // Waits for both market statuses as well as the positions, because whether a tick counts is
  // decided by the status of its symbol.
  QVERIFY(test::waitUntil([&] {
    return t.fx.s().openPositions().size() == 3 && t.fx.s().marketStatusFor(QStringLiteral("BTCUSD")).has_value() &&
           t.fx.s().marketStatusFor(QStringLiteral("EURUSD")).has_value();
  }));
  auto model = t.model();
  // Both ticks arrive in the same frame, so the difference between the two results can come only
  // from the markets' states.
  QVERIFY(t.fx.pushPrice("EURUSD", 1.0950, 1.0952));
  QVERIFY(t.fx.pushPrice("BTCUSD", 43000, 43010));
  t.frame();
  const std::optional<ForexPosition> eur = positionWithId(model->livePositions(), QStringLiteral("7f3a91"));
  QCOMPARE(eur->currentPrice, std::optional(1.08612));  // the stored price
  QCOMPARE(eur->profit, std::optional(16.2));           // the server's, the market being shut
  const std::optional<ForexPosition> coin = positionWithId(model->livePositions(), QStringLiteral("btc-1"));
  QCOMPARE(coin->currentPrice, std::optional(43000.0));
  // Takes the record from openPositions, not from livePositions: the expected profit has to be
  // worked out from the held position and the tick, not from a record that already carries a live
  // price.
  const std::optional<ForexPosition> held = positionWithId(model->openPositions(), QStringLiteral("btc-1"));
  const ForexPriceTick tick = t.fx.socket->latestPrices().value(QStringLiteral("BTCUSD"));
  QCOMPARE(coin->profit, std::optional(t.fx.s().pnlForPosition(*held, tick)));
  // Guards the comparison above, which would also hold if both sides had fallen back to the stored
  // profit of 1.
  QVERIFY(*coin->profit > 1);  // the tick's, not the stored profit
}

void ForexTradeBookTest::cryptoProfitCountsCoins() {
  // The BTCUSD market is listed without a contract size.
  TradeBookFixture t(false);
  t.fx.scriptTerminal();
  Json btc = test::position("btc-1", "BTCUSD", "live-1", 60000, 0.01);
  // The current price equals the entry and the profit is 0, so whatever the equity gains below
  // comes from the tick.
  btc["currentPrice"] = 60000;
  btc["profit"] = 0;
  Json positions = test::terminalPositions();
  positions.push_back(btc);
  t.fx.positionsByAccount.insert(test::kLiveId, positions);
  t.fx.startWithAccount();
  QVERIFY(test::waitUntil([&] {
    return t.fx.s().openPositions().size() == 3 && t.fx.s().marketStatusFor(QStringLiteral("EURUSD")).has_value();
  }));
  // States the condition this test stands on. Were a contract size listed, the tick would be
  // valued with it and the case without one would go untested.
  QVERIFY(!t.fx.s().marketFor(QStringLiteral("BTCUSD"))->contractSize.has_value());
  auto model = t.model();
  const double equityBefore = model->view().figures.equity;
  QVERIFY(t.fx.pushPrice("BTCUSD", 60100, 60110));
  t.frame();
  // 0.01 coin bought at 60,000 and valued at the bid of 60,100: 1.00, as the server counts it.
  const std::optional<ForexPosition> coin = positionWithId(model->livePositions(), QStringLiteral("btc-1"));
  QVERIFY(coin->profit.has_value());
  // Prints the profit found on failure, since the usual mistake is one of scale: with the 100 000
  // units of an FX lot the same move of 100 would give 100 000.00 instead of 1.00.
  QVERIFY2(qAbs(*coin->profit - 1.0) < 1e-6, qPrintable(QString::number(*coin->profit, 'f', 2)));
  QVERIFY(qAbs(model->view().figures.equity - (equityBefore + 1.0)) < 1e-6);
}

// On a Saturday, coins whose market status cannot be read are valued with their
// ticks: their market never shuts.
void ForexTradeBookTest::coinsTradeThroughTheWeekend() {
  TradeBookFixture t(false);
  t.fx.scriptTerminal(true);
  // Listed without a category; the backend answers no status for them.
  Json markets = test::terminalMarkets();
  markets.push_back(test::market("SOLUSD"));
  markets.push_back(test::market("LTCUSD"));
  t.fx.marketsByAccount.insert(test::kLiveId, markets);
  // A copy of the scripted reply, taken before the member is overwritten. The new reply hands the
  // other symbols on to it; calling the member from inside would call itself without end.
  const auto terminalStatus = t.fx.statusReply;
  t.fx.statusReply = [terminalStatus](const backend::RecordedRequest& r) {
    const QString symbol = r.query.queryItemValue("symbol");
    if (symbol == u"SOLUSD" || symbol == u"LTCUSD") {
      // The failure is an answer and not a lost connection: the session learns that no status can
      // be had for these two symbols.
      return backend::Reply::json(Json{{"message", "No status"}}, 500);
    }
    return terminalStatus(r);
  };
  Json positions = test::terminalPositions();
  // The current price is set to the entry and the profit to 0, so the live values below owe
  // nothing to stored ones.
  for (const auto& [id, symbol, entry, lots] :
       {std::tuple("sol-1", "SOLUSD", 150.0, 2.0), std::tuple("ltc-1", "LTCUSD", 80.0, 1.0)}) {
    Json coin = test::position(id, symbol, "live-1", entry, lots);
    coin["currentPrice"] = entry;
    coin["profit"] = 0;
    positions.push_back(coin);
  }
  t.fx.positionsByAccount.insert(test::kLiveId, positions);
  t.fx.startWithAccount();
  // Waits for the status of EURUSD because the coins have none to wait for. The four positions are
  // the two of the scripted terminal and the two coins.
  QVERIFY(test::waitUntil([&] {
    return t.fx.s().openPositions().size() == 4 && t.fx.s().marketStatusFor(QStringLiteral("EURUSD")).has_value();
  }));
  // Proves the setup: the market is listed, yet its status is unknown. With a known status the
  // test would show nothing about the fallback.
  QVERIFY(t.fx.s().marketFor(QStringLiteral("SOLUSD")));
  QVERIFY(!t.fx.s().marketStatusFor(QStringLiteral("SOLUSD")));
  auto model = t.model();
  const double equityBefore = model->view().figures.equity;
  QVERIFY(t.fx.pushPrice("SOLUSD", 155, 155.2));
  QVERIFY(t.fx.pushPrice("LTCUSD", 78, 78.1));
  t.frame();
  // 2 SOL bought at 150 and valued at the bid of 155: 10.00; 1 LTC bought at 80, now 78: -2.00.
  const std::optional<ForexPosition> sol = positionWithId(model->livePositions(), QStringLiteral("sol-1"));
  const std::optional<ForexPosition> ltc = positionWithId(model->livePositions(), QStringLiteral("ltc-1"));
  QCOMPARE(sol->currentPrice, std::optional(155.0));
  // value_or(0) turns a missing profit into a failed comparison with a readable number, where
  // reading an empty optional would be undefined behaviour.
  QVERIFY2(qAbs(sol->profit.value_or(0) - 10.0) < 1e-6, qPrintable(QString::number(sol->profit.value_or(0), 'f', 2)));
  QVERIFY2(qAbs(ltc->profit.value_or(0) + 2.0) < 1e-6, qPrintable(QString::number(ltc->profit.value_or(0), 'f', 2)));
  // Both coins started at a profit of 0, so the equity rises by 10.00 - 2.00 = 8.00.
  QVERIFY(qAbs(model->view().figures.equity - (equityBefore + 8.0)) < 1e-6);
}

namespace {

// Builds a position of the LIVE account for the tests of the profit sums. Without a profit
// argument the field stays empty, which is not the same as a held profit of 0.
ForexPosition bookPosition(const QString& id, const QString& symbol, const QString& side, double lots, double entry,
                           std::optional<double> profit = std::nullopt) {
  ForexPosition p;
  p.id = id;
  p.accountId = test::kLiveId;
  p.symbol = symbol;
  p.side = side;
  p.lots = lots;
  p.entryPrice = entry;
  // Lies 0.05 % above the entry, for 1.0845 about 1.08504, so that a position valued at its own
  // price yields a profit other than 0.
  p.currentPrice = entry * 1.0005;
  p.profit = profit;
  p.status = QStringLiteral("OPEN");
  return p;
}

// What the session makes of each open position with the socket's latest ticks.
double eachPositionsProfit(TradeBookFixture& t) {
  // Asks the session about one position at a time, so the result does not depend on the sums under
  // test. Tick choice uses the socket's latest prices and the fixture's clock, the same sources
  // the sums are given.
  double sum = 0;
  for (const ForexPosition& p : t.fx.s().openPositions()) {
    sum += t.fx.s().pnlForPosition(p, liveTickFor(t.fx.socket->latestPrices(), p.symbol, t.fx.clock));
  }
  return sum;
}

}  // namespace

// The floating profit is kept as sums per symbol and side; it must equal the
// session's profit of each position through ticks, pushes and its special cases.
void ForexTradeBookTest::floatingProfitIsEveryPositionsProfit() {
  struct Tick {
    const char* symbol;
    double bid, ask;
  };
  // One book with the ticks pushed on it. An empty tick list is a case too: the positions are then
  // valued without any price from the socket.
  struct Case {
    const char* name;
    QList<ForexPosition> book;
    QList<Tick> ticks;
    bool weekend = false;
  };
  // Spreads the positions over sides, lots and entries by remainders, so a book is varied but the
  // same in each run. For i = 3 it gives a sell of 0.04 lots, an entry 0.01 % above the base and a
  // held profit of 4.50, with no current price. The lower-case "sell" makes sure the side is read
  // without regard to case.
  const auto many = [](const QString& symbol, double entry, int count) {
    QList<ForexPosition> out;
    for (int i = 0; i < count; ++i) {
      out.append(bookPosition(symbol + QString::number(i), symbol,
                              i % 3 ? QStringLiteral("BUY") : QStringLiteral("sell"), 0.01 * (1 + i % 7),
                              entry * (1 + (i % 5 - 2) * 1e-4), 1.5 * i));
      if (i % 4 == 3) out.last().currentPrice.reset();  // valued at its held profit without a tick
    }
    return out;
  };
  const QList<Case> cases{
      {"both sides of several symbols, a JPY quote converted",
       many("EURUSD", 1.0845, 40) + many("USDJPY", 149.3, 30) + many("XAUUSD", 2031.4, 20),
       {{"EURUSD", 1.0851, 1.0853}, {"USDJPY", 149.41, 149.44}, {"XAUUSD", 2033.1, 2033.6}}},
      {"a cross without a rate keeps the held profits", many("EURJPY", 161.2, 12), {{"EURJPY", 161.4, 161.5}}},
      {"a cross with its rate", many("EURJPY", 161.2, 12), {{"EURJPY", 161.4, 161.5}, {"USDJPY", 149.41, 149.44}}},
      {"a symbol without a tick is valued at its positions' prices", many("EURUSD", 1.0845, 8), {}},
      {"a position past the bogus bound keeps its held profit",
       many("XAUUSD", 2031.4, 10) + QList{bookPosition("huge", "XAUUSD", "BUY", 5e4, 1500, 12.0)},
       {{"XAUUSD", 2033.1, 2033.6}}},
      {"the FX weekend keeps held profits, a crypto symbol follows its ticks",
       many("EURUSD", 1.0845, 12) + many("BTCUSD", 42000, 12),
       {{"EURUSD", 1.0851, 1.0853}, {"BTCUSD", 42150, 42160}},
       true},
  };
  for (const Case& c : cases) {
    // The ordinary cases use the fixture that starts by itself. The weekend case must script its
    // markets first, so it asks for an unstarted one and starts it below.
    TradeBookFixture t(!c.weekend);
    if (c.weekend) {
      t.fx.scriptTerminal(true);
      t.fx.startWithAccount();
      QVERIFY(test::waitUntil([&] {
        return t.fx.s().marketStatusFor(QStringLiteral("BTCUSD")).has_value() &&
               t.fx.s().marketStatusFor(QStringLiteral("EURUSD")).has_value();
      }));
    }
    auto model = t.model();
    // Emits the socket's signal directly with ready-made records. They join the positions the
    // fixture already holds, which the comparison counts as well.
    emit t.fx.socket->positionsStream(c.book);
    for (const Tick& tick : c.ticks) QVERIFY(t.fx.pushPrice(tick.symbol, tick.bid, tick.ask));
    t.frame();
    // Compares the model's total, kept as sums, with the position-by-position count over the same
    // held list and ticks.
    QVERIFY2(qAbs(model->view().figures.floatingPnl - eachPositionsProfit(t)) < 1e-6, c.name);
    // A pushed change of one position and a new tick move the sum with them.
    ForexPosition changed = c.book.first();
    // The id stays the same, so the push replaces the held record: its old share has to leave the
    // sums before the share of three times the lots goes in.
    changed.lots *= 3;
    emit t.fx.socket->positionsStream({changed});
    // No frame has passed since the push. A changed position must show in the figures at once,
    // unlike a tick.
    QVERIFY2(qAbs(model->view().figures.floatingPnl - eachPositionsProfit(t)) < 1e-6, c.name);
    // Moves each price up by 0.1 %, so that a total remembered from the first ticks would be wrong
    // now.
    for (const Tick& tick : c.ticks) QVERIFY(t.fx.pushPrice(tick.symbol, tick.bid * 1.001, tick.ask * 1.001));
    t.frame();
    QVERIFY2(qAbs(model->view().figures.floatingPnl - eachPositionsProfit(t)) < 1e-6, c.name);
    // Rules out an empty success, in which both sides of the comparisons above are 0.
    QVERIFY2(qAbs(model->view().figures.floatingPnl) > 1e-3, c.name);
  }
}

// The sums follow the session's changes record by record. After every step they
// equal sums taken afresh over the same list, for the whole book and for one
// account's share. Both are floating-point sums of the same terms taken in another
// order (records added and taken out against one pass), so they agree to rounding:
// within 1e-6 USD on a book whose profits run to thousands.
void ForexTradeBookTest::sumsFollowEachChange() {
  TradeBookFixture t;
  ForexSession& s = t.fx.s();
  const ForexAccount live = t.live();
  QVERIFY(t.fx.pushPrice("EURUSD", 1.0851, 1.0853));
  QVERIFY(t.fx.pushPrice("USDJPY", 149.41, 149.44));
  QVERIFY(t.fx.pushPrice("XAUUSD", 2033.1, 2033.6));

  // Two sums are kept side by side: one over the whole list, the other over the LIVE account's
  // positions. They part ways once a DEMO position is in the list.
  FloatingProfitSums all;
  FloatingProfitSums own;
  // An optional tells three results apart: follow took the change record by record, follow read
  // the whole list again, or the signal did not come at all.
  std::optional<bool> allFollowed;
  std::optional<bool> ownFollowed;
  // The context object of the connection. It is declared after the sums and flags the lambda
  // refers to, so it is destroyed before them and the connection ends while they still exist.
  QObject listener;
  QObject::connect(&s, &ForexSession::openPositionsStream, &listener, [&] {
    allFollowed = all.follow(s);
    ownFollowed = own.follow(s, live);
  });
  // Brings both sums level with the positions held now; the steps below are changes counted from
  // this state.
  all.follow(s);
  own.follow(s, live);

  QList<ForexPosition> book;
  // Twenty positions for each of the three symbols, with a SELL for every fourth i. The book is
  // kept so that later steps can change or close its members by index.
  for (int i = 0; i < 60; ++i) {
    const QString symbol = QStringList{"EURUSD", "USDJPY", "XAUUSD"}[i % 3];
    const double entry = symbol == u"EURUSD" ? 1.0845 : symbol == u"USDJPY" ? 149.3 : 2031.4;
    book.append(bookPosition(QStringLiteral("b%1").arg(i), symbol,
                             i % 4 ? QStringLiteral("BUY") : QStringLiteral("SELL"), 0.01 * (1 + i % 7),
                             entry * (1 + (i % 5 - 2) * 1e-4), 1.5 * i));
    // These i leave the remainder 2 when divided by 3, so the positions without a current price
    // are all XAUUSD ones.
    if (i % 6 == 5) book.last().currentPrice.reset();
  }
  const auto closedOne = [](ForexPosition p) {
    p.status = QStringLiteral("CLOSED");
    return p;
  };
  const auto withLots = [](ForexPosition p, double lots) {
    p.lots = lots;
    return p;
  };
  // Acts like a filled order by handing the session an order result. The positionId decides what
  // happens: a new id adds a record, and a second fill with the id f1 replaces the first.
  const auto fill = [&](const char* id, const char* symbol, const char* side, double price, double lots) {
    s.applyOptimisticEntryFromOrderResult(Json{{"positionId", id}, {"entryPrice", price}}, test::kLiveId, 100,
                                          QStringLiteral("MARKET"), QString::fromLatin1(side), price, lots,
                                          QString::fromLatin1(symbol));
  };
  // At 50 000 lots this record is 100 000 times the largest of the ordinary fills. Adding such a
  // term and taking it out again is where a running sum can keep a rounding error, which the step
  // that closes it checks.
  ForexPosition huge = bookPosition(QStringLiteral("huge"), QStringLiteral("XAUUSD"), QStringLiteral("BUY"), 5e4, 1500);
  // Once NaN has been added to a sum, subtracting it cannot bring the number back. The step that
  // closes this record therefore shows that the sums recover and do not stay NaN for good.
  ForexPosition notANumber = bookPosition(QStringLiteral("nan"), QStringLiteral("EURUSD"), QStringLiteral("BUY"),
                                          std::numeric_limits<double>::quiet_NaN(), 1.08);
  ForexPosition otherAccount =
      bookPosition(QStringLiteral("demo-pos"), QStringLiteral("EURUSD"), QStringLiteral("BUY"), 2, 1.08);
  // Comes in with the refresh below. From then on the whole book counts it and the LIVE account's
  // share must not.
  otherAccount.accountId = test::kDemoId;

  struct Step {
    const char* name;
    std::function<void()> run;
    bool followed;  // taken record by record (else the whole list is read)
  };
  // The steps build on one another and their order matters: f2 has to be filled before it closes,
  // huge and nan are pushed before they are closed, and the refresh replaces what the steps before
  // it left behind.
  const QList<Step> steps{
      {"a pushed book much larger than the one held", [&] { emit t.fx.socket->positionsStream(book); }, false},
      {"a fill", [&] { fill("f1", "EURUSD", "BUY", 1.0850, 0.3); }, true},
      {"a fill of a symbol without a tick", [&] { fill("f2", "GBPUSD", "SELL", 1.2710, 0.2); }, true},
      {"a fill that replaces a held record", [&] { fill("f1", "EURUSD", "BUY", 1.0849, 0.5); }, true},
      {"a close", [&] { s.applyOptimisticClose(QStringLiteral("b5")); }, true},
      {"the last position of a symbol closes", [&] { s.applyOptimisticClose(QStringLiteral("f2")); }, true},
      {"a partial close pushed", [&] { emit t.fx.socket->positionsStream({withLots(book[7], 0.005)}); }, true},
      {"a push with a new, a changed and a closed one",
       [&] {
         // A single push carries three kinds of change: p1 is new, b8 goes from 0.02 to 0.07 lots,
         // and b9 closes. The sums must take all three from one signal.
         emit t.fx.socket->positionsStream(
             {bookPosition("p1", "USDJPY", "SELL", 0.4, 149.2, 3.0), withLots(book[8], 0.07), closedOne(book[9])});
       },
       true},
      {"opened and closed within one push",
       [&] {
         // The record comes and goes within one signal, so the list ends as it began and no trace
         // of p2 may stay in the sums.
         const ForexPosition brief = bookPosition("p2", "XAUUSD", "SELL", 0.3, 2030.0);
         emit t.fx.socket->positionsStream({brief, closedOne(brief)});
       },
       true},
      {"closed and opened again within one push",
       [&] {
         // The closed record comes first in the push and the open one second. The new entry price
         // makes the two shares differ, so keeping the old one would show in the total.
         ForexPosition again = book[10];
         again.entryPrice *= 1.001;
         emit t.fx.socket->positionsStream({closedOne(book[10]), again});
       },
       true},
      {"a position past the bogus bound", [&] { emit t.fx.socket->positionsStream({huge}); }, true},
      {"the largest position closes", [&] { s.applyOptimisticClose(QStringLiteral("huge")); }, true},
      {"a record that is not a number", [&] { emit t.fx.socket->positionsStream({notANumber}); }, true},
      {"the record that is not a number closes", [&] { emit t.fx.socket->positionsStream({closedOne(notANumber)}); },
       true},
      {"a modify", [&] { s.applyOptimisticModify(QStringLiteral("b11"), 1.07, 1.1); }, true},
      {"a refresh replaces the book",
       [&] {
         // The answer holds b20 to b44 and the DEMO position, 26 records in all. They replace the
         // list as a whole, so the sums are expected to read it again and not to follow single
         // changes.
         Json answer = Json::array();
         for (const ForexPosition& p : book.mid(20, 25)) answer.push_back(p.toJson());
         answer.push_back(otherAccount.toJson());
         t.fx.positionsByAccount.insert(test::kLiveId, answer);
         test::await(s.refreshTickets());
       },
       false},
      {"a fill after the refresh", [&] { fill("f3", "XAUUSD", "SELL", 2032.0, 0.1); }, true},
      {"the other account's position closes", [&] { s.applyOptimisticClose(QStringLiteral("demo-pos")); }, true},
  };
  for (const Step& step : steps) {
    // Clears the flags, so a result left over from the step before cannot pass for this one's.
    allFollowed.reset();
    ownFollowed.reset();
    step.run();
    // The listener must have run by the time the step returns. A step that changed the list
    // without a signal would leave the sums behind.
    QVERIFY2(allFollowed.has_value() && ownFollowed.has_value(), step.name);
    QVERIFY2(*allFollowed == step.followed && *ownFollowed == step.followed, step.name);
    const QList<ForexPosition>& held = s.openPositions();
    // Both optionals are written with their type so that the two pairs have the same type, which a
    // braced list in a range-for needs. The empty one stands for the whole book.
    for (const auto& [kept, account] :
         {std::pair{&all, std::optional<ForexAccount>()}, std::pair{&own, std::optional(live)}}) {
      FloatingProfitSums fresh;
      fresh.reset(held, account);
      QVERIFY2(kept->counted() == fresh.counted(), step.name);
      const QStringList keptSymbols = kept->symbols();
      const QStringList freshSymbols = fresh.symbols();
      // Compared as sets, since the order of the kept symbols may depend on the order in which
      // positions came and went, and a fresh pass over the list knows nothing of that.
      QVERIFY2(QSet<QString>(keptSymbols.cbegin(), keptSymbols.cend()) ==
                   QSet<QString>(freshSymbols.cbegin(), freshSymbols.cend()),
               step.name);
      const double keptTotal = kept->total(held, s, t.fx.socket->latestPrices(), t.fx.clock);
      const double freshTotal = fresh.total(held, s, t.fx.socket->latestPrices(), t.fx.clock);
      // NaN is not equal to itself and fails each comparison, so while the NaN record is held the
      // test asks that both totals are NaN. In the other steps they must agree within the
      // tolerance.
      QVERIFY2(std::isnan(freshTotal) ? std::isnan(keptTotal) : qAbs(keptTotal - freshTotal) < 1e-6,
               qPrintable(QStringLiteral("%1: %2 against %3").arg(step.name).arg(keptTotal).arg(freshTotal)));
    }
    // The whole book's sums are each position's live profit.
    const double each = eachPositionsProfit(t);
    // With a NaN in the reference there is no number to compare with; the check against the fresh
    // sums has already covered that step.
    if (!std::isnan(each)) {
      QVERIFY2(qAbs(all.total(held, s, t.fx.socket->latestPrices(), t.fx.clock) - each) < 1e-6, step.name);
    }
  }
}

void ForexTradeBookTest::twentyTicksOneRebuild() {
  TradeBookFixture t;
  auto model = t.model();
  // Lets a rebuild still waiting from the setup go through first, so that the count taken next
  // includes it.
  t.frame();
  const int before = model->rebuilds();
  // The ticks alternate between two symbols, so the rebuilds are shown to be joined across symbols
  // too. The prices are of no matter here, as just the rebuilds are counted.
  for (int i = 0; i < 20; ++i) QVERIFY(t.fx.pushPrice(i % 2 ? "EURUSD" : "XAUUSD", 1.08 + i * 1e-4, 1.0802 + i * 1e-4));
  // Between the last tick and the frame no rebuild has run, but one is marked as waiting.
  QCOMPARE(model->rebuilds(), before);
  QVERIFY(model->isRebuildPending());
  t.frame();
  QCOMPARE(model->rebuilds(), before + 1);
  // A frame without new ticks must not rebuild again, which shows that the waiting mark was
  // cleared.
  t.frame();
  QCOMPARE(model->rebuilds(), before + 1);
}

void ForexTradeBookTest::silentRefreshNeverShowsProgress() {
  TradeBookFixture t;
  auto model = t.model();
  QList<bool> shown;
  // Notes the progress flag at each change signal, so that even a brief flash of the bar between
  // two checks would be caught.
  QObject::connect(model.get(), &ForexTradeBookModel::changed, model.get(),
                   [&] { shown.append(model->view().refreshing); });
  const int before = t.fx.countFor(test::kPositionsPath, test::kLiveId);
  // Moves the fixture's clock by the length of the silent refresh, so the test need not wait for
  // real time to pass.
  t.fx.clock.advance(ForexTradeBookModel::kSilentRefreshMs);
  QVERIFY(test::waitUntil([&] { return t.fx.countFor(test::kPositionsPath, test::kLiveId) > before; }));
  // The wait above ends when the request reaches the server. This pause leaves time for the answer
  // to come back and reach the model.
  t.fx.settle(150);
  // Without a recorded change the next line would pass on an empty list and prove nothing.
  QVERIFY(!shown.isEmpty());  // the refreshed lists were rebuilt
  QVERIFY(!shown.contains(true));
  // A refresh asked for shows the bar until it ends.
  shown.clear();
  // Awaiting the refresh means both ends have been signalled: the first record shows the bar, the
  // last one shows it gone.
  test::await(model->refresh());
  QCOMPARE(shown.first(), true);
  QCOMPARE(shown.last(), false);
}

// ---- Page -----------------------------------------------------------------------

void ForexTradeBookTest::pageShowsTheBook() {
  TradeBookFixture t;
  auto* page = new ForexTradeBookPage({.services = t.services()});
  TradeBookWindow w(page);
  // The page fills as answers arrive, so the texts and rows are read after its model has come to
  // rest.
  t.settled(*page->model());

  QCOMPARE(page->titleText(), ForexTradeBookPage::kTitle);
  QCOMPARE(page->pnlText(), QStringLiteral("-21.05 USD"));  // 16.20 - 37.25, no ticks yet
  QCOMPARE(page->pnlColor(), QColor(0xD93025));
  QCOMPARE(page->headerSwitcher()->look().label, test::kLiveLogin);
  QCOMPARE(page->headerSwitcher()->look().tag, std::optional<QString>(QStringLiteral("LIVE")));
  QStringList labels;
  for (const ForexSummaryLine& l : page->summaryShown()) labels.append(l.label);
  QCOMPARE(labels, (QStringList{"Balance:", "Equity:", "Margin:", "Free margin:"}));
  QVERIFY(page->showsFunding());
  QCOMPARE(page->positionTiles().size(), 2);
  // The button on the band of positions goes with there being positions: the test of an empty book
  // expects the band without it.
  QVERIFY(page->positionsBand()->moreButton());
  QVERIFY(page->noPositionsText().isEmpty());
  QVERIFY(page->ordersBand());
  QCOMPARE(page->orderRows().size(), 1);
  QCOMPARE(page->orderRows()[0]->look().price, QStringLiteral("at 149.500"));
  QCOMPARE(page->orderRows()[0]->look().detail, QStringLiteral("limit buy 0.20"));
  QCOMPARE(page->orderRows()[0]->cancelButton()->text(), QStringLiteral("Cancel"));
  QVERIFY(!page->isProgressShown());

  // A tick moves the row in place and the header with it.
  Mt5PositionTile* first = page->positionTiles()[0];
  QVERIFY(t.fx.pushPrice("EURUSD", 1.0900, 1.0902));
  t.frame();
  // The same pointer means that the tile was updated and not replaced. The total is then 55.00 -
  // 37.25 = 17.75, and its colour changes with the sign.
  QCOMPARE(page->positionTiles()[0], first);
  QCOMPARE(first->input().position.currentPrice, std::optional(1.09));
  QCOMPARE(page->pnlText(), QStringLiteral("17.75 USD"));
  QCOMPARE(page->pnlColor(), QColor(0x1A73E8));
  // A tap expands the row; only that row is built again.
  Mt5PositionTile* second = page->positionTiles()[1];
  page->model()->toggleExpanded(QStringLiteral("7f3a91"));
  // Reads the tile from the page again, because the expanded row may be a different widget than
  // before. The neighbour must still be the same one.
  QVERIFY(page->positionTiles()[0]->input().expanded);
  QCOMPARE(page->positionTiles()[1], second);
  // Requests under way show on their rows.
  page->model()->setBusy(QStringLiteral("7f3a92"), true);
  // A mark set in the model shows on the row without a frame or an answer from the server.
  QVERIFY(page->positionTiles()[1]->input().isClosing);
  page->model()->setCancelling(QStringLiteral("9c02"), true);
  QCOMPARE(page->orderRows()[0]->cancelButton()->text(), QStringLiteral("Canceling\u2026"));
  QVERIFY(!page->orderRows()[0]->cancelButton()->isEnabled());
  page->model()->setBusy(QStringLiteral("7f3a92"), false);
  page->model()->setCancelling(QStringLiteral("9c02"), false);
  QVERIFY(page->orderRows()[0]->cancelButton()->isEnabled());
  // A fill adds its row after the others, which stay the same widgets.
  const QList<Mt5PositionTile*> held = page->positionTiles();
  // The session adds the position from the order result, without a push from the socket, and the
  // row is there when the call returns.
  t.fx.s().applyOptimisticEntryFromOrderResult(Json{{"positionId", "7f3a99"}, {"entryPrice", 1.09}}, test::kLiveId, 100,
                                               "MARKET", "BUY", 1.09, 0.1, "EURUSD");
  QCOMPARE(page->positionTiles().size(), 3);
  QCOMPARE(page->positionTiles().mid(0, 2), held);
  QCOMPARE(page->positionTiles()[2]->input().position.id, QStringLiteral("7f3a99"));
  // "New Order" opens the ticket without a symbol of its own.
  QTest::mouseClick(page->newOrderButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return w.find<Mt5OrderTicketSheet>() != nullptr; }));
  // The sheet lies over the page, so it is closed before the next click on the page.
  BottomSheet::containing(w.find<Mt5OrderTicketSheet>())->dismiss();
  t.fx.settle();
  // "Sort / Refresh" reloads the tickets.
  const int positionCalls = t.fx.countFor(test::kPositionsPath, test::kLiveId);
  QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
  // The bar must show as soon as the click has been handled, before any answer has come.
  QVERIFY(page->isProgressShown());
  QVERIFY(test::waitUntil([&] { return t.fx.countFor(test::kPositionsPath, test::kLiveId) > positionCalls; }));
  QVERIFY(test::waitUntil([&] { return !page->isProgressShown(); }));

  // The DEMO account: no funding row, no positions, no orders.
  t.fx.s().selectAccountById(test::kDemoId);
  QVERIFY(test::waitUntil([&] { return page->headerSwitcher()->look().label == test::kDemoLogin; }));
  // Waits for the end of the refresh as well: the rows of the former account may be gone while the
  // new account's lists are still being read.
  QVERIFY(test::waitUntil([&] { return page->positionTiles().isEmpty() && !page->model()->view().refreshing; }));
  QVERIFY(!page->showsFunding());
  QCOMPARE(page->titleText(), ForexTradeBookPage::kTitle);
  // With no positions there is no floating profit to name, so the text is empty and not "0.00
  // USD".
  QVERIFY(page->pnlText().isEmpty());
}

// A pending order whose lots, side or type change at the same price shows its new
// text, in the same row.
void ForexTradeBookTest::pendingOrderRowFollowsItsOrder() {
  TradeBookFixture t;
  auto* page = new ForexTradeBookPage({.services = t.services()});
  TradeBookWindow w(page);
  t.settled(*page->model());
  ForexPendingOrderRow* row = page->orderRows()[0];
  QCOMPARE(row->look().detail, QStringLiteral("limit buy 0.20"));
  Json changed = test::terminalOrders();
  // Side, type and lots change while the price stays. A row that compared prices alone to see
  // whether it is up to date would keep its old text.
  changed[0]["lots"] = 0.5;
  changed[0]["side"] = "SELL";
  changed[0]["type"] = "STOP";
  t.fx.ordersByAccount.insert(test::kLiveId, changed);
  test::await(page->model()->refresh());
  QCOMPARE(page->orderRows().size(), 1);
  // The same pointer shows that the row took over the new order and was not built again.
  QCOMPARE(page->orderRows()[0], row);
  QCOMPARE(row->look().detail, QStringLiteral("stop sell 0.50"));
  QCOMPARE(row->look().detailColor, Mt5Colors::kSellRed);
  QCOMPARE(row->look().stripe, Mt5Colors::kSellOrange);
  QCOMPARE(row->look().price, QStringLiteral("at 149.500"));
}

// Thousands of positions: only the rows in sight (and a margin) are widgets, placed
// where the whole list would put them, and scrolling shows the others.
void ForexTradeBookTest::largeBookBuildsTheRowsInSight() {
  TradeBookFixture t;
  auto* page = new ForexTradeBookPage({.services = t.services()});
  TradeBookWindow w(page);
  t.settled(*page->model());
  QList<ForexPosition> book;
  // Together with the two positions of the fixture this gives 3002 rows. The new ones are added at
  // the end, so the last row is big-2999, and its odd number makes it a SELL.
  for (int i = 0; i < 3000; ++i) {
    book.append(bookPosition(QStringLiteral("big-%1").arg(i), QStringLiteral("EURUSD"),
                             i % 2 ? QStringLiteral("SELL") : QStringLiteral("BUY"), 0.01, 1.08));
  }
  emit t.fx.socket->positionsStream(book);
  const ForexTradeBookModel& model = *page->model();
  const qsizetype rows = model.view().positionRows;
  QCOMPARE(rows, 3002);
  auto* scroll = page->findChild<QScrollArea*>();
  // The scroll range follows from the layout, which may come later than the push. A range this
  // long shows that the rows without widgets are counted in the height.
  QVERIFY(test::waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 100'000; }));

  // Each tile shows its row, right below the one before it and its divider.
  const auto tilesShowTheirRows = [&] {
    const QList<Mt5PositionTile*> tiles = page->positionTiles();
    if (tiles.isEmpty() || tiles.size() > 100) return false;
    for (qsizetype i = 0; i < tiles.size(); ++i) {
      if (tiles[i]->input().position.id != model.positionAt(page->firstTileRow() + i).id) return false;
      if (!tiles[i]->isVisible()) return false;
      if (i > 0 && tiles[i]->geometry().top() != tiles[i - 1]->geometry().bottom() + 2) return false;
    }
    return true;
  };
  QVERIFY(tilesShowTheirRows());
  QCOMPARE(page->firstTileRow(), 0);
  // Remembers the widgets in use at the top, to tell later whether some of them are at work at the
  // bottom.
  const QList<Mt5PositionTile*> top = page->positionTiles();

  // At the bottom: the last row is built, the rows' box ends below it, the tiles of
  // the top are reused.
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  // Scrolling builds the new tiles in its own time, so the test waits until the last one shows the
  // last row.
  QVERIFY(test::waitUntil([&] { return page->positionTiles().last()->input().position.id == u"big-2999"; }));
  QVERIFY(tilesShowTheirRows());
  Mt5PositionTile* last = page->positionTiles().last();
  // Nothing lies below the last row: the box ends after the tile's last pixel and one more for the
  // divider. A wrong height for the rows left out would show here as a gap or as cut-off rows.
  QCOMPARE(last->parentWidget()->height(), last->geometry().bottom() + 2);
  const QList<Mt5PositionTile*> bottom = page->positionTiles();
  QVERIFY(std::any_of(bottom.cbegin(), bottom.cend(), [&](Mt5PositionTile* tile) { return top.contains(tile); }));

  // A tick reaches the rows in sight; the floating profit counts every position.
  QVERIFY(t.fx.pushPrice("EURUSD", 1.0900, 1.0902));
  t.frame();
  QCOMPARE(last->input().position.currentPrice, std::optional(1.0902));  // big-2999 is a sell: valued at the ask
  // The total must cover the positions without a widget too, which are nearly all of them.
  QVERIFY(qAbs(model.view().figures.floatingPnl - eachPositionsProfit(t)) < 1e-6);
  QVERIFY(!QImage(test::saveScreen(&w.window, QStringLiteral("forex_trade_book_3002_rows_bottom"))).isNull());

  // Expanding a row in sight moves the rows below it down, the others keep their widgets.
  const qsizetype row = page->firstTileRow() + page->positionTiles().size() / 2;
  const QString id = model.positionAt(row).id;
  Mt5PositionTile* next = page->positionTiles()[row - page->firstTileRow() + 1];
  page->model()->toggleExpanded(id);
  QVERIFY(tilesShowTheirRows());
  Mt5PositionTile* expanded = page->positionTiles()[row - page->firstTileRow()];
  QVERIFY(expanded->closeButton());
  QCOMPARE(page->positionTiles()[row - page->firstTileRow() + 1], next);
  // The height is the end of the last tile plus the rows below it, each a tile's height and one
  // pixel. If the tiles begin at row 2980 and there are 20, the last one is row 2999, and 3002 - 1
  // - 2999 = 2 rows follow.
  QCOMPARE(last->parentWidget()->height(),
           page->positionTiles().last()->geometry().bottom() + 2 +
               int(rows - 1 - (page->firstTileRow() + page->positionTiles().size() - 1)) *
                   (page->positionTiles().last()->height() + 1));

  // Back at the top, the first rows show again.
  scroll->verticalScrollBar()->setValue(0);
  QVERIFY(test::waitUntil([&] { return page->firstTileRow() == 0; }));
  QVERIFY(tilesShowTheirRows());
  QCOMPARE(page->positionTiles()[0]->input().position.id, QStringLiteral("7f3a91"));
}

void ForexTradeBookTest::pageWithoutOrdersOrPositions() {
  TradeBookFixture t(false);
  t.fx.scriptTerminal();
  // Set after scriptTerminal so that the empty lists stand in place of the scripted ones, and
  // before the start so that the first read finds them.
  t.fx.positionsByAccount.insert(test::kLiveId, Json::array());
  t.fx.ordersByAccount.insert(test::kLiveId, Json::array());
  t.fx.startWithAccount();
  auto* page = new ForexTradeBookPage({.services = t.services()});
  TradeBookWindow w(page);
  t.settled(*page->model());
  // The two sections differ when empty: the one for positions stays and says so in words, the one
  // for orders goes away with its band.
  QCOMPARE(page->noPositionsText(), ForexTradeBookPage::kNoPositionsText);
  QVERIFY(!page->positionsBand()->moreButton());
  QVERIFY(!page->ordersBand());
  QVERIFY(page->orderRows().isEmpty());
  QVERIFY(page->pnlText().isEmpty());
}

void ForexTradeBookTest::pageWithoutAccount() {
  TradeBookFixture t(false);
  test::await(t.fx.s().initialize());
  t.fx.settle(150);
  int empties = 0;
  // Counts the calls, so that the check below can tell one call from several.
  auto* page = new ForexTradeBookPage({.services = t.services(), .onNoAccounts = [&](QWidget*) { ++empties; }});
  TradeBookWindow w(page);
  t.fx.settle(150);
  QVERIFY(page->showsNoAccount());
  QCOMPARE(page->emptySwitcher()->look().label, ForexAccountSwitcher::kSelectAccount);
  const int positionCalls = t.fx.server.countTo(test::kPositionsPath);
  // Awaited to its end, so a request it might have sent would be in the count by now.
  test::await(page->model()->refresh());
  QCOMPARE(t.fx.server.countTo(test::kPositionsPath), positionCalls);  // nothing to refresh
  const int accountCalls = t.fx.server.countTo(test::kAccountsPath);
  // Opening the switcher reads the accounts again before giving up. The callback runs because that
  // read found none.
  test::await(page->emptySwitcher()->open());
  QCOMPARE(t.fx.server.countTo(test::kAccountsPath), accountCalls + 1);
  QCOMPARE(empties, 1);
  // An account arriving brings the page to life.
  t.fx.scriptTerminal();
  // The page is not touched here. It must notice the first account through the session and fill
  // itself with the two positions.
  t.fx.loadAccounts();
  QVERIFY(test::waitUntil([&] { return !page->showsNoAccount() && page->positionTiles().size() == 2; }));
}

void ForexTradeBookTest::failedAccountsLoadShowsItsErrorAndRetries_data() {
  QTest::addColumn<QString>("theme");
  QTest::addColumn<int>("width");
  QTest::newRow("light narrow") << "light" << 360;
  QTest::newRow("dark wide") << "dark" << 900;
}

void ForexTradeBookTest::failedAccountsLoadShowsItsErrorAndRetries() {
  QFETCH(QString, theme);
  QFETCH(int, width);
  // Set before the page is built, so that its widgets start out in the theme of this row.
  AppThemeHost::instance().apply(theme == "dark" ? AppThemes::darkTheme() : AppThemes::lightTheme());
  TradeBookFixture t(false);
  // The handler refers to this flag, so flipping it later changes the server's answers without a
  // new handler.
  bool refusing = true;
  t.fx.server.on("GET", test::kAccountsPath, [&](const backend::RecordedRequest&) {
    // NaN is not valid JSON, so the answer arrives in good order and fails when it is read.
    if (refusing) return backend::Reply::text("{\"data\":[{\"id\":NaN}]}");
    return backend::Reply::json(Json{{"data", t.fx.accounts}});
  });
  test::await(t.fx.s().initialize());
  auto* page = new ForexTradeBookPage({.services = t.services()});
  TradeBookWindow w(page, width, 640);

  // The error and its retry button instead of "Select a trading account".
  QVERIFY(test::waitUntil([&] { return page->loadErrorView()->isVisible(); }));
  QVERIFY(page->showsNoAccount());
  QVERIFY(!page->emptySwitcher()->isVisible());
  const QString text = page->loadErrorView()->messageLabel()->text();
  // Checks just the fixed beginning, as the words after it depend on the reason for the failure.
  // They are printed if the check fails.
  QVERIFY2(text.startsWith(u"Could not load your trading accounts: "), qPrintable(text));
  QVERIFY(!QImage(test::saveScreen(&w.window,
                                   QStringLiteral("forex_trade_book_accounts_error_%1_%2").arg(theme).arg(width)))
               .isNull());

  // The backend is well again: the button loads the accounts and the book.
  t.fx.scriptTerminal();
  refusing = false;
  QTest::mouseClick(page->loadErrorView()->retryButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return !page->showsNoAccount() && page->positionTiles().size() == 2; }));
  QVERIFY(!page->loadErrorView()->isVisible());
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void ForexTradeBookTest::fundingPushesPagesAndRefreshesAccounts() {
  TradeBookFixture t;
  auto* page = new ForexTradeBookPage({.services = t.services()});
  TradeBookWindow w(page);
  t.settled(*page->model());
  // Both buttons go through the same round: open a page, come back, and see the accounts read
  // once.
  for (QPushButton* button : {page->depositButton(), page->withdrawButton()}) {
    const int accountCalls = t.fx.server.countTo(test::kAccountsPath);
    button->click();
    // The book stays at the bottom of the stack and the funding page lies on top of it.
    QVERIFY(test::waitUntil([&] { return w.stack->depth() == 2; }));
    if (button == page->depositButton()) {
      // DEPOSIT opens the deposit page for the shown account.
      auto* deposit = qobject_cast<ForexDepositPage*>(w.stack->top());
      QVERIFY(deposit);
      QCOMPARE(deposit->model()->account().id, test::kLiveId);
    } else {
      // WITHDRAW opens the withdraw page for the shown account.
      auto* withdraw = qobject_cast<ForexWithdrawPage*>(w.stack->top());
      QVERIFY(withdraw);
      QCOMPARE(withdraw->model()->account().id, test::kLiveId);
      QCOMPARE(withdraw->appBar()->title(), QStringLiteral("Withdraw Funds"));
    }
    // Opening the page must not read the accounts by itself; the read belongs to the return, when
    // a payment may have changed the balance.
    QCOMPARE(t.fx.server.countTo(test::kAccountsPath), accountCalls);
    w.stack->pop();
    QVERIFY(test::waitUntil([&] { return t.fx.server.countTo(test::kAccountsPath) == accountCalls + 1; }));
    // Lets the refresh run out before the next round takes its count, or a late read would be put
    // down to the wrong button.
    t.fx.settle(120);
  }
}

// ---- Switcher and picker ----------------------------------------------------------

void ForexTradeBookTest::chipLooks_data() {
  // The account is given as JSON text, and empty text means no account at all. Size and width hang
  // on compact alone: 12.5 and 105 when compact, 13.5 and 180 in full.
  QTest::addColumn<QByteArray>("account");
  QTest::addColumn<bool>("compact");
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("tag");
  QTest::addColumn<double>("size");
  QTest::addColumn<double>("width");
  QTest::newRow("none") << QByteArray() << true << "Select account"
                        << "" << 12.5 << 105.0;
  QTest::newRow("live, full") << QByteArray(R"({"id": "l", "accountId": "123", "type": "LIVE"})") << false << "123"
                              << "LIVE" << 13.5 << 180.0;
  // The label falls back step by step: the number, then the id, then the words asking for a
  // choice.
  QTest::newRow("empty number: the id") << QByteArray(R"({"id": "acc-9", "accountId": "", "type": "live"})") << true
                                        << "acc-9"
                                        << "LIVE" << 12.5 << 105.0;
  QTest::newRow("no number nor id") << QByteArray(R"({"id": "", "accountId": "", "type": "DEMO"})") << true
                                    << "Select account"
                                    << "DEMO" << 12.5 << 105.0;
  // The chip knows two tags. LIVE in any case of letters gives LIVE, and another type such as PRO
  // gives DEMO.
  QTest::newRow("other types show DEMO") << QByteArray(R"({"id": "x", "accountId": "9", "type": "PRO"})") << true << "9"
                                         << "DEMO" << 12.5 << 105.0;
}

void ForexTradeBookTest::chipLooks() {
  QFETCH(QByteArray, account);
  QFETCH(bool, compact);
  // Empty text is sorted out before parsing, as it is not valid JSON.
  const std::optional<ForexAccount> shown =
      account.isEmpty() ? std::nullopt : std::optional(ForexAccount::fromJson(json::parse(account)));
  const ForexAccountChipLook look = ForexAccountChipLook::of(shown, compact);
  QTEST(look.label, "label");
  // A missing tag is compared as an empty string, which lets one text column serve both cases.
  QTEST(look.tag.value_or(QString()), "tag");
  QTEST(look.labelSize, "size");
  QTEST(double(look.labelMaxWidth), "width");
}

void ForexTradeBookTest::chipWithoutAccountsCallsOnEmpty() {
  TradeBookFixture t(false);
  int empties = 0;
  // The session was not started, so the chip has no account to show and the tap has to find out by
  // itself whether there are any.
  auto* chip = new ForexAccountSwitcher(
      t.services(), std::nullopt, [&] { ++empties; }, true);
  TradeBookWindow w(chip);
  QVERIFY(!chip->look().tag);
  QTest::mouseClick(chip, Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return empties == 1; }));
  // One read for one tap, and no sheet, as there is nothing to choose from.
  QCOMPARE(t.fx.server.countTo(test::kAccountsPath), 1);
  QVERIFY(!w.find<ForexAccountPickerSheet>());
  // With accounts the tap opens the picker and follows the session.
  t.fx.scriptTerminal();
  t.fx.loadAccounts();
  // The chip was built without an account and is not built again; its label has to follow the
  // session.
  QCOMPARE(chip->look().label, test::kLiveLogin);
  QTest::mouseClick(chip, Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return w.find<ForexAccountPickerSheet>() != nullptr; }));
  QCOMPARE(empties, 1);
}

void ForexTradeBookTest::pickerRows() {
  TradeBookFixture t(false);
  t.fx.scriptTerminal();
  // An account without a number, to show that its row names it by its id.
  Json plain = test::account("plain-1", "", "DEMO");
  plain["balance"] = 75;
  t.fx.accounts.push_back(plain);
  t.fx.startWithAccount();
  // The push carries an equity of 10 310.50, which differs from the 10 278.95 expected below, so
  // showing the wrong one of the two would be noticed.
  QVERIFY(t.fx.pushBalance(test::kLiveLogin, 10300, 10310.5));
  // The active account's equity includes the profit of its positions, so these must have been read
  // before the rows are looked at.
  QVERIFY(test::waitUntil([&] { return t.fx.s().ticketsLoaded(); }));
  ForexAccountPickerSheet sheet(t.services(), {});
  QCOMPARE(sheet.emptyText(), QString());
  QStringList numbers, figures, ratios, tags;
  QList<bool> active;
  for (const ForexAccountPickerRow* row : sheet.rows()) {
    numbers.append(row->look().number);
    figures.append(row->look().figures);
    // A dash stands for a row without a ratio, so that the lists keep one entry for each row.
    ratios.append(row->look().ratio.value_or(QStringLiteral("-")));
    tags.append(row->look().tag);
    active.append(row->look().active);
  }
  // The LIVE account stands first here although DEMO is the first record in the backend's list.
  QCOMPARE(numbers, (QStringList{"12345678", "87654321", "plain-1"}));  // LIVE first
  QCOMPARE(tags, (QStringList{"LIVE", "DEMO", "DEMO"}));
  QCOMPARE(ratios, (QStringList{"1:100", "-", "-"}));
  QCOMPARE(active, (QList<bool>{true, false, false}));
  // The active account's equity is the headers': the pushed balance and the live
  // profit of its positions (16.20 - 37.25), not the equity the push carried.
  QCOMPARE(figures, (QStringList{"Balance: 10 300.00 USD  \u00B7  Equity: 10 278.95",
                                 "Balance: 100 000.00 USD  \u00B7  Equity: 100 000.00",
                                 "Balance: 75.00 USD  \u00B7  Equity: 75.00"}));
}

void ForexTradeBookTest::pickerChoosesAccount() {
  TradeBookFixture t;
  auto* host = new QWidget;
  TradeBookWindow w(host);
  bool closed = false;
  // A coroutine lambda finds its captures in the lambda object, not in the coroutine's frame, so
  // opening has to live until the task has ended. That is why it is a named local and the task is
  // awaited before the test returns.
  auto opening = [&]() -> QCoro::Task<void> {
    co_await ForexAccountSwitcher::showPicker(host, t.services(), {});
    closed = true;
  };
  auto task = opening();
  QVERIFY(test::waitUntil([&] { return w.find<ForexAccountPickerSheet>() != nullptr; }));
  auto* sheet = w.find<ForexAccountPickerSheet>();
  QCOMPARE(sheet->rows().size(), 2);
  // The second row is DEMO, while the fixture starts with LIVE, so the choice really changes the
  // active account.
  QTest::mouseClick(sheet->rows()[1], Qt::LeftButton);
  // The flag is set after the awaited picker returns, so this shows that a choice closes the sheet
  // without further clicks.
  QVERIFY(test::waitUntil([&] { return closed; }));
  QCOMPARE(t.fx.s().activeAccount()->id, test::kDemoId);
  test::await(std::move(task));
}

namespace {

// The equity a picker row shows ("1 250.00"), from "Balance: …  ·  Equity: 1 250.00".
QString pickerEquity(const ForexAccountPickerRow* row) {
  // Takes all that follows the words "Equity: ". If they are missing the result is empty and the
  // comparison fails.
  return row->look().figures.section(QStringLiteral("Equity: "), 1);
}

// An empty result means that the summary has no such line, which no expected amount can match.
QString summaryValue(const ForexTradeBookPage* page, const QString& label) {
  for (const ForexSummaryLine& line : page->summaryShown()) {
    if (line.label == label) return line.value;
  }
  return {};
}

}  // namespace

// One account has one equity on screen: the picker opened over the trade book shows
// the active account's equity as the book's header does, from the live prices of
// its positions, also as prices move while it is open; another account shows its
// freshest figures (a push after the accounts were read, else the accounts' answer).
void ForexTradeBookTest::pickerShowsTheEquityTheHeaderShows_data() {
  test::addDesktopScreenRows();
}

void ForexTradeBookTest::pickerShowsTheEquityTheHeaderShows() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  // Runs on each way out of the test, also when a failed check returns early, so the dark theme
  // does not leak into the next row or test.
  const auto light = qScopeGuard([] { AppThemeHost::instance().apply(AppThemes::lightTheme()); });
  TradeBookFixture t;
  auto* page = new ForexTradeBookPage({.services = t.services()});
  TradeBookWindow w(page, window.width(), window.height());
  t.settled(*page->model());
  // The accounts' answer said 10 262.45; the positions' live profit says otherwise.
  QVERIFY(t.fx.pushPrice("EURUSD", 1.0850, 1.0852));
  t.frame();
  const QString header = summaryValue(page, QStringLiteral("Equity:"));
  // The buy earns (1.0850 - 1.0845) x 0.1 x 100 000 = 5.00 and the gold position keeps its stored
  // -37.25, so 10 250 becomes 10 217.75.
  QCOMPARE(header, formatMt5Money(10250 + 5.0 - 37.25));

  QTest::mouseClick(page->headerSwitcher(), Qt::LeftButton);
  ForexAccountPickerSheet* sheet = nullptr;
  // The lambda stores what it finds, so the sheet that ended the wait is the one used below.
  QVERIFY(test::waitUntil([&] { return (sheet = w.find<ForexAccountPickerSheet>()) != nullptr; }));
  QCOMPARE(sheet->rows().size(), 2);
  const ForexAccountPickerRow* live = sheet->rows()[0];
  const ForexAccountPickerRow* demo = sheet->rows()[1];
  QCOMPARE(live->look().number, test::kLiveLogin);
  QCOMPARE(pickerEquity(live), header);

  // Prices move while the picker is open: the book and the picker move together.
  QVERIFY(t.fx.pushPrice("EURUSD", 1.0900, 1.0902));
  t.frame();
  // The buy now earns 55.00, which makes 10 267.75 in the header, and the row of the open picker
  // has to show the same text after the same frame.
  QCOMPARE(summaryValue(page, QStringLiteral("Equity:")), formatMt5Money(10250 + 55.0 - 37.25));
  QCOMPARE(pickerEquity(live), summaryValue(page, QStringLiteral("Equity:")));
  test::saveScreen(&w.window,
                   test::desktopScreenName(QStringLiteral("forex_account_picker_live_equity"), window, dark));

  // The other account: a push, then the accounts read again, then another push.
  QCOMPARE(pickerEquity(demo), formatMt5Money(100000));
  QVERIFY(t.fx.pushBalance(test::kDemoLogin, 100000, 100500));
  t.frame();
  // Takes the row from the sheet again and does not rely on the widget found earlier, since the
  // rows may be built anew.
  QCOMPARE(pickerEquity(sheet->rows()[1]), formatMt5Money(100500));
  // Index 0 is DEMO in the backend's list, whereas the sheet shows DEMO in its second row. The new
  // value lies below the pushed 100 500, so it is seen that the later source wins and not the
  // larger one.
  t.fx.accounts[0]["equity"] = 100250;
  test::await(sheet->reload());
  t.frame();
  QCOMPARE(sheet->rows()[1]->look().number, test::kDemoLogin);
  QCOMPARE(pickerEquity(sheet->rows()[1]), formatMt5Money(100250));
  QCOMPARE(pickerEquity(sheet->rows()[0]), summaryValue(page, QStringLiteral("Equity:")));
  // The push comes after the read and wins in turn. The three amounts differ, so each comparison
  // names its source without doubt.
  QVERIFY(t.fx.pushBalance(test::kDemoLogin, 100000, 100700));
  t.frame();
  QCOMPARE(pickerEquity(sheet->rows()[1]), formatMt5Money(100700));
  BottomSheet::containing(sheet)->dismiss();
}

void ForexTradeBookTest::pickerFollowsTheAccountsList() {
  // The trader chose DEMO and opened the picker; the backend then drops DEMO.
  TradeBookFixture t;
  t.fx.s().selectAccountById(test::kDemoId);
  auto* host = new QWidget;
  TradeBookWindow w(host);
  auto task = ForexAccountSwitcher::showPicker(host, t.services(), {});
  QVERIFY(test::waitUntil([&] { return w.find<ForexAccountPickerSheet>() != nullptr; }));
  // A QPointer turns null when the sheet is deleted, which makes the later check that the sheet is
  // still open a real one.
  QPointer<ForexAccountPickerSheet> sheet = w.find<ForexAccountPickerSheet>();
  QCOMPARE(sheet->rows().size(), 2);
  // Changes just the backend's list. The session learns of it with the refresh on the next line.
  t.fx.accounts.erase(0);  // the DEMO record
  test::await(t.fx.s().refreshAccounts());
  QVERIFY(t.fx.s().accountStanding() == ForexAccountStanding::removed);

  // Only the accounts listed now are offered, and the sheet stays for the choice.
  QVERIFY(sheet);
  QCOMPARE(sheet->rows().size(), 1);
  QCOMPARE(sheet->rows()[0]->look().number, test::kLiveLogin);
  // The LIVE account is not chosen on the trader's behalf: there is no active account until a row
  // is pressed.
  QVERIFY(!t.fx.s().activeAccount());
  QCOMPARE(sheet->noticeText(), QString());
  QTest::mouseClick(sheet->rows()[0], Qt::LeftButton);
  // The task ends when the sheet closes, so awaiting it shows that the choice was taken and leaves
  // no coroutine running.
  test::await(std::move(task));
  QCOMPARE(t.fx.s().activeAccount()->id, test::kLiveId);
  t.fx.settle();
}

// A tap that lands on a row as the answer dropping its account arrives chooses
// nothing and says why; once the accounts change again the words go with the
// choice they refused.
void ForexTradeBookTest::pickerNoticeGoesWhenTheAccountsChange() {
  TradeBookFixture t;
  auto* host = new QWidget;
  TradeBookWindow w(host);
  auto task = ForexAccountSwitcher::showPicker(host, t.services(), {});
  QVERIFY(test::waitUntil([&] { return w.find<ForexAccountPickerSheet>() != nullptr; }));
  QPointer<ForexAccountPickerSheet> sheet = w.find<ForexAccountPickerSheet>();
  // The row may be deleted while the new list is handled, so it is held in a QPointer that the
  // lambda can test before it presses a key.
  QPointer<ForexAccountPickerRow> demo = sheet->rows()[1];
  QCOMPARE(demo->look().number, test::kDemoLogin);
  // Presses Return on the DEMO row in the midst of the signal that brings the new list. A press
  // before or after the refresh would meet a settled list and miss this moment.
  const QMetaObject::Connection lands = connect(t.fx.session.get(), &ForexSession::accountsStream, this, [&] {
    if (demo) QTest::keyClick(demo, Qt::Key_Return);
  });
  // A copy of the record, kept so that the backend can list the same account again later.
  const Json dropped = t.fx.accounts[0];  // the DEMO record
  t.fx.accounts.erase(0);
  test::await(t.fx.s().refreshAccounts());
  // The connection must end here, or the refresh further down would press the key again and spoil
  // the check for a notice.
  disconnect(lands);
  QVERIFY(sheet);
  // The words on the sheet tell why nothing was chosen, and LIVE stays active as it was.
  QCOMPARE(sheet->noticeText(), ForexSession::kAccountRemovedText);
  QCOMPARE(t.fx.s().activeAccount()->id, test::kLiveId);

  // The backend lists DEMO again and the trader refreshes: the rows offer it, no words stand over them.
  t.fx.accounts.push_back(dropped);
  QTest::mouseClick(sheet->refreshButton(), Qt::LeftButton);
  // Waits for the end of loading too, since the notice is judged once the refresh is over.
  QVERIFY(test::waitUntil([&] { return sheet->rows().size() == 2 && !sheet->isLoading(); }));
  QCOMPARE(sheet->noticeText(), QString());
  QTest::mouseClick(sheet->rows()[1], Qt::LeftButton);
  test::await(std::move(task));
  QCOMPARE(t.fx.s().activeAccount()->id, test::kDemoId);
  t.fx.settle();
}

void ForexTradeBookTest::pickerListIsCapped() {
  TradeBookFixture t(false);
  t.fx.scriptTerminal();
  // Twelve more accounts and the two scripted ones make 14 rows, too many for a window 500 pixels
  // high.
  for (int i = 0; i < 12; ++i) {
    const std::string id = "demo-extra-" + std::to_string(i);
    t.fx.accounts.push_back(test::account(id.c_str(), id.c_str(), "DEMO"));
  }
  t.fx.startWithAccount();
  auto* host = new QWidget;
  TradeBookWindow w(host, 700, 500);
  auto task = ForexAccountSwitcher::showPicker(host, t.services(), {});
  QVERIFY(test::waitUntil([&] { return w.find<ForexAccountPickerSheet>() != nullptr; }));
  auto* sheet = w.find<ForexAccountPickerSheet>();
  QCOMPARE(sheet->rows().size(), 14);
  auto* list = sheet->findChild<QWidget*>(QStringLiteral("pickerList"));
  // All 14 rows exist, but the list may take up no more than its share of the window; the rest has
  // to be reached by scrolling.
  QVERIFY(list->height() <= int(500 * ForexAccountPickerSheet::kMaxListShare));
  QVERIFY(list->height() >= 200);  // the share of the window, not of a default size
  BottomSheet::containing(sheet)->dismiss();
  test::await(std::move(task));
}

void ForexTradeBookTest::pickerReloadWithoutAccountsCloses() {
  TradeBookFixture t;
  auto* host = new QWidget;
  TradeBookWindow w(host);
  int empties = 0;
  auto task = ForexAccountSwitcher::showPicker(host, t.services(), [&] { ++empties; });
  QVERIFY(test::waitUntil([&] { return w.find<ForexAccountPickerSheet>() != nullptr; }));
  auto* sheet = w.find<ForexAccountPickerSheet>();
  // A failed reload keeps the list and clears the loading state.
  t.fx.server.enqueue("GET", test::kAccountsPath, backend::Reply::dropConnection());
  test::await(sheet->reload());
  QCOMPARE(sheet->rows().size(), 2);
  QVERIFY(!sheet->isLoading());
  // The button must come back after a failure, or the trader could not ask again.
  QVERIFY(sheet->refreshButton()->isEnabled());
  // A failed read is not the same as an empty list, so the callback for having no accounts must
  // not run.
  QCOMPARE(empties, 0);
  // A reload that finds no accounts closes the sheet and calls on-empty.
  t.fx.accounts = Json::array();
  // Notices the deletion of the sheet without touching it, as the plain pointer is no longer good
  // once it has closed.
  QPointer<ForexAccountPickerSheet> watched(sheet);
  sheet->refreshButton()->click();
  QVERIFY(test::waitUntil([&] { return empties == 1; }));
  test::await(std::move(task));
  QVERIFY(test::waitUntil([&] { return watched.isNull(); }));
}

// ---- Account card -----------------------------------------------------------------

void ForexTradeBookTest::cardFigures_data() {
  QTest::addColumn<ForexAccount>("account");
  QTest::addColumn<std::optional<ForexAccountBalanceUpdate>>("pushed");
  QTest::addColumn<double>("floating");
  // The second row of figures is part of the list only when there is a bonus or credit above 0, so
  // the length of the list is checked as well: three values or six.
  QTest::addColumn<QStringList>("values");  // equity, free margin, leverage, then bonus, credit, margin
  QTest::addColumn<QString>("balance");

  // Without a leverage the card shows 1:100.
  ForexAccount plain = tradeBookAccount(1000, 100, 0, 0);
  plain.leverage = std::nullopt;
  QTest::newRow("no bonus, no leverage") << plain << std::optional<ForexAccountBalanceUpdate>() << 0.0
                                         << QStringList{"$1000.00", "$900.00", "1:100"} << "$1000.00";
  // Were they added, the equity would be 994.00. It stays at 1000.00, and the second row stays
  // hidden.
  ForexAccount negative = tradeBookAccount(1000, 100, -5, -1);
  negative.leverage = 500;
  QTest::newRow("negative bonus and credit count 0") << negative << std::optional<ForexAccountBalanceUpdate>() << 0.0
                                                     << QStringList{"$1000.00", "$900.00", "1:500"} << "$1000.00";
  // 1000 + 50 - 62.50 = 987.50, less the margin of 100 leaves 887.50. The bonus alone brings up
  // the whole second row, in which the missing credit reads $0.00.
  ForexAccount rich = tradeBookAccount(1000, 100, 50, std::nullopt);
  QTest::newRow("bonus shows the second row")
      << rich << std::optional<ForexAccountBalanceUpdate>() << -62.5
      << QStringList{"$987.50", "$887.50", "1:100", "$50.00", "$0.00", "$100.00"} << "$1000.00";
  // The pushed balance and credit give -12.50 + 10 = -2.50. An infinite margin would make the free
  // margin infinite too, so it counts as 0 and free margin equals equity. The minus sign stands
  // after the dollar sign.
  ForexAccountBalanceUpdate pushed;
  pushed.balance = -12.5;
  pushed.margin = std::numeric_limits<double>::infinity();
  pushed.credit = 10;
  QTest::newRow("pushed first, infinite margin counts 0")
      << tradeBookAccount(1000, 100) << std::optional(pushed) << 0.0
      << QStringList{"$-2.50", "$-2.50", "1:100", "$0.00", "$10.00", "$0.00"} << "$-12.50";
}

void ForexTradeBookTest::cardFigures() {
  QFETCH(ForexAccount, account);
  QFETCH(std::optional<ForexAccountBalanceUpdate>, pushed);
  QFETCH(double, floating);
  ForexAccountCard card({.account = account, .balanceUpdate = pushed, .floatingPnl = floating});
  QStringList values;
  // Reads the texts off the widgets in the order the card lists them, so what is compared is what
  // the card shows.
  for (const QvStat* stat : card.stats()) values.append(stat->valueText()->text());
  QTEST(values, "values");
  QTEST(card.balanceText(), "balance");
}

// Funding goes with the type LIVE, in any case of letters. The label asks another question,
// whether the type is DEMO, so PRO is called a Live account and yet has no funding buttons.
void ForexTradeBookTest::cardActionsAndLabel_data() {
  QTest::addColumn<QString>("type");
  QTest::addColumn<bool>("funding");
  QTest::addColumn<QString>("label");
  QTest::newRow("LIVE") << "LIVE" << true << "Live trading account 555";
  QTest::newRow("live, lower-case") << "live" << true << "Live trading account 555";
  QTest::newRow("DEMO") << "DEMO" << false << "Demo trading account 555";
  QTest::newRow("another type") << "PRO" << false << "Live trading account 555";
}

void ForexTradeBookTest::cardActionsAndLabel() {
  QFETCH(QString, type);
  QFETCH(bool, funding);
  ForexAccount account = tradeBookAccount(10, std::nullopt);
  account.accountId = QStringLiteral("555");
  account.type = type;
  int trades = 0;
  // Gives a deposit callback but none for withdrawing. The type decides whether the two buttons
  // exist, the callback whether a button can be pressed.
  ForexAccountCard card({.account = account, .onTrade = [&] { ++trades; }, .onDeposit = [] {}});
  QTEST(card.accessibleName(), "label");
  QCOMPARE(card.depositButton() != nullptr, funding);
  QCOMPARE(card.withdrawButton() != nullptr, funding);
  if (funding) {
    QVERIFY(card.depositButton()->isEnabled());
    QVERIFY(!card.withdrawButton()->isEnabled());  // no callback
  }
  card.tradeButton()->click();
  QCOMPARE(trades, 1);
  // With no callbacks at all the trade button is still there but disabled.
  ForexAccountCard inert({.account = account});
  QVERIFY(!inert.tradeButton()->isEnabled());
}

void ForexTradeBookTest::cardScreens() {
  ForexAccount live = tradeBookAccount(10250, 412.3, 150, std::nullopt);
  live.leverage = 100;
  ForexAccount demo = tradeBookAccount(100000, std::nullopt);
  demo.id = QStringLiteral("demo-1");
  demo.accountId = QStringLiteral("87654321");
  demo.type = QStringLiteral("DEMO");
  for (const bool dark : {false, true}) {
    // The theme is applied before the cards are made, so each picture shows cards built in its own
    // theme.
    AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
    QWidget host;
    // A bare QWidget in a window of its own is painted with its palette's background; this asks
    // for it outright, so the cards do not stand on an undefined ground in the picture.
    host.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(new ForexAccountCard({.account = live,
                                            .selected = true,
                                            .onTrade = [] {},
                                            .onDeposit = [] {},
                                            .onWithdraw = [] {},
                                            .floatingPnl = -21.05}));
    column->addWidget(new ForexAccountCard({.account = demo, .onTrade = [] {}}));
    // The width is fixed and the height follows from the content, so no card is cut off or
    // stretched.
    host.resize(420, host.sizeHint().height());
    host.show();
    // Gives layout and painting a turn before the picture is taken.
    QCoreApplication::processEvents();
    // Checks that a file was written, not what it shows; the pictures are there to be looked at.
    QVERIFY(QFileInfo::exists(test::saveScreen(
        &host, dark ? QStringLiteral("forex_account_cards_dark") : QStringLiteral("forex_account_cards_light"))));
  }
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void ForexTradeBookTest::blockedChoiceIsSaidInWords_data() {
  QTest::addColumn<QString>("theme");
  QTest::addColumn<int>("width");
  QTest::newRow("light narrow") << "light" << 360;
  QTest::newRow("dark wide") << "dark" << 900;
}

void ForexTradeBookTest::blockedChoiceIsSaidInWords() {
  // The trader chose DEMO; the backend lists it as suspended at the next start.
  QFETCH(QString, theme);
  QFETCH(int, width);
  AppThemeHost::instance().apply(theme == "dark" ? AppThemes::darkTheme() : AppThemes::lightTheme());
  TradeBookFixture t(false);
  t.fx.scriptTerminal();
  // Index 0 is the DEMO record. Choice, status and position are all set before the start, because
  // the session reads the stored choice and the account list then.
  t.fx.accounts[0]["status"] = "SUSPENDED";
  t.fx.positionsByAccount.insert(test::kDemoId, Json::array({test::position("dp1", "EURUSD", "demo-1")}));
  // Stands for a choice made in an earlier run: the session finds it in its preferences and is not
  // asked to select the account here.
  t.fx.prefs->setString(ForexSession::kActiveAccountKey, test::kDemoId);
  t.fx.startWithAccount();
  auto* page = new ForexTradeBookPage({.services = t.services()});
  TradeBookWindow w(page, width, 640);
  ForexTradeBookModel& model = *page->model();
  t.settled(model);
  // The blocked account's position is still read and shown; the block stops trading, not looking.
  QVERIFY(test::waitUntil([&] { return model.view().positionRows == 1; }));
  // Collects the model's notices in order, so the words of a refusal can be compared after the
  // call.
  QStringList notices;
  connect(&model, &ForexTradeBookModel::notice, this, [&](const QString& text) { notices.append(text); });

  // The book shows the chosen account and says it is blocked, with Try Again.
  QCOMPARE(model.view().account->id, test::kDemoId);
  QVERIFY(page->accountNoticeView()->isVisible());
  QCOMPARE(page->accountNoticeText(), ForexSession::kAccountBlockedText);
  QVERIFY(page->accountRetryButton()->isVisible());
  QVERIFY(!QImage(test::saveScreen(&w.window,
                                   QStringLiteral("forex_trade_book_account_blocked_%1_%2").arg(theme).arg(width)))
               .isNull());

  // A close pressed now is refused on the spot, in words, and nothing is sent.
  test::await(model.close(model.positionAt(0)));
  // value(0) gives an empty string if no notice came, so that case fails as a comparison and does
  // not stop on a bad index.
  QCOMPARE(notices.value(0), QStringLiteral("Close rejected: ") + ForexSession::kAccountBlockedText);
  // Leaves time for a request that should not have been sent to reach the server before they are
  // counted.
  t.fx.settle();
  QCOMPARE(t.fx.server.countTo(QStringLiteral("/api/forex/trade/positions/close")), 0);

  // The backend lifts the block: Try Again reads the accounts, and the words go.
  t.fx.accounts[0]["status"] = "ACTIVE";
  const int loads = t.fx.server.countTo(test::kAccountsPath);
  QTest::mouseClick(page->accountRetryButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return !page->accountNoticeView()->isVisible(); }));
  // One press makes one read of the accounts, and the choice of DEMO survives it.
  QCOMPARE(t.fx.server.countTo(test::kAccountsPath), loads + 1);
  QCOMPARE(model.view().account->id, test::kDemoId);
  // With the block gone the session has no reason left to refuse a trade, so the page's words and
  // the session's rule change together.
  QVERIFY(!t.fx.s().tradeRefusal());
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void ForexTradeBookTest::accountTheServerCannotFindIsSaidInWords_data() {
  QTest::addColumn<QString>("theme");
  QTest::addColumn<int>("width");
  QTest::newRow("light narrow") << "light" << 360;
  QTest::newRow("dark wide") << "dark" << 900;
}

void ForexTradeBookTest::accountTheServerCannotFindIsSaidInWords() {
  QFETCH(QString, theme);
  QFETCH(int, width);
  AppThemeHost::instance().apply(theme == "dark" ? AppThemes::darkTheme() : AppThemes::lightTheme());
  TradeBookFixture t;
  // Names LIVE as an express choice, so that the end of the test concerns an account the trader
  // picked.
  t.fx.s().selectAccountById(test::kLiveId);
  auto* page = new ForexTradeBookPage({.services = t.services()});
  TradeBookWindow w(page, width, 640);
  ForexTradeBookModel& model = *page->model();
  t.settled(model);
  QVERIFY(!page->accountNoticeView()->isVisible());
  QStringList notices;
  connect(&model, &ForexTradeBookModel::notice, this, [&](const QString& text) { notices.append(text); });
  // Waits until no request is under way, so that the next read is the one set off by moving the
  // clock and it meets the changed server.
  QVERIFY(test::waitUntil([&] { return t.fx.client->requestsInFlight() == 0; }));

  // The server loses sight of the account for a while: the book says so, with Try Again.
  t.fx.unknownAccounts.insert(test::kLiveId);
  t.fx.clock.advance(ForexSession::kTicketTimerMs);
  QVERIFY(test::waitUntil([&] { return page->accountNoticeView()->isVisible(); }));
  QCOMPARE(page->accountNoticeText(), QStringLiteral("The server cannot find this account right now."));
  QVERIFY(model.accountNoticeOffersRetry());
  QVERIFY(page->accountRetryButton()->isVisible());
  QCOMPARE(page->accountRetryButton()->text(), QStringLiteral("Try Again"));
  QVERIFY(!page->showsNoAccount());
  QVERIFY(!QImage(test::saveScreen(&w.window,
                                   QStringLiteral("forex_trade_book_account_not_found_%1_%2").arg(theme).arg(width)))
               .isNull());

  // A close pressed now is refused on the spot, in words, and nothing is sent.
  const int closes = t.fx.server.countTo(QStringLiteral("/api/forex/trade/positions/close"));
  test::await(model.close(model.positionAt(0)));
  QCOMPARE(notices.value(0), QStringLiteral("Close rejected: The server cannot find this account right now."));
  QCOMPARE(t.fx.server.countTo(QStringLiteral("/api/forex/trade/positions/close")), closes);

  // The server knows it again: Try Again asks at once, without waiting for the pause.
  t.fx.unknownAccounts.clear();
  // The clock is not moved between here and the press, so the read that follows comes from the
  // button and not from a pause running out.
  const int loads = t.fx.server.countTo(test::kAccountsPath);
  QTest::mouseClick(page->accountRetryButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return !page->accountNoticeView()->isVisible(); }));
  QCOMPARE(t.fx.server.countTo(test::kAccountsPath), loads + 1);
  QCOMPARE(model.account()->id, test::kLiveId);
  // The reads that followed have ended: the next one is the timer's own.
  QVERIFY(test::waitUntil([&] { return t.fx.client->requestsInFlight() == 0; }));
  t.fx.settle();

  // The account is gone from the list: the account choice, with the words over it.
  t.fx.unknownAccounts.insert(test::kLiveId);
  // Index 1 is the LIVE record. Now the account is both unknown to the server and missing from the
  // list, which turns a passing trouble into a lasting one.
  t.fx.accounts.erase(1);
  t.fx.clock.advance(ForexSession::kTicketTimerMs);
  QVERIFY(test::waitUntil([&] { return page->accountNoticeView()->isVisible(); }));
  // Two steps lead to the account choice: the timer's read brings up the notice, then the first
  // retry pause runs out and the accounts are read again, this time without LIVE. Moving the clock
  // past the pause before the notice shows would come too early.
  t.fx.clock.advance(RetrySchedule::kFirstPauseMs);
  QVERIFY(test::waitUntil([&] { return page->showsNoAccount(); }));
  QCOMPARE(page->noAccountText(), QStringLiteral("This account is no longer available. Choose an account."));
  QVERIFY(page->emptySwitcher()->isVisible());
  QVERIFY(!QImage(test::saveScreen(&w.window,
                                   QStringLiteral("forex_trade_book_account_removed_%1_%2").arg(theme).arg(width)))
               .isNull());
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}
