/*
 * Checks the pill that replaces the "Trade" label in the bottom bar with the floating profit: when
 * it shows, whose positions it sums, its colours and how often it is rebuilt. PillHarness runs a
 * session against scripted server replies, and show() puts a bar on that session, its socket and
 * its clock. Ticks and order results only mark the tracker's total as due; the rebuild comes when
 * the clock reaches the next frame. That is why most tests call frame() between an event and the
 * check of the pill.
 */
#include "features/home/trade_pill_test.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "core/theme/global_theme_extensions.h"
#include "features/forex/forex_session_harness.h"
#include "features/forex/presentation/utils/forex_live_values.h"
#include "features/home/presentation/models/trade_pill_tracker.h"
#include "features/home/presentation/utils/trade_pnl.h"
#include "features/home/presentation/widgets/custom_bottom_nav_bar.h"

using namespace qv;
using test::ForexSessionHarness;

namespace {

// Zero-based place of the Trade item in the bar; item 1 is Charts.
constexpr int kTrade = 2;
// Saturday 18 November 2023, 12:00 UTC.
constexpr qint64 kSaturdayNoonMs = 1'700'308'800'000LL;

// Current price and profit are the figures held by the server, apart from live ticks. The account
// defaults to a1, the one the harness makes active.
Json openPosition(const char* id, const char* symbol, double entry, double lots, double current, double profit,
                  const char* accountId = "a1") {
  Json p = test::position(id, symbol, accountId, entry, lots);
  p["currentPrice"] = current;
  p["profit"] = profit;
  return p;
}

// A session with account a1 active, the given positions on it, and its markets loaded.
struct PillHarness {
  // Declared before the window and so destroyed after it: the bar, a child of the window, is gone
  // before the session, socket and clock it works on.
  ForexSessionHarness fx;
  QWidget window;
  CustomBottomNavBar* bar = nullptr;
  QList<int> selected;

  explicit PillHarness(const Json& positions = Json::array()) {
    // The accounts, markets and positions are in place before the start, because starting the
    // session reads them.
    fx.accounts = Json::array({test::account("a1", "A-1", "LIVE"), test::account("a2", "A-2", "DEMO")});
    fx.marketsByAccount.insert("a1", Json::array({test::market("EURUSD"), test::market("GBPUSD"),
                                                  test::market("BTCUSD", "ACTIVE", "CRYPTO")}));
    fx.positionsByAccount.insert("a1", positions);
    fx.startWithAccount();
    fx.waitForRequests(test::kPositionsPath, 1);
    fx.settle();
    // Waits only when positions were given; with an empty list the condition could not come true
    // and the wait would run to its limit.
    if (!positions.empty()) test::waitUntil([&] { return !fx.s().openPositions().isEmpty(); });
  }

  // The window owns the bar through the parent argument, so the pointer kept here must not be
  // deleted.
  CustomBottomNavBar* show() {
    bar = new CustomBottomNavBar(
        homeTabs(), 0, [this](int i) { selected.append(i); }, borrowedSession(), fx.socket, fx.clock, &window);
    bar->setGeometry(0, 0, 480, CustomBottomNavBar::kHeight);
    window.resize(480, CustomBottomNavBar::kHeight);
    window.show();
    return bar;
  }
  // The deleter does nothing because the harness owns the session; the pointer is valid only as
  // long as the harness lives.
  std::shared_ptr<ForexSession> borrowedSession() {
    return std::shared_ptr<ForexSession>(fx.session.get(), [](ForexSession*) {});
  }
  void frame() { fx.clock.advance(16); }
  // Leaves the clock alone, unlike frame(), so many ticks can fall within one frame. The ask is
  // set 0.0002 above the bid.
  void tick(const char* symbol, double bid) {
    fx.socket->handleText(
        json::toQString(Json{{"type", "price"}, {"symbol", symbol}, {"bid", bid}, {"ask", bid + 0.0002}}.dump()));
  }
  // A market order the server accepted, shown at once.
  void optimisticEntry(double lots) {
    // Goes straight into the session, with no request to the server: a EURUSD buy on a1, entered
    // at 1.1.
    fx.s().applyOptimisticEntryFromOrderResult(Json{{"positionId", "p-opt"}, {"entryPrice", 1.1}}, "a1", 100, "MARKET",
                                               "BUY", 1.1, lots, "EURUSD");
  }
};

}  // namespace

void TradePillTest::noPositionsShowsTheLabel() {
  PillHarness h;
  CustomBottomNavBar* bar = h.show();
  QCOMPARE(bar->itemCount(), 5);
  QCOMPARE(bar->shownText(kTrade), QStringLiteral("Trade"));
  QCOMPARE(bar->shownText(1), QStringLiteral("Charts"));
  QVERIFY(!bar->pillText());
  QCOMPARE(bar->item(kTrade)->accessibleName(), QStringLiteral("Trade tab"));
  QCOMPARE(bar->item(1)->toolTip(), QStringLiteral("Charts"));
  test::saveScreen(&h.window, "home_bottom_bar_no_positions");
}

// The filter keeps a position whose account matches the active one by id (a1) or by login (A-1),
// and one that names no account. Of the four, only the a2 position is dropped; with no active
// account the filter lets that one through too.
void TradePillTest::otherAccountsPositionsGiveNoPill() {
  ForexAccount active;
  active.id = "a1";
  active.accountId = "A-1";
  ForexPosition own, byLogin, other, unassigned;
  own.accountId = "a1";
  byLogin.accountId = "A-1";
  other.accountId = "a2";
  const QList<ForexPosition> kept = positionsOfAccount({own, byLogin, other, unassigned}, active);
  QCOMPARE(kept.size(), 3);
  QCOMPARE(positionsOfAccount({other}, active).size(), 0);
  QCOMPARE(positionsOfAccount({other}, std::nullopt).size(), 1);

  // Over the session: only a position of another account is held.
  PillHarness h(Json::array({openPosition("p2", "EURUSD", 1.1, 0.1, 1.2, 5, "a2")}));
  CustomBottomNavBar* bar = h.show();
  QVERIFY(!bar->pillText());
  QCOMPARE(bar->shownText(kTrade), QStringLiteral("Trade"));
}

// The trader switches to a2 while a2's reads fail: a1's positions (one naming no
// account, which the account filter lets through) leave the pill at once; a2's own
// bring it back once read.
void TradePillTest::switchWithFailingReadsDropsThePill() {
  Json unnamed = openPosition("p0", "GBPUSD", 1.27, 0.1, 1.27, 3);
  unnamed.erase("accountId");
  PillHarness h(Json::array({openPosition("p1", "EURUSD", 1.1, 0.1, 1.2, 5), unnamed}));
  h.fx.positionsByAccount.insert("a2", Json::array({openPosition("p2", "EURUSD", 1.1, 0.1, 1.2, 2, "a2")}));
  CustomBottomNavBar* bar = h.show();
  QVERIFY(test::waitUntil([&] { return h.fx.s().openPositions().size() == 2; }));
  h.frame();
  QVERIFY(bar->pillText());

  bool failing = true;
  // An empty optional lets the request go on to its usual reply, so the 500 meets only a2's reads
  // of positions and orders.
  h.fx.server.setGate([&](const backend::RecordedRequest& r) -> std::optional<backend::Reply> {
    const bool reads = r.path == test::kPositionsPath || r.path == test::kOrdersPath;
    if (!failing || !reads || r.query.queryItemValue("accountId") != u"a2") return std::nullopt;
    return backend::Reply::json(Json{{"message", "Internal error"}}, 500);
  });
  h.fx.s().selectAccountById(QStringLiteral("a2"));
  h.frame();
  // Checked one frame after the switch, without waiting for the failing reads to end.
  QVERIFY(!bar->pillText());
  QCOMPARE(bar->shownText(kTrade), QStringLiteral("Trade"));
  // Once the error is recorded the pill is checked again: a failed read must not bring a1's
  // positions back.
  QVERIFY(test::waitUntil([&] { return h.fx.s().ticketsLoadError().has_value(); }));
  h.frame();
  QVERIFY(!bar->pillText());

  failing = false;
  h.fx.server.setGate({});
  test::await(h.fx.s().refreshTickets());
  h.frame();
  QVERIFY(bar->pillText());
  // Only a2's own position is left; both of a1's are gone, including the one without an account.
  QCOMPARE(h.fx.s().openPositions().size(), 1);
}

// The pill's total is the active account's positions' own live profits summed, after
// ticks and a fill; the tracker reads the session's list in place (no copy held).
void TradePillTest::totalIsEachOwnPositionsProfit() {
  // The list mixes a sell, a crypto pair and an a2 position, so a wrong sign, a wrong lot size or
  // a missing account filter would shift the sum.
  Json sell = openPosition("p2", "GBPUSD", 1.27, 0.4, 1.26, 3);
  sell["side"] = "SELL";
  PillHarness h(Json::array({openPosition("p1", "EURUSD", 1.1, 0.1, 1.2, 5), sell,
                             openPosition("p3", "BTCUSD", 40000, 0.01, 41000, 10),
                             openPosition("p4", "EURUSD", 1.0, 3, 1.1, 7, "a2")}));
  CustomBottomNavBar* bar = h.show();
  ForexSession& s = h.fx.s();
  // Works the sum out again at each step from the socket's latest prices, with p4 left out by the
  // account check.
  const auto expected = [&] {
    double sum = 0;
    for (const ForexPosition& p : s.openPositions()) {
      if (positionBelongsTo(p, s.activeAccount()))
        sum += livePositionProfit(s, p, h.fx.socket->latestPrices(), h.fx.clock);
    }
    return sum;
  };
  const auto check = [&](const char* step) {
    // QVERIFY2 returns from the lambda, not from the test, so a failed step does not stop the
    // later ones. It also keeps the next line from reading an empty total.
    QVERIFY2(bar->tracker()->total().has_value(), step);
    QVERIFY2(std::abs(*bar->tracker()->total() - expected()) < 1e-6, step);
    // QList shares its data between copies, so a copy kept by the tracker would make this list
    // report that it is not detached.
    QVERIFY2(s.openPositions().isDetached(), step);
  };
  h.frame();
  check("without ticks");
  h.tick("EURUSD", 1.15);
  h.tick("GBPUSD", 1.25);
  h.tick("BTCUSD", 42000);
  h.frame();
  check("after ticks");
  h.optimisticEntry(0.5);
  h.frame();
  check("after a fill");
  h.tick("EURUSD", 1.05);
  h.frame();
  check("after a tick of the filled symbol");
}

// A position entered at 1.1 with no tick has a profit of exactly 0. The pill must then show "0.00"
// in the profit colours, which differs from having no position, where the label stays.
void TradePillTest::zeroIsProfit() {
  PillHarness h;
  CustomBottomNavBar* bar = h.show();
  h.optimisticEntry(1.0);
  // The order result alone does not rebuild the total; the next frame does.
  QVERIFY(bar->tracker()->isRebuildPending());
  h.frame();
  QCOMPARE(bar->pillText().value_or(QString()), QStringLiteral("0.00"));
  QCOMPARE(bar->shownText(kTrade), QStringLiteral("0.00"));
  QCOMPARE(bar->item(kTrade)->accessibleName(), QStringLiteral("0.00 tab"));
  const bool dark = GlobalThemeExtensions(bar).isDarkMode();
  QCOMPARE(*bar->pillColors(), pnlPillColors(0, dark));
  QCOMPARE(bar->pillColors()->text, QColor(0x1A73E8));
  test::saveScreen(&h.window, "home_bottom_bar_pill_zero");
}

// A lot size that is not a number makes the total NaN. The text still reads "0.00", but the
// colours are those of a loss, unlike a true zero.
void TradePillTest::notANumberIsLoss() {
  PillHarness h;
  CustomBottomNavBar* bar = h.show();
  h.optimisticEntry(std::nan(""));
  h.frame();
  // The fallback of 0 makes this check fail if there is no total at all.
  QVERIFY(std::isnan(bar->tracker()->total().value_or(0)));
  QCOMPARE(bar->pillText().value_or(QString()), QStringLiteral("0.00"));
  QCOMPARE(bar->pillColors()->text, QColor(0xD93025));
}

// EURUSD gains 0.1 lots x 100 000 x 0.1 = 1 000 at its held price and 2 000 at the tick of 1.3.
// BTCUSD gains 100 x 10 = 1 000 at its tick of 110.
void TradePillTest::fxOnSaturdayUsesStoredFigures() {
  // EURUSD held at 1.2 (1 000 up); BTCUSD held at its entry, 100 coins (a lot is one coin).
  PillHarness h(
      Json::array({openPosition("p1", "EURUSD", 1.1, 0.1, 1.2, 7), openPosition("p2", "BTCUSD", 100, 100, 100, 0)}));
  // The market status has to be known and open, so the fallback on Saturday cannot come from a
  // status that was not loaded yet.
  test::waitUntil([&] { return h.fx.s().isMarketOpen("EURUSD") && h.fx.s().marketStatusFor("EURUSD"); });
  h.tick("EURUSD", 1.3);
  h.tick("BTCUSD", 110);
  QVERIFY(h.fx.socket->latestPrices().contains("EURUSD"));

  // On a weekday both last ticks count: 2 000 + 1 000.
  QCOMPARE(activeFloatingPnl(h.fx.session.get(), h.fx.socket.get(), h.fx.clock).value_or(0), 3000.0);

  // On Saturday the FX pair falls back to its held price, the crypto pair keeps its tick.
  h.fx.clock.setNow(kSaturdayNoonMs);
  QVERIFY(h.fx.s().isMarketOpen("EURUSD"));  // the server still calls it open
  QCOMPARE(activeFloatingPnl(h.fx.session.get(), h.fx.socket.get(), h.fx.clock).value_or(0), 2000.0);
  // The bar is made after the clock moved and has its first total without a frame.
  CustomBottomNavBar* bar = h.show();
  QCOMPARE(bar->pillText().value_or(QString()), QStringLiteral("2 000.00"));
}

void TradePillTest::burstOfTicksRebuildsOncePerFrame() {
  PillHarness h(Json::array({openPosition("p1", "EURUSD", 1.1, 0.1, 1.1, 0)}));
  CustomBottomNavBar* bar = h.show();
  TradePillTracker* tracker = bar->tracker();
  // Lets work left from the setup run first, so the count below starts from a quiet state.
  h.frame();
  const int before = tracker->rebuilds();
  int repaints = 0;
  QObject::connect(tracker, &TradePillTracker::rebuilt, [&] { ++repaints; });

  // 1,000 ticks of the open position's symbol within one frame: one rebuild.
  for (int i = 0; i < 1000; ++i) h.tick("EURUSD", 1.1 + 0.00001 * (i + 1));
  QCOMPARE(tracker->rebuilds(), before);
  QVERIFY(tracker->isRebuildPending());
  h.frame();
  QCOMPARE(tracker->rebuilds(), before + 1);
  QCOMPARE(repaints, 1);
  QCOMPARE(bar->pillText().value_or(QString()), QStringLiteral("100.00"));

  // Two frames of ticks: two rebuilds.
  h.tick("EURUSD", 1.1102);
  h.frame();
  h.tick("EURUSD", 1.1104);
  h.frame();
  QCOMPARE(tracker->rebuilds(), before + 3);

  // Ticks of symbols without a position: none, whether lower or upper case.
  QSignalSpy published(h.fx.socket.get(), &ForexWebSocketService::pricesStream);
  for (int i = 0; i < 1000; ++i) h.tick("GBPUSD", 1.27 + 0.00001 * (i + 1));
  QCOMPARE(published.size(), 1000);
  QVERIFY(!tracker->isRebuildPending());
  h.frame();
  QCOMPARE(tracker->rebuilds(), before + 3);
  QCOMPARE(repaints, 3);
}

// A click reports an index to the callback and leaves the selection as it was; the bar moves only
// when setCurrentIndex() is called. A click on the item already selected reports nothing.
void TradePillTest::clickOnTheSelectedItemDoesNothing() {
  PillHarness h;
  CustomBottomNavBar* bar = h.show();
  QTest::mouseClick(bar->item(0), Qt::LeftButton);
  QVERIFY(h.selected.isEmpty());
  QTest::mouseClick(bar->item(3), Qt::LeftButton);
  QCOMPARE(h.selected, QList<int>({3}));
  // The shell decides what is in front.
  QVERIFY(bar->item(0)->isChecked());
  QVERIFY(!bar->item(3)->isChecked());
  bar->setCurrentIndex(3);
  QVERIFY(bar->item(3)->isChecked());
}

void TradePillTest::worksWithoutForexServices() {
  // Declared before the window, so the clock outlives the bar that refers to it.
  ManualClock clock;
  QWidget window;
  // With no callback, session or socket the bar must still come up and show the plain label.
  auto* bar = new CustomBottomNavBar(homeTabs(), 0, {}, nullptr, nullptr, clock, &window);
  window.show();
  QVERIFY(!bar->pillText());
  QCOMPARE(bar->shownText(kTrade), QStringLiteral("Trade"));
}
