#include "features/forex/presentation/forex_chart_page_test.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "core/async/detached.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/theme/global_theme_extensions.h"
#include "core/utils/symbol_text.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/snack_bar_view.h"
#include "features/forex/chart/domain/chart_geometry.h"
#include "features/forex/chart/domain/indicators/chart_indicator_catalog.h"
#include "features/forex/chart/presentation/models/chart_hit_tests.h"
#include "features/forex/chart/presentation/native_candlestick_chart.h"
#include "features/forex/chart/presentation/widgets/chart_indicator_chips.h"
#include "features/forex/chart/presentation/widgets/chart_indicator_picker_sheet.h"
#include "features/forex/cross_pair_fixture.h"
#include "features/forex/presentation/forex_chart_page_harness.h"
#include "features/forex/presentation/models/forex_trade_book_model.h"
#include "features/forex/presentation/widgets/trade/forex_account_switcher.h"
#include "features/forex/presentation/widgets/trade/mt5_lot_size_dialog.h"
#include "features/forex/presentation/widgets/trade/mt5_one_click_trade_bar.h"
#include "features/forex/presentation/widgets/trade/mt5_order_ticket_sheet.h"
#include "features/forex/presentation/widgets/trade/mt5_pressable_row.h"
#include "support/screen_checks.h"

using namespace qv;
using test::ChartPageFixture;
using test::ChartPageWindow;

namespace {

const QString kWaitingQuote = QStringLiteral("Waiting for a fresh bid/ask quote");

ForexPosition chartPagePosition(const char* id, const char* symbol, const char* accountId = "live-1",
                                const char* status = "OPEN") {
  Json j = test::position(id, symbol, accountId);
  j["status"] = status;
  if (!*accountId) j.erase("accountId");
  return ForexPosition::fromJson(j);
}

QStringList chartPageIds(const QList<ForexPosition>& positions) {
  return test::idsOf(positions);
}

bool hasOptimisticEntry(const QList<ForexPosition>& positions) {
  for (const ForexPosition& p : positions) {
    if (p.id.startsWith(u"opt-pos-")) return true;
  }
  return false;
}

// The scripted terminal with one market changed before it starts.
void startWithMarket(ChartPageFixture& f, const char* symbol, const Json& changes) {
  f.fx.scriptTerminal();
  for (const QString& id : {test::kLiveId, test::kDemoId}) {
    Json markets = f.fx.marketsByAccount.value(id);
    for (Json& m : markets) {
      if (m["symbol"] == symbol) m.update(changes);
    }
    f.fx.marketsByAccount.insert(id, markets);
  }
  f.fx.startWithAccount();
  test::waitUntil([&] {
    return f.fx.s().markets().size() == 5 && f.fx.s().openPositions().size() == 2 &&
           f.fx.s().marketStatusFor(QStringLiteral("BTCUSD")).has_value();
  });
  f.fx.settle();
}

// The overlays of a kind on screen (closed ones linger until deleted).
template <class T>
QList<T*> shownOverlays(QWidget& window) {
  QList<T*> shown;
  for (T* overlay : window.findChildren<T*>()) {
    if (overlay->isVisible()) shown.append(overlay);
  }
  return shown;
}
template <class T>
T* shownOverlay(QWidget& window) {
  const QList<T*> shown = shownOverlays<T>(window);
  return shown.isEmpty() ? nullptr : shown.first();
}
BottomSheet* shownSheet(QWidget& window) {
  return shownOverlay<BottomSheet>(window);
}

// The chart page on screen at a desktop size in the light or dark theme, as the
// account tests drive it: the bar's panels, the ticket opened from the page's tool,
// and the snack bar with its ways out.
struct ChartTradeScreen {
  QSize window;
  bool dark;
  ChartPageFixture f;
  std::unique_ptr<ChartPageWindow> shown;
  ChartPageWindow& w;

  ChartTradeScreen(QSize size, bool darkTheme)
      : window(size), dark(darkTheme), shown(makeWindow(f, size, darkTheme)), w(*shown) {
    f.settle();
  }
  ~ChartTradeScreen() {
    shown.reset();
    AppThemeHost::instance().apply(AppThemes::darkTheme());  // the program's own
  }
  static std::unique_ptr<ChartPageWindow> makeWindow(ChartPageFixture& f, QSize size, bool dark) {
    AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
    return std::make_unique<ChartPageWindow>(f, size.width(), size.height());
  }
  // A quote for EURUSD, and every read the start asked for answered.
  void quoted() {
    QVERIFY(f.fx.pushPrice("EURUSD", 1.08612, 1.08627));
    f.frame();
    QVERIFY(test::waitUntil([&] { return f.fx.client->requestsInFlight() == 0; }));
    f.fx.settle();
  }

  SnackBarHost* host() { return SnackBarHost::of(&w.window); }
  // The message on screen reads `words` and offers `action` (then `second`, when given).
  bool says(const QString& words, const QString& action, const QString& second = {}) {
    return test::waitUntil([&] {
      SnackBarView* view = host()->currentView();
      if (!view || !view->isVisible() || host()->currentMessage() != words) return false;
      const QPushButton* other = view->secondActionButton();
      return view->actionButton() && view->actionButton()->text() == action &&
             (second.isEmpty() ? !other : other && other->text() == second);
    });
  }
  // Saves the window under `name` once the snack bar's buttons, when one shows, stand out.
  void save(const QString& name) {
    QTest::qWait(50);
    const QStringList faint = host()->currentView() ? test::faintControls(host()->currentView()) : QStringList();
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
    QVERIFY(!QImage(test::saveScreen(&w.window, test::desktopScreenName(name, window, dark))).isNull());
  }
  Mt5OrderTicketSheet* ticket() { return shownOverlay<Mt5OrderTicketSheet>(w.window); }
  // The ticket opened from the chart's tool, its BUY pressed.
  void pressTicketBuy() { pressTicket(QStringLiteral("BUY")); }
  void pressTicket(const QString& side) {
    openTicket();
    QTest::mouseClick(side == u"SELL" ? ticket()->sellButton() : ticket()->buyButton(), Qt::LeftButton);
  }
  void openTicket() {
    if (!ticket()) w.page->ticketButton()->click();
    QVERIFY(test::waitUntil([&] { return ticket() != nullptr; }));
    QVERIFY(test::waitUntil([&] { return ticket()->buyButton()->isVisible(); }));
    QTest::qWait(50);
  }
  void closeTicket() {
    host()->removeAll();
    BottomSheet::containing(ticket())->dismiss();
    QVERIFY(test::waitUntil([&] { return ticket() == nullptr; }));
  }
};

// The trade buttons on screen, of the one-click bar and of the ticket, that lie
// under `area` of the window, by name.
QStringList tradeButtonsUnder(ChartTradeScreen& on, const QRect& area) {
  QList<std::pair<QString, QWidget*>> buttons = {{"bar SELL", on.w.page->tradeBar()->sellPanel()},
                                                 {"bar BUY", on.w.page->tradeBar()->buyPanel()}};
  if (Mt5OrderTicketSheet* ticket = on.ticket()) {
    buttons.append({{"ticket SELL", ticket->sellButton()},
                    {"ticket BUY", ticket->buyButton()},
                    {"ticket PLACE", ticket->placeButton()}});
  }
  QStringList under;
  for (const auto& [name, button] : buttons) {
    const QRect shown(button->mapTo(&on.w.window, QPoint(0, 0)), button->size());
    if (button->isVisible() && shown.intersects(area)) under << name;
  }
  return under;
}

// A click of the trader's at `spot` of the window: it reaches whatever is on top there.
void clickWindowAt(QWidget& window, QPoint spot) {
  QWidget* target = window.childAt(spot);
  if (!target) target = &window;
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, spot));
}

// The entry label of the scripted EURUSD buy (0.10 lots at 1.08450) as last painted.
QString eurBuyLabel(NativeCandlestickChart& chart) {
  for (const ChartTextItem& item : chart.scene().textsOf(ChartPart::tradeLabel)) {
    if (item.shaped->text.contains(u"BUY 0.10 @ 1.08450")) return item.shaped->text;
  }
  return QString();
}

// Waits until that label ends with `profit` ("+$10.80").
bool eurBuyLabelEndsWith(NativeCandlestickChart& chart, const QString& profit) {
  return test::waitUntil([&] { return eurBuyLabel(chart).endsWith(QStringLiteral("  ") + profit); }, 1000);
}

// Selects `symbol` in the session and waits until the model follows.
void showSymbol(ChartPageFixture& f, ForexChartPageModel& model, const QString& symbol) {
  f.fx.s().selectSymbol(symbol);
  QVERIFY(test::waitUntil([&] { return model.symbol() == symbol; }));
}

}  // namespace

void ForexChartPageTest::ticksRebuildOnlyForThePageOrAPositionsProfit_data() {
  QTest::addColumn<QString>("tickSymbol");
  QTest::addColumn<QString>("positionSymbol");
  QTest::addColumn<bool>("pageTick");
  QTest::addColumn<bool>("rebuild");
  QTest::newRow("slashed page symbol") << "EUR/USD"
                                       << "" << true << true;
  QTest::newRow("lower-case page symbol") << "eurusd"
                                          << "" << true << true;
  QTest::newRow("position's symbol") << "EURJPY"
                                     << "EURJPY" << false << true;
  QTest::newRow("position's quote currency") << "USDJPY"
                                             << "EURJPY" << false << true;
  QTest::newRow("slashed position's symbol") << "EURJPY"
                                             << "EUR/JPY" << false << true;
  QTest::newRow("slashed position's quote currency") << "USDJPY"
                                                     << "EUR/JPY" << false << true;
  QTest::newRow("lower-case position's quote currency") << "USDJPY"
                                                        << "eurjpy" << false << true;
  QTest::newRow("unrelated cross") << "GBPCHF"
                                   << "EURJPY" << false << false;
  QTest::newRow("no positions") << "USDJPY"
                                << "" << false << false;
}

void ForexChartPageTest::ticksRebuildOnlyForThePageOrAPositionsProfit() {
  QFETCH(QString, tickSymbol);
  QFETCH(QString, positionSymbol);
  QFETCH(bool, pageTick);
  QFETCH(bool, rebuild);
  ChartPageFixture f;
  auto model = f.model();
  QList<ForexPosition> held;
  if (!positionSymbol.isEmpty()) held.append(chartPagePosition("p1", positionSymbol.toUtf8().constData()));
  model->takePositions(held);
  model->rebuildNow();
  const int before = model->rebuilds();

  model->onPriceTick(f.tick(tickSymbol, 1.2, 1.3));
  QVERIFY(model->lastTicks().contains(normalizeForexSymbol(tickSymbol)));  // kept under its one form
  QCOMPARE(model->isRebuildPending(), rebuild);
  QCOMPARE(model->tick() && model->tick()->symbol == tickSymbol, pageTick);
  f.frame();
  QCOMPARE(model->rebuilds() - before, rebuild ? 1 : 0);
  if (pageTick) QCOMPARE(model->view().tick->symbol, tickSymbol);
}

void ForexChartPageTest::aBurstOfTicksInOneFrameIsOneRebuild() {
  ChartPageFixture f;
  auto model = f.model();
  model->rebuildNow();
  const int before = model->rebuilds();
  for (int i = 0; i < 60; ++i) {
    model->onPriceTick(f.tick(QStringLiteral("EURUSD"), 1.0860 + i * 1e-5, 1.0862 + i * 1e-5));
    model->onPriceTick(f.tick(QStringLiteral("XAUUSD"), 2030 + i * 0.1, 2030.4 + i * 0.1));
  }
  f.frame();
  QCOMPARE(model->rebuilds() - before, 1);
  QCOMPARE(model->view().bar.ask, 1.0862 + 59 * 1e-5);

  // A tick through the socket reaches the chart's next frame.
  QVERIFY(f.fx.pushPrice("EURUSD", 1.09001, 1.09013));
  QVERIFY(test::waitUntil([&] { return model->isRebuildPending(); }));
  f.frame();
  QCOMPARE(model->view().bar.bid, 1.09001);
}

void ForexChartPageTest::pushedPositionsMergeOrReplace() {
  ChartPageFixture f;
  auto model = f.model();
  const QStringList start{QStringLiteral("7f3a91"), QStringLiteral("7f3a92")};
  QCOMPARE(chartPageIds(model->positions()), start);

  struct Step {
    const char* name;
    QList<ForexPosition> incoming;
    bool replace;
    QStringList ids;
  };
  const QList<Step> steps{
      {"another account's position is skipped",
       {chartPagePosition("d1", "EURUSD", "demo-1")},
       false,
       {"7f3a91", "7f3a92"}},
      {"one without an account name is taken",
       {chartPagePosition("n1", "EURUSD", "")},
       false,
       {"7f3a91", "7f3a92", "n1"}},
      {"the account's login counts as the account",
       {chartPagePosition("l1", "USDJPY", "12345678")},
       false,
       {"7f3a91", "7f3a92", "n1", "l1"}},
      {"a closed status removes the id",
       {chartPagePosition("7f3a91", "EURUSD", "live-1", "CLOSED")},
       false,
       {"7f3a92", "n1", "l1"}},
      {"one missing from a socket push stays", {chartPagePosition("n1", "EURUSD", "")}, false, {"7f3a92", "n1", "l1"}},
      {"one missing from the session's list goes", {chartPagePosition("n1", "EURUSD", "")}, true, {"n1"}},
  };
  // Pushes go through the session, which merges them once; its own list replaces.
  for (const Step& step : steps) {
    if (step.replace) {
      model->takePositions(step.incoming);
    } else {
      emit f.fx.socket->positionsStream(step.incoming);
    }
    QVERIFY2(chartPageIds(model->positions()) == step.ids, step.name);
  }
  // What the chart gets: the live-open positions of the page's symbol only.
  QCOMPARE(chartPageIds(model->view().positions), QStringList{"n1"});
}

// The session merges a push once; the chart and the trade book both follow its list.
void ForexChartPageTest::aPushedCloseLeavesEveryScreenOnce() {
  ChartPageFixture f;
  auto chart = f.model();
  ForexTradeBookModel book(f.services());
  QVERIFY(test::waitUntil([&] { return !book.view().refreshing; }));
  f.settle();
  QVERIFY(chartPageIds(chart->positions()).contains(u"7f3a91"_qs));
  QVERIFY(chartPageIds(book.livePositions()).contains(u"7f3a91"_qs));
  QSignalSpy published(f.fx.session.get(), &ForexSession::openPositionsStream);

  emit f.fx.socket->positionsStream({chartPagePosition("7f3a91", "EURUSD", "live-1", "CLOSED")});
  QCOMPARE(published.count(), 1);
  QVERIFY(!chartPageIds(chart->positions()).contains(u"7f3a91"_qs));
  QVERIFY(!chartPageIds(book.livePositions()).contains(u"7f3a91"_qs));

  // Another account's position reaches no screen.
  emit f.fx.socket->positionsStream({chartPagePosition("d1", "EURUSD", "demo-1")});
  QCOMPARE(published.count(), 1);
  QVERIFY(!chartPageIds(chart->positions()).contains(u"d1"_qs));
  QVERIFY(!chartPageIds(book.livePositions()).contains(u"d1"_qs));
}

void ForexChartPageTest::pricesAndProfitsAloneRebuildNothing() {
  ChartPageFixture f;
  auto model = f.model();
  QList<ForexPosition> moved;
  for (const ForexPosition& p : model->positions()) moved.append(p.copyWith(p.entryPrice * 1.01, 123.45));
  const int before = model->rebuilds();
  model->takePositions(moved);
  model->takePositions(moved);
  QCOMPARE(model->rebuilds(), before);

  moved[0].stopLossPrice = 1.0700;
  model->takePositions(moved);
  QCOMPARE(model->rebuilds(), before + 1);
  QCOMPARE(model->positions().at(0).stopLossPrice, 1.0700);
  QVERIFY(!ForexChartPageModel::samePositionSnapshot(model->positions(), model->positions().mid(1)));
}

void ForexChartPageTest::timeframeLabels_data() {
  QTest::addColumn<QString>("interval");
  QTest::addColumn<QString>("label");
  QTest::newRow("request string") << "4h"
                                  << "H4";
  QTest::newRow("code in another case") << "h4"
                                        << "H4";
  QTest::newRow("not a timeframe") << "2h"
                                   << "M15";
  QTest::newRow("the minute") << "1m"
                              << "M1";
  QTest::newRow("the month") << "1M"
                             << "MN";
  QTest::newRow("empty") << ""
                         << "M15";
}

void ForexChartPageTest::timeframeLabels() {
  QFETCH(QString, interval);
  QFETCH(QString, label);
  QCOMPARE(ForexChartPageModel::timeframeLabel(interval), label);
}

void ForexChartPageTest::closedFlagFollowsStatusThenClock_data() {
  QTest::addColumn<bool>("statusOpen");
  QTest::addColumn<bool>("saturday");
  QTest::addColumn<bool>("closed");
  QTest::newRow("open status on a Saturday: the clock closes it") << true << true << true;
  QTest::newRow("closed status on a Tuesday") << false << false << true;
  QTest::newRow("open status on a Tuesday") << true << false << false;
}

void ForexChartPageTest::closedFlagFollowsStatusThenClock() {
  QFETCH(bool, statusOpen);
  QFETCH(bool, saturday);
  QFETCH(bool, closed);
  ChartPageFixture f(false, false);
  f.fx.scriptTerminal();
  f.fx.statusReply = [statusOpen](const backend::RecordedRequest&) {
    return backend::Reply::json(Json{{"data", Json{{"isOpen", statusOpen}}}});
  };
  f.fx.startWithAccount();
  QVERIFY(test::waitUntil([&] { return f.fx.s().marketStatusFor(QStringLiteral("EURUSD")).has_value(); }));
  if (saturday) f.fx.clock.setNow(test::kSaturdayMs);
  auto model = f.model();
  QCOMPARE(model->marketClosed(), closed);
  QCOMPARE(model->view().marketClosed, closed);
  QCOMPARE(model->view().bar.disabled, closed);
}

void ForexChartPageTest::symbolWithoutMarketHasFiveDigitsAndNoSubtitle() {
  ChartPageFixture f;
  auto model = f.model();
  showSymbol(f, *model, QStringLiteral("USDJPY"));
  QCOMPARE(model->view().digits, 3);
  showSymbol(f, *model, QStringLiteral("GBPCHF"));
  QVERIFY(!model->market());
  QCOMPARE(model->view().digits, 5);
  QCOMPARE(model->view().subtitle, QString());
}

void ForexChartPageTest::haltStatusIsAskedOnceAndSticks() {
  ChartPageFixture f;
  f.halted = true;
  auto model = f.model();
  QVERIFY(model->halted());
  QVERIFY(model->view().bar.disabled);
  // Neither a new account nor new tickets ask again.
  f.fx.s().selectAccount(f.fx.s().accounts().at(1));
  test::await(model->refreshTickets());
  f.fx.settle(100);
  QCOMPARE(f.fx.server.countTo(test::kHaltPath), 1);

  model->onPriceTick(f.tick(QStringLiteral("EURUSD"), 1.0861, 1.0862));
  f.fx.s().selectAccount(f.fx.s().accounts().at(0));
  QVERIFY(test::waitUntil([&] { return model->account() && model->account()->id == test::kLiveId; }));
  QCOMPARE(model->eligibilityFor(QStringLiteral("BUY"), 0.1), QStringLiteral("Trading is temporarily halted"));
}

void ForexChartPageTest::lotsClampToTheMarketsGrid_data() {
  QTest::addColumn<bool>("halfLots");  // XAUUSD with minimum 0.5 and step 0.5, else a symbol without a market
  QTest::addColumn<QString>("action");
  QTest::addColumn<double>("lots");
  QTest::newRow("no market: 0.1") << false << "" << 0.1;
  QTest::newRow("no market: down") << false << "down" << 0.09;
  QTest::newRow("no market: up") << false << "up" << 0.11;
  QTest::newRow("no market: below the minimum") << false << "0.001" << 0.01;
  QTest::newRow("no market: above the maximum") << false << "1000" << 100.0;
  QTest::newRow("comma is not a decimal mark") << false << "0,5" << 0.1;
  QTest::newRow("zero is ignored") << false << "0" << 0.1;
  QTest::newRow("negative is ignored") << false << "-1" << 0.1;
  QTest::newRow("text is ignored") << false << "lots" << 0.1;
  QTest::newRow("half lots: the minimum") << true << "" << 0.5;
  QTest::newRow("half lots: down stays") << true << "down" << 0.5;
  QTest::newRow("half lots: up") << true << "up" << 1.0;
  QTest::newRow("half lots: 0.74 snaps down") << true << "0.74" << 0.5;
  QTest::newRow("half lots: 0.76 snaps up") << true << "0.76" << 1.0;
  QTest::newRow("half lots: 250 gives the maximum") << true << "250" << 100.0;
}

void ForexChartPageTest::lotsClampToTheMarketsGrid() {
  QFETCH(bool, halfLots);
  QFETCH(QString, action);
  QFETCH(double, lots);
  ChartPageFixture f(false, false);
  startWithMarket(f, "XAUUSD", Json{{"minLot", 0.5}, {"lotStep", 0.5}, {"maxLot", 100}});
  auto model = f.model();
  showSymbol(f, *model, halfLots ? QStringLiteral("XAUUSD") : QStringLiteral("GBPCHF"));
  if (action == u"down") {
    model->stepLots(-1);
  } else if (action == u"up") {
    model->stepLots(+1);
  } else if (!action.isEmpty()) {
    model->setTypedLots(action);
  }
  QCOMPARE(model->oneClickLots(), lots);
  QCOMPARE(model->view().bar.lots, lots);
  QCOMPARE(model->lotRangeText(),
           halfLots ? QStringLiteral("Min 0.50 \u00B7 Max 100.00") : QStringLiteral("Min 0.01 \u00B7 Max 100.00"));
}

void ForexChartPageTest::eligibilityAllowsACentOfSlack() {
  ChartPageFixture f(false, false);
  // A contract of 100 makes the margin of a USD-based pair its lots at 1:100.
  startWithMarket(f, "USDJPY", Json{{"contractSize", 100}});
  auto model = f.model();
  showSymbol(f, *model, QStringLiteral("USDJPY"));
  model->onPriceTick(f.tick(QStringLiteral("USDJPY"), 149.20, 149.23));
  QCOMPARE(model->requiredMargin(QStringLiteral("BUY"), 50.01), std::optional(50.01));
  QCOMPARE(model->eligibilityFor(QStringLiteral("BUY"), 50.01, 50.00), std::nullopt);
  QCOMPARE(model->eligibilityFor(QStringLiteral("SELL"), 50.02, 50.00), QStringLiteral("Insufficient free margin"));

  // Free margin: the pushed balance and margin with the positions' live profit.
  QVERIFY(f.fx.pushBalance(test::kLiveLogin, 1000, 1000, 200));
  QVERIFY(test::waitUntil([&] { return model->pushedBalance().has_value(); }));
  double floating = 0;
  for (const ForexPosition& p : model->positions()) floating += model->liveAdjusted(p).profit.value_or(0);
  QCOMPARE(model->freeMargin(), 1000 + floating - 200);
}

// The bar checks a 1-lot BUY against the free margin with the margin in the
// account's dollars (the quote's amount at the live profit's rate); without a
// rate it does not check a figure it cannot know, and the server decides.
void ForexChartPageTest::oneClickMarginIsInTheAccountsCurrency_data() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<double>("balance");
  QTest::addColumn<QString>("unquoted");  // a dollar pair left without a quote
  QTest::addColumn<bool>("refused");
  QTest::newRow("EURAUD on 1 500") << "EURAUD" << 1500.0 << "" << false;
  QTest::newRow("EURGBP on 1 000") << "EURGBP" << 1000.0 << "" << true;
  QTest::newRow("EURCHF on 1 000") << "EURCHF" << 1000.0 << "" << true;
  QTest::newRow("GBPCHF on 1 500") << "GBPCHF" << 1500.0 << "" << false;
  QTest::newRow("USDCHF on 1 000") << "USDCHF" << 1000.0 << "" << false;
  QTest::newRow("EURJPY on 1 000") << "EURJPY" << 1000.0 << "" << true;
  QTest::newRow("EURJPY without USDJPY") << "EURJPY" << 1000.0 << "USDJPY" << false;
}

void ForexChartPageTest::oneClickMarginIsInTheAccountsCurrency() {
  QFETCH(QString, symbol);
  QFETCH(double, balance);
  QFETCH(QString, unquoted);
  QFETCH(bool, refused);
  ChartPageFixture f(false, false);
  test::startCrossTerminal(f.fx, balance);
  ChartPageWindow w(f);
  f.settle();
  ForexChartPageModel& model = *w.page->model();
  showSymbol(f, model, symbol);
  QVERIFY(test::pushCrossQuotes(f.fx, unquoted));
  f.frame();
  QVERIFY(test::waitUntil([&] { return model.tick() && model.tick()->symbol == symbol; }));
  model.setTypedLots(QStringLiteral("1"));
  QCOMPARE(model.oneClickLots(), 1.0);
  QCOMPARE(model.freeMargin(), balance);
  const std::optional<QString> reason =
      refused ? std::optional(QStringLiteral("Insufficient free margin")) : std::nullopt;
  QCOMPARE(model.view().bar.buyReason, reason);

  f.frame();
  auto* bar = w.page->tradeBar();
  QVERIFY(test::waitUntil([&] { return bar->buyPanel()->takesTaps() == !refused; }));
  QTest::mouseClick(bar->buyPanel(), Qt::LeftButton);
  f.fx.settle(200);
  QCOMPARE(f.fx.server.countTo(test::kOrderPath), refused ? 0 : 1);
}

void ForexChartPageTest::positionLabelFollowsTheLiveProfit() {
  ChartPageFixture f;
  ChartPageWindow w(f, 1000, 820);
  NativeCandlestickChart* chart = w.page->chart();
  QVERIFY(test::waitUntil([&] { return chart->isShowingChart() && chart->paintCount() > 0; }));
  const auto entryLabel = [&] { return eurBuyLabel(*chart); };
  const auto endsWith = [&](const QString& profit) { return eurBuyLabelEndsWith(*chart, profit); };
  // Before any tick: the backend's figure.
  QVERIFY2(endsWith(QStringLiteral("+$16.20")), qPrintable(entryLabel()));

  // Quotes from the backend's socket: the label follows the bid at the next frame.
  QVERIFY(f.fx.pushPrice("EURUSD", 1.08558, 1.08571));
  f.frame();
  QVERIFY2(endsWith(QStringLiteral("+$10.80")), qPrintable(entryLabel()));
  const int paints = chart->paintCount();
  QVERIFY(f.fx.pushPrice("EURUSD", 1.08400, 1.08412));
  f.frame();
  QVERIFY2(endsWith(QStringLiteral("-$5.00")), qPrintable(entryLabel()));
  QVERIFY(chart->paintCount() > paints);
  // The same figure the trade book shows for the position.
  ForexTradeBookModel book(f.services());
  f.frame();
  std::optional<double> booked;
  for (const ForexPosition& p : book.livePositions()) {
    if (p.id == u"7f3a91") booked = p.profit;
  }
  QVERIFY(booked);
  QCOMPARE(QString::number(*booked, 'f', 2), QStringLiteral("-5.00"));
}

void ForexChartPageTest::figuresFollowTicksWhateverTheSymbolForm_data() {
  QTest::addColumn<QString>("separator");
  QTest::addColumn<bool>("lowerCase");
  QTest::newRow("slashed EUR/USD") << "/" << false;
  QTest::newRow("lower-case eurusd") << "" << true;
  QTest::newRow("dashed EUR-USD") << "-" << false;
  QTest::newRow("lower-case underscored eur_usd") << "_" << true;
}

void ForexChartPageTest::figuresFollowTicksWhateverTheSymbolForm() {
  QFETCH(QString, separator);
  QFETCH(bool, lowerCase);
  // The backend lists its markets as "EURUSD" but writes its positions, orders and
  // price pushes in another form; a EURJPY buy (0.10 lots at 161.200) joins the book.
  const test::SymbolForm form{separator, lowerCase};
  ChartPageFixture f(false, false);
  f.fx.scriptTerminal();
  Json positions = test::terminalPositions();
  Json cross = test::position("7f3a93", "EURJPY", "live-1", 161.2, 0.1);
  cross["currentPrice"] = 161.2;
  cross["profit"] = 0;
  positions.push_back(cross);
  form.rewrite(positions);
  f.fx.positionsByAccount.insert(test::kLiveId, positions);
  Json orders = test::terminalOrders();
  form.rewrite(orders);
  f.fx.ordersByAccount.insert(test::kLiveId, orders);
  f.fx.startWithAccount();
  QVERIFY(test::waitUntil([&] { return f.fx.s().openPositions().size() == 3 && f.fx.s().markets().size() == 5; }));
  const auto push = [&](const char* symbol, double bid, double ask) {
    return f.fx.pushPrice(form.write(QLatin1String(symbol)).toUtf8().constData(), bid, ask);
  };

  ChartPageWindow w(f, 1000, 820);
  ForexChartPageModel& model = *w.page->model();
  NativeCandlestickChart* chart = w.page->chart();
  QVERIFY(test::waitUntil([&] { return chart->isShowingChart() && chart->paintCount() > 0; }));
  const auto entryLabel = [&] { return eurBuyLabel(*chart); };
  const auto labelEndsWith = [&](const QString& profit) { return eurBuyLabelEndsWith(*chart, profit); };
  // Before any tick: the backend's figure, at a whole contract of 100,000.
  QVERIFY2(labelEndsWith(QStringLiteral("+$16.20")), qPrintable(entryLabel()));

  // The EURUSD buy at the bid (+10.80), the XAUUSD sell at the ask (4.00 against
  // 0.05 lots of 100 ounces: -20.00), the EURJPY buy's 3,000 yen at 150 yen a dollar (+20.00).
  QVERIFY(push("USDJPY", 149.99, 150.01));
  QVERIFY(push("EURJPY", 161.50, 161.53));
  QVERIFY(push("XAUUSD", 2035.05, 2035.45));
  QVERIFY(push("EURUSD", 1.08558, 1.08571));
  f.frame();
  QVERIFY2(labelEndsWith(QStringLiteral("+$10.80")), qPrintable(entryLabel()));
  QCOMPARE(model.view().bar.bid, 1.08558);
  // Pictured once both panels have taken their colours.
  QVERIFY(test::waitUntil([&] {
    const auto* bar = w.page->tradeBar();
    return bar->sellPanel()->shownColour() == bar->sellPanel()->targetColour() &&
           bar->buyPanel()->shownColour() == bar->buyPanel()->targetColour();
  }));
  test::saveScreen(&w.window, QStringLiteral("forex_chart_page_symbols_written_") +
                                  QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("\\W"), "_"));
  QCOMPARE(QString::number(model.view().freeMargin, 'f', 2), QStringLiteral("10260.80"));

  // A dearer yen alone moves the cross's profit, and with it the free margin, at the next frame.
  QVERIFY(push("USDJPY", 148.99, 149.01));
  QVERIFY(model.isRebuildPending());
  f.frame();
  QCOMPARE(QString::number(model.view().freeMargin, 'f', 2), QStringLiteral("10260.93"));
  // The same figures as the trade book's.
  ForexTradeBookModel book(f.services());
  f.frame();
  QCOMPARE(QString::number(book.view().figures.freeMargin, 'f', 2), QStringLiteral("10260.93"));

  // The pending order goes on the chart of its symbol.
  showSymbol(f, model, QStringLiteral("USDJPY"));
  model.rebuildNow();
  QCOMPARE(test::idsOf(model.view().orders), QStringList{"9c02"});
}

// A failed read of the pending orders leaves the order's line on the chart of its
// symbol: the chart shows the orders the session holds, which such a read keeps.
void ForexChartPageTest::failedOrdersReadKeepsTheOrderLine() {
  ChartPageFixture f;
  auto model = f.model();
  showSymbol(f, *model, QStringLiteral("USDJPY"));
  model->rebuildNow();
  QCOMPARE(test::idsOf(model->view().orders), QStringList{"9c02"});

  f.fx.server.enqueue("GET", test::kOrdersPath, backend::Reply::json(Json{{"message", "Internal error"}}, 500));
  const int reads = f.fx.server.countTo(test::kOrdersPath);
  test::await(f.fx.s().refreshTickets());
  QCOMPARE(f.fx.server.countTo(test::kOrdersPath), reads + 1);
  f.frame();
  model->rebuildNow();
  QCOMPARE(test::idsOf(model->view().orders), QStringList{"9c02"});
}

void ForexChartPageTest::unknownProfitWaitsForATick() {
  ChartPageFixture f;
  auto model = f.model();
  // A position the backend sent without a profit: no figure until its symbol ticks.
  model->takePositions({chartPagePosition("p9", "EURUSD")});
  model->rebuildNow();
  QCOMPARE(chartPageIds(model->view().positions), QStringList{"p9"});
  QCOMPARE(model->view().positions.front().profit, std::nullopt);
  model->onPriceTick(f.tick(QStringLiteral("EURUSD"), 1.10100, 1.10112));
  f.frame();
  const ForexPosition& shown = model->view().positions.front();
  QVERIFY(shown.profit);
  QCOMPARE(QString::number(*shown.profit, 'f', 2), QStringLiteral("10.00"));  // 0.10 lots, 10 pips
  QCOMPARE(shown.currentPrice, 1.10100);                                      // a buy is valued at the bid
}

void ForexChartPageTest::noTickGreysBothSides() {
  ChartPageFixture f;
  ChartPageWindow w(f);
  f.settle();
  ForexChartPageModel& model = *w.page->model();
  QVERIFY(!model.tick());
  QCOMPARE(model.view().bar.sellReason, kWaitingQuote);
  QCOMPARE(model.view().bar.buyReason, kWaitingQuote);
  auto* bar = w.page->tradeBar();
  const QColor grey = QColor::fromRgba(Mt5OneClickSidePanel::kGrey);
  QCOMPARE(bar->sellPanel()->targetColour(), grey);
  QCOMPARE(bar->buyPanel()->targetColour(), grey);
  QVERIFY(!bar->sellPanel()->takesTaps());

  // A fresh quote colours them and shows the prices.
  model.onPriceTick(f.tick(QStringLiteral("EURUSD"), 1.08612, 1.08627));
  f.frame();
  QCOMPARE(bar->sellPanel()->targetColour(), QColor::fromRgba(Mt5OneClickSidePanel::kSellRed));
  QCOMPARE(bar->buyPanel()->targetColour(), QColor::fromRgba(Mt5OneClickSidePanel::kBuyBlue));
  QCOMPARE(bar->sellPanel()->price(), 1.08612);
  QCOMPARE(bar->buyPanel()->price(), 1.08627);
  QVERIFY(bar->buyPanel()->takesTaps());
}

void ForexChartPageTest::oneClickBuyShowsAtOnceThenTheServersId() {
  ChartPageFixture f;
  f.orderDelayMs = 250;
  auto model = f.model();
  model->onPriceTick(f.tick(QStringLiteral("EURUSD"), 1.08612, 1.08627));
  f.frame();
  runDetached(model->trade(QStringLiteral("BUY"), model->oneClickLots()));
  // Before the backend answers: the temporary entry at the ask, the bar busy.
  QVERIFY(hasOptimisticEntry(model->positions()));
  QVERIFY(hasOptimisticEntry(model->view().positions));
  QCOMPARE(model->positions().last().entryPrice, 1.08627);
  QVERIFY(model->view().bar.busy);

  QVERIFY(f.fx.waitForRequests(test::kOrderPath, 1));
  const Json body = f.fx.server.requestsTo(test::kOrderPath).at(0).json();
  QCOMPARE(body.value("side", ""), "BUY");
  QCOMPARE(body.value("type", ""), "MARKET");
  QCOMPARE(body.value("symbol", ""), "EURUSD");
  QCOMPARE(body.value("lots", 0.0), 0.1);
  QVERIFY(!body.contains("stopLoss") && !body.contains("takeProfit") && !body.contains("stopLossPrice"));

  QVERIFY(test::waitUntil([&] { return chartPageIds(model->positions()).contains(u"srv-501"_qs); }));
  QVERIFY(!hasOptimisticEntry(model->positions()));
  QVERIFY(test::waitUntil([&] { return !model->view().bar.busy; }));
  f.fx.settle(400);
  QCOMPARE(f.fx.server.countTo(test::kOrderPath), 1);
  QVERIFY(chartPageIds(model->positions()).contains(u"srv-501"_qs));
}

void ForexChartPageTest::refusedOneClickOrderIsUndoneAndShown() {
  ChartPageFixture f;
  f.orderStatus = 400;
  f.orderDelayMs = 200;
  ChartPageWindow w(f);
  f.settle();
  ForexChartPageModel& model = *w.page->model();
  model.onPriceTick(f.tick(QStringLiteral("EURUSD"), 1.08612, 1.08627));
  f.frame();
  SnackBarHost::of(&w.window)->show({.message = QStringLiteral("An older message")});
  QTest::mouseClick(w.page->tradeBar()->buyPanel(), Qt::LeftButton);
  QVERIFY(hasOptimisticEntry(model.positions()));

  QVERIFY(test::waitUntil([&] { return !hasOptimisticEntry(model.positions()); }));
  SnackBarHost* host = SnackBarHost::of(&w.window);
  QVERIFY(test::waitUntil(
      [&] { return host->currentMessage().has_value() && host->currentMessage() != u"An older message"_qs; }));
  QVERIFY(host->currentMessage()->contains(u"Not enough money to open 0.10 lots"_qs));
  QCOMPARE(host->currentView()->background(), GlobalThemeExtensions(w.page).colors().error);
  QCOMPARE(host->queuedCount(), 0);
  f.fx.clock.advance(ForexChartNotice::kFailureDurationMs - 50);
  QVERIFY(host->currentMessage().has_value());
  f.fx.clock.advance(100);
  QVERIFY(test::waitUntil([&] { return !host->currentMessage().has_value(); }));
}

void ForexChartPageTest::bothPanelsRestWhileAnOrderRuns() {
  ChartPageFixture f;
  f.orderDelayMs = 300;
  ChartPageWindow w(f);
  f.settle();
  ForexChartPageModel& model = *w.page->model();
  model.onPriceTick(f.tick(QStringLiteral("EURUSD"), 1.08612, 1.08627));
  f.frame();
  auto* bar = w.page->tradeBar();
  QTest::mouseClick(bar->sellPanel(), Qt::LeftButton);
  QVERIFY(model.tradeBusy());
  const ForexOneClickBarView& view = model.view().bar;
  QVERIFY(view.busy && !view.sellEnabled() && !view.buyEnabled());
  QCOMPARE(view.sellReason, ForexChartPageModel::kBusyReason);
  QCOMPARE(view.buyReason, ForexChartPageModel::kBusyReason);
  QVERIFY(!bar->buyPanel()->takesTaps() && !bar->sellPanel()->takesTaps());
  // The other side's tap and a direct call send nothing more.
  QTest::mouseClick(bar->buyPanel(), Qt::LeftButton);
  runDetached(model.trade(QStringLiteral("BUY"), 0.1));
  QVERIFY(test::waitUntil([&] { return !model.tradeBusy(); }));
  f.fx.settle(200);
  QCOMPARE(f.fx.server.countTo(test::kOrderPath), 1);
  QVERIFY(bar->buyPanel()->takesTaps());
}

void ForexChartPageTest::confirmingACloseTwiceSendsOneRequest() {
  ChartPageFixture f;
  f.closeDelayMs = 200;
  auto model = f.model();
  const ForexPosition position = model->positions().at(0);
  runDetached(model->closeConfirmed(position));
  runDetached(model->closeConfirmed(position));
  QVERIFY(model->isClosing(position.id));
  QVERIFY(test::waitUntil([&] { return !model->isClosing(position.id); }));
  f.fx.settle(200);
  QCOMPARE(f.fx.server.countTo(test::kClosePath), 1);
  QCOMPARE(f.fx.server.requestsTo(test::kClosePath).at(0).json().value("accountId", ""), "live-1");
  QVERIFY(!chartPageIds(f.fx.s().openPositions()).contains(position.id));
}

void ForexChartPageTest::failedCloseAndModifyAreReported() {
  ChartPageFixture f;
  f.closeStatus = 409;
  f.modifyStatus = 400;
  auto model = f.model();
  QSignalSpy notices(model.get(), &ForexChartPageModel::notice);
  const ForexPosition position = model->positions().at(0);
  test::await(model->closeConfirmed(position));
  QVERIFY(!model->isClosing(position.id));
  QCOMPARE(notices.size(), 1);
  auto notice = notices.at(0).at(0).value<ForexChartNotice>();
  QVERIFY(notice.message.startsWith(ForexChartPageModel::kCloseFailed));
  QVERIFY(notice.message.contains(u"Position is locked"_qs));
  QVERIFY(!notice.failure);
  QVERIFY(chartPageIds(model->positions()).contains(position.id));

  test::await(model->modifyFromChart(position, 1.07, std::nullopt));
  QCOMPARE(notices.size(), 2);
  notice = notices.at(1).at(0).value<ForexChartNotice>();
  QVERIFY(notice.message.startsWith(ForexChartPageModel::kModifyFailed));
  QVERIFY(notice.message.contains(u"Invalid stop loss"_qs));
}

void ForexChartPageTest::modifyFromChartGoesThroughTheGate() {
  ChartPageFixture f;
  f.modifyDelayMs = 200;
  auto model = f.model();
  const ForexPosition position = model->positions().at(0);
  runDetached(model->modifyFromChart(position, 1.0790, 1.0950));
  runDetached(model->modifyFromChart(position, 1.0780, 1.0950));  // dropped: the first still runs
  QVERIFY(model->modifyBusy());
  QVERIFY(test::waitUntil([&] { return !model->modifyBusy(); }));
  f.fx.settle(100);
  QCOMPARE(f.fx.server.countTo(test::kModifyPath), 1);
  const Json body = f.fx.server.requestsTo(test::kModifyPath).at(0).json();
  QCOMPARE(body.value("accountId", ""), "live-1");
  QCOMPARE(body.value("positionId", ""), "7f3a91");

  // A position without an account of its own goes to the page's account.
  ForexPosition loose = position;
  loose.accountId.reset();
  QCOMPARE(model->accountIdFor(loose), test::kLiveId);
}

void ForexChartPageTest::pageToolsDriveTheChart() {
  ChartPageFixture f;
  ChartPageWindow w(f, 1000, 820);
  f.settle();
  ForexChartPage& page = *w.page;
  QCOMPARE(page.timeframeText(), QStringLiteral("M15"));
  QVERIFY(page.isHighlighted(page.barButton()));
  QVERIFY(!page.isHighlighted(page.crosshairButton()));

  page.crosshairButton()->click();
  QVERIFY(page.chart()->crosshairMode());
  QVERIFY(page.isHighlighted(page.crosshairButton()));
  page.wheelButton()->click();
  QVERIFY(page.chart()->radialMenuOpen());
  QVERIFY(page.isHighlighted(page.wheelButton()));
  page.timeframeButton()->click();  // the label toggles the wheel too
  QVERIFY(!page.chart()->radialMenuOpen());
  QVERIFY(!page.isHighlighted(page.wheelButton()));

  page.barButton()->click();
  QVERIFY(!page.isBarShown());
  QVERIFY(!page.isHighlighted(page.barButton()));
  page.barButton()->click();
  QVERIFY(page.isBarShown());

  page.ticketButton()->click();
  QVERIFY(test::waitUntil([&] { return w.window.findChild<Mt5OrderTicketSheet*>() != nullptr; }));
  auto* ticket = w.window.findChild<Mt5OrderTicketSheet*>();
  QCOMPARE(ticket->model()->symbol(), QStringLiteral("EURUSD"));
  BottomSheet::containing(ticket)->dismiss();
  f.fx.settle();

  page.switchAccountButton()->click();
  QVERIFY(test::waitUntil([&] { return shownSheet(w.window) != nullptr; }));
  QVERIFY(shownSheet(w.window)->findChild<ForexAccountPickerRow*>());
  shownSheet(w.window)->dismiss();
  f.fx.settle();

  // A timeframe chosen on the chart goes to the session and the label.
  page.chart()->changeInterval(ForexChartInterval::all()[5]);
  QCOMPARE(f.fx.s().chartInterval(), ForexChartInterval::all()[5].api);
  QCOMPARE(page.timeframeText(), ForexChartInterval::all()[5].label);
}

void ForexChartPageTest::appBarToolsStayWhenTheTimeframeChanges_data() {
  test::addDesktopScreenRows();
}

// The app bar's tools keep their places whatever the timeframe label's width:
// M15 is the widest, H1 and M1 are narrower.
void ForexChartPageTest::appBarToolsStayWhenTheTimeframeChanges() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  ChartPageFixture f;
  ChartPageWindow w(f, window.width(), window.height());
  f.settle();
  ForexChartPage& page = *w.page;
  const QList<QAbstractButton*> tools{page.switchAccountButton(), page.crosshairButton(), page.indicatorsButton(),
                                      page.timeframeButton(),     page.wheelButton(),     page.barButton(),
                                      page.ticketButton()};
  const auto places = [&] {
    QCoreApplication::processEvents();
    QList<QRect> rects;
    for (QAbstractButton* tool : tools) rects << QRect(tool->mapTo(&w.window, QPoint(0, 0)), tool->size());
    return rects;
  };
  QCOMPARE(page.timeframeText(), QStringLiteral("M15"));
  const QList<QRect> m15 = places();
  test::saveScreen(&w.window, test::desktopScreenName("forex_chart_page_app_bar_m15", window, dark));
  for (const int index : {4, 0, 8, 2}) {
    const ForexChartInterval& interval = ForexChartInterval::all()[index];
    page.chart()->changeInterval(interval);
    f.settle();
    QCOMPARE(page.timeframeText(), interval.label);
    QCOMPARE(places(), m15);
    // The label shows whole.
    QVERIFY(page.timeframeButton()->width() >= page.timeframeButton()->sizeHint().width());
    if (index == 4) test::saveScreen(&w.window, test::desktopScreenName("forex_chart_page_app_bar_h1", window, dark));
  }
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void ForexChartPageTest::fourthLowerStudyIsRefusedOnThePage_data() {
  test::addDesktopScreenRows();
}

// The app bar's "Indicators" with three lower panes taken: a fourth lower study
// stays off, and the sheet says which to remove.
void ForexChartPageTest::fourthLowerStudyIsRefusedOnThePage() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  ChartPageFixture f;
  ChartIndicatorCatalog::saveIndicatorIds(*f.fx.prefs, {"ema-20", "rsi-14", "macd", "stoch"});
  ChartPageWindow w(f, window.width(), window.height());
  f.settle();
  ForexChartPage& page = *w.page;
  QCOMPARE(page.chart()->activeSubpaneCount(), 3);
  page.indicatorsButton()->click();
  QVERIFY(test::waitUntil([&] { return w.window.findChild<ChartIndicatorPickerSheet*>() != nullptr; }));
  auto* sheet = w.window.findChild<ChartIndicatorPickerSheet*>();
  // Among the oscillators, where the trader looks for it.
  QTest::mouseClick(sheet->tabs(), Qt::LeftButton, {}, sheet->tabs()->tabRects()[4].center().toPoint());
  sheet->list()->showRow(QStringLiteral("cci-20"));
  const auto row = sheet->list()->rowRect(QStringLiteral("cci-20"));
  QVERIFY(row);
  QTest::mouseClick(sheet->list(), Qt::LeftButton, {}, row->center().toPoint());
  QCOMPARE(sheet->model().selected(), QStringList({"ema-20", "rsi-14", "macd", "stoch"}));
  QVERIFY(sheet->limitNotice()->isVisible());
  QCOMPARE(sheet->limitNotice()->text(), QStringLiteral("Only 3 lower-pane studies fit under the chart. "
                                                        "Remove RSI 14, MACD or Stoch to add CCI 20."));
  // The notice lies whole inside the sheet.
  const QRect notice(sheet->limitNotice()->mapTo(sheet, QPoint(0, 0)), sheet->limitNotice()->size());
  QVERIFY(sheet->rect().contains(notice));
  QVERIFY(sheet->limitNotice()->height() >= sheet->limitNotice()->heightForWidth(sheet->limitNotice()->width()));
  f.fx.settle(100);
  test::saveScreen(&w.window, test::desktopScreenName("forex_chart_page_fourth_lower_study", window, dark));
  BottomSheet::containing(sheet)->dismiss();
  f.fx.settle(100);
  QCOMPARE(page.chart()->activeIndicatorIds(), QStringList({"ema-20", "rsi-14", "macd", "stoch"}));
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void ForexChartPageTest::closeDialogAndPickerFromTheChart() {
  ChartPageFixture f;
  ChartPageWindow w(f);
  f.settle();
  ForexChartPage& page = *w.page;
  const ForexPosition position = page.model()->positions().at(0);
  QCOMPARE(ForexChartPage::closeQuestion(position), QStringLiteral("Close BUY 0.10 EURUSD?"));

  // Cancel sends nothing.
  runDetached(page.closeFromChart(position));
  auto* dialog = shownOverlay<ConfirmDialog>(w.window);
  QVERIFY(dialog);
  QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Close"));
  QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
  dialog->cancelButton()->click();
  f.fx.settle(100);
  QCOMPARE(f.fx.server.countTo(test::kClosePath), 0);

  // Two dialogs for the same position, both confirmed: one request.
  f.closeDelayMs = 200;
  runDetached(page.closeFromChart(position));
  runDetached(page.closeFromChart(position));
  const QList<ConfirmDialog*> dialogs = shownOverlays<ConfirmDialog>(w.window);
  QCOMPARE(dialogs.size(), 2);
  for (ConfirmDialog* d : dialogs) d->confirmButton()->click();
  QVERIFY(f.fx.waitForRequests(test::kClosePath, 1));
  QVERIFY(test::waitUntil([&] { return !page.model()->isClosing(position.id); }));
  f.fx.settle(200);
  QCOMPARE(f.fx.server.countTo(test::kClosePath), 1);

  // The symbol picker: the chosen symbol reloads the chart with its digits.
  runDetached(page.pickSymbol());
  QVERIFY(test::waitUntil([&] { return !w.window.findChildren<Mt5PressableRow*>(u"pickerRow"_qs).isEmpty(); }));
  Mt5PressableRow* usdJpy = nullptr;
  for (auto* row : w.window.findChildren<Mt5PressableRow*>(u"pickerRow"_qs)) {
    if (row->accessibleName() == u"USDJPY") usdJpy = row;
  }
  QVERIFY(usdJpy);
  QTest::mouseClick(usdJpy, Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return page.chart()->inputs().symbol == u"USDJPY"; }));
  QCOMPARE(page.chart()->inputs().digits, 3);
  QCOMPARE(f.fx.s().activeSymbol(), QStringLiteral("USDJPY"));
}

void ForexChartPageTest::levelDragUnderTheChipsEnds_data() {
  QTest::addColumn<QSize>("window");
  QTest::addColumn<QStringList>("studies");
  QTest::addColumn<bool>("takeProfit");
  QTest::addColumn<double>("lineY");  // px below the chart's top, under the chip row
  QTest::newRow("1280 px, take-profit 48 px down") << QSize(1280, 800) << QStringList() << true << 48.0;
  QTest::newRow("1920 px, three studies, stop-loss 40 px down")
      << QSize(1920, 1080) << QStringList{"ema-20", "rsi-14", "macd"} << false << 40.0;
}

// A stop-loss or take-profit the backend holds on a line under the indicator
// chips, dragged with the mouse from beside the chips: the drag ends in its
// question, a cancelled one sends nothing and leaves the backend's line, and a
// pan afterwards moves the chart alone.
void ForexChartPageTest::levelDragUnderTheChipsEnds() {
  QFETCH(QSize, window);
  QFETCH(QStringList, studies);
  QFETCH(bool, takeProfit);
  QFETCH(double, lineY);
  ChartPageFixture f;
  ChartIndicatorCatalog::saveIndicatorIds(*f.fx.prefs, studies);
  ChartPageWindow w(f, window.width(), window.height());
  f.settle();
  NativeCandlestickChart* chart = w.page->chart();
  QVERIFY(test::waitUntil([&] { return chart->isShowingChart(); }));
  QCOMPARE(chart->chipRow()->chipIds(), studies);
  chart->repaint();
  const auto hitArea = [&] {
    return ChartHitArea{chart->lastSize(), chart->lastInput().range, chart->activeSubpaneCount()};
  };
  const double held = snapPrice(
      5, ChartGeometry(chart->lastSize(), chart->activeSubpaneCount()).yToPrice(lineY, chart->lastInput().range));
  // The backend's EURUSD position: a buy's take-profit or a sell's stop-loss above it.
  Json rows = f.fx.positionsByAccount.value(test::kLiveId);
  rows[0][takeProfit ? "takeProfitPrice" : "stopLossPrice"] = held;
  if (!takeProfit) rows[0]["side"] = "SELL";
  f.fx.positionsByAccount.insert(test::kLiveId, rows);
  test::await(f.fx.s().refreshTickets());
  const auto heldOnChart = [&] {
    for (const ForexPosition& p : chart->inputs().positions) {
      if (p.id == u"7f3a91") return (takeProfit ? p.takeProfitPrice : p.stopLossPrice) == held;
    }
    return false;
  };
  QVERIFY(test::waitUntil([&] {
    f.frame();
    return heldOnChart();
  }));
  chart->repaint();
  const double heldY = hitArea().yOf(held);
  QVERIFY(heldY >= 36 && heldY <= 60);
  const ChartIndicatorChipRow* chips = chart->chipRow();
  const QPoint at(qRound(chips->x() + chips->chipRects().last().right() + 120), qRound(heldY));

  test::PointerHand hand(chart);
  QCOMPARE(hand.press(at), static_cast<const QWidget*>(chips));
  for (int i = 1; i <= 20; ++i) hand.move(at + QPoint(i, 6 * i));
  QVERIFY(chart->draggedLevel());
  hand.release(at + QPoint(20, 120));
  ConfirmDialog* dialog = shownOverlay<ConfirmDialog>(w.window);
  QVERIFY(dialog);
  QVERIFY(!chart->draggedLevel());
  dialog->cancelButton()->click();
  // The line goes back to the backend's level once the question has closed.
  QVERIFY(test::waitUntil([&] {
    chart->repaint();
    return !shownOverlay<ConfirmDialog>(w.window) && !chart->lastInput().draggedLevel;
  }));
  QVERIFY(heldOnChart());

  // A sideways pan from the middle of the chart.
  const QPoint from(chart->width() / 2, chart->height() / 2);
  QCOMPARE(hand.press(from), static_cast<QWidget*>(chart));
  for (int i = 1; i <= 20; ++i) hand.move(from - QPoint(15 * i, 0));
  QVERIFY(!chart->draggedLevel());
  hand.release(from - QPoint(300, 0));
  QVERIFY(!shownOverlay<ConfirmDialog>(w.window));
  QVERIFY(chart->series().rightOffset() > 0);
  f.fx.settle(100);
  QCOMPARE(f.fx.server.countTo(test::kModifyPath), 0);
  QVERIFY(heldOnChart());
}

void ForexChartPageTest::lotDialogReadsTheTextAsTyped() {
  ChartPageFixture f;
  ChartPageWindow w(f);
  f.settle();
  ForexChartPage& page = *w.page;
  const auto edit = [&](const QString& text, bool withEnter) {
    runDetached(page.editLots());
    auto* dialog = shownOverlay<Mt5LotSizeDialog>(w.window);
    QVERIFY(dialog);
    QCOMPARE(dialog->rangeText(), QStringLiteral("Min 0.01 \u00B7 Max 100.00"));
    dialog->field()->setText(text);
    if (withEnter) {
      QTest::keyClick(dialog->field(), Qt::Key_Return);
    } else {
      dialog->setButton()->click();
    }
    QVERIFY(test::waitUntil([&] { return shownOverlay<Mt5LotSizeDialog>(w.window) == nullptr; }));
  };
  runDetached(page.editLots());
  QCOMPARE(shownOverlay<Mt5LotSizeDialog>(w.window)->field()->text(), QStringLiteral("0.10"));
  shownOverlay<Mt5LotSizeDialog>(w.window)->cancelButton()->click();
  QVERIFY(test::waitUntil([&] { return shownOverlay<Mt5LotSizeDialog>(w.window) == nullptr; }));

  const auto shows = [&](const QString& lots) {
    return test::waitUntil([&] { return page.tradeBar()->lotsShown() == lots; });
  };
  edit(QStringLiteral("0.37"), false);
  QVERIFY(shows(QStringLiteral("0.37")));
  edit(QStringLiteral("0,5"), true);
  f.fx.settle();
  QCOMPARE(page.tradeBar()->lotsShown(), QStringLiteral("0.37"));
  edit(QStringLiteral("1.5"), true);
  QVERIFY(shows(QStringLiteral("1.50")));

  // The chevrons step; the size outlives a change of symbol.
  QTest::mouseClick(page.tradeBar()->lotsUp(), Qt::LeftButton);
  QCOMPARE(page.model()->oneClickLots(), 1.51);
  QTest::mouseClick(page.tradeBar()->lotsDown(), Qt::LeftButton);
  QTest::mouseClick(page.tradeBar()->lotsDown(), Qt::LeftButton);
  QCOMPARE(page.model()->oneClickLots(), 1.49);
  showSymbol(f, *page.model(), QStringLiteral("USDJPY"));
  QCOMPARE(page.model()->oneClickLots(), 1.49);
}

// The timeframe label and the tools follow a theme change made while the page
// is open: none stays in the old theme's colour (white on white in light).
void ForexChartPageTest::toolsStandOutAfterAThemeChange() {
  for (const bool toDark : {false, true}) {
    AppThemeHost::instance().apply(toDark ? AppThemes::lightTheme() : AppThemes::darkTheme());
    ChartPageFixture f;
    ChartPageWindow w(f, 1000, 820);
    f.settle();
    AppThemeHost::instance().apply(toDark ? AppThemes::darkTheme() : AppThemes::lightTheme());
    QCoreApplication::processEvents();
    QWidget* bar = w.page->timeframeButton()->parentWidget();
    const QStringList faint = test::faintControls(bar);
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
  }
  AppThemeHost::instance().apply(AppThemes::darkTheme());
}

void ForexChartPageTest::oneClickBarSaysTheServerCannotFindTheAccount() {
  ChartPageFixture f;
  auto model = f.model();
  model->onPriceTick(f.tick(QStringLiteral("EURUSD"), 1.08612, 1.08627));
  f.frame();
  QVERIFY(!model->view().bar.buyReason);
  QVERIFY(test::waitUntil([&] { return f.fx.client->requestsInFlight() == 0; }));
  f.fx.settle();

  // The server answers the account's reads "not found": both sides say why they rest,
  // and a press sends nothing.
  f.fx.unknownAccounts.insert(test::kLiveId);
  f.fx.clock.advance(ForexSession::kTicketTimerMs);
  model->onPriceTick(f.tick(QStringLiteral("EURUSD"), 1.08612, 1.08627));
  const QString words = QStringLiteral("The server cannot find this account right now.");
  QVERIFY(test::waitUntil([&] {
    f.frame();
    return model->view().bar.buyReason == words;
  }));
  QCOMPARE(model->view().bar.sellReason, words);
  const int orders = f.fx.server.countTo(test::kOrderPath);
  QList<ForexChartNotice> notices;
  connect(model.get(), &ForexChartPageModel::notice, this,
          [&](const ForexChartNotice& notice) { notices.append(notice); });
  test::await(model->trade(QStringLiteral("BUY"), model->oneClickLots()));
  f.fx.settle();
  QCOMPARE(f.fx.server.countTo(test::kOrderPath), orders);
  QCOMPARE(notices.size(), 1);
  QVERIFY(notices[0] == (ForexChartNotice{.message = words, .offersRetry = true}));
  QVERIFY(!hasOptimisticEntry(model->positions()));

  // Known again at the next read: the bar takes orders again.
  f.fx.unknownAccounts.clear();
  f.fx.s().retryAccount();
  QVERIFY(test::waitUntil([&] {
    f.frame();
    return !model->view().bar.buyReason;
  }));
}

void ForexChartPageTest::chartTradesOnlyRowsOfTheShownAccount_data() {
  QTest::addColumn<bool>("close");
  QTest::addColumn<bool>("namesAccount");
  QTest::newRow("close") << true << true;
  QTest::newRow("level drag") << false << true;
  QTest::newRow("close of a row naming no account") << true << false;
  QTest::newRow("level drag of a row naming no account") << false << false;
}

// A close or a level change confirmed on the chart after the trader moved to another
// account (the confirmation was open across the switch) sends nothing and says why.
void ForexChartPageTest::chartTradesOnlyRowsOfTheShownAccount() {
  QFETCH(bool, close);
  QFETCH(bool, namesAccount);
  ChartPageFixture f;
  ChartPageWindow w(f);
  f.settle();
  ForexChartPage& page = *w.page;
  ForexPosition kept = page.model()->positions().at(0);  // the LIVE account's EURUSD buy
  QCOMPARE(kept.id, QStringLiteral("7f3a91"));
  if (!namesAccount) kept.accountId.reset();
  const QString path = close ? test::kClosePath : test::kModifyPath;
  const auto confirm = [&] {
    if (close) {
      ConfirmDialog* dialog = shownOverlay<ConfirmDialog>(w.window);
      QVERIFY(dialog);
      dialog->confirmButton()->click();
    } else {
      page.chart()->inputs().onModifyPosition(kept, 1.0790, std::nullopt);  // the drag, confirmed
    }
  };
  const auto showsAccount = [&](const QString& id) {
    return test::waitUntil([&] {
      return f.fx.s().ticketsLoaded() && page.model()->account() && page.model()->account()->id == id &&
             f.fx.client->requestsInFlight() == 0;
    });
  };

  if (close) runDetached(page.closeFromChart(kept));
  f.fx.s().selectAccountById(test::kDemoId);
  QVERIFY(showsAccount(test::kDemoId));
  f.fx.settle();
  confirm();
  f.fx.settle(200);
  QCOMPARE(f.fx.server.countTo(path), 0);
  SnackBarHost* host = SnackBarHost::of(&w.window);
  QVERIFY(test::waitUntil([&] {
    return host->currentMessage() == QStringLiteral("This position is not on the account shown: nothing was sent");
  }));
  QVERIFY(!page.model()->isClosing(kept.id));
  host->removeAll();

  // Back on the LIVE account with its rows read, the same row goes to it.
  f.fx.s().selectAccountById(test::kLiveId);
  QVERIFY(showsAccount(test::kLiveId));
  QVERIFY(chartPageIds(page.model()->positions()).contains(kept.id));
  if (close) runDetached(page.closeFromChart(kept));
  confirm();
  QVERIFY(f.fx.waitForRequests(path, 1));
  const Json body = f.fx.server.requestsTo(path).at(0).json();
  QCOMPARE(body.value("accountId", ""), "live-1");
  QCOMPARE(body.value("positionId", ""), "7f3a91");
}

void ForexChartPageTest::accountStandingIsSaidOnTheBarAndTheTicket_data() {
  test::addDesktopScreenRows();
}

// While the server cannot find the account, and once it no longer lists it, a tap
// on the one-click bar or on the ticket's BUY says so in the trade book's words,
// with Try Again or the account choice, and sends nothing.
void ForexChartPageTest::accountStandingIsSaidOnTheBarAndTheTicket() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  ChartTradeScreen on(window, dark);
  ChartPageFixture& f = on.f;
  ChartPageWindow& w = on.w;
  ForexChartPage& page = *w.page;
  ForexChartPageModel& model = *page.model();
  on.quoted();
  QVERIFY(page.tradeBar()->buyPanel()->takesTaps());
  SnackBarHost* host = on.host();
  const int orders = f.fx.server.countTo(test::kOrderPath);

  // The server answers the account's reads "not found".
  const QString notFound = QStringLiteral("The server cannot find this account right now.");
  f.fx.unknownAccounts.insert(test::kLiveId);
  f.fx.clock.advance(ForexSession::kTicketTimerMs);
  QVERIFY(test::waitUntil([&] {
    f.frame();
    return model.view().bar.buyReason == notFound;
  }));
  QCOMPARE(page.tradeBar()->buyPanel()->targetColour(), QColor::fromRgba(Mt5OneClickSidePanel::kGrey));
  QTest::mouseClick(page.tradeBar()->buyPanel(), Qt::LeftButton);
  QVERIFY(on.says(notFound, QStringLiteral("Try Again")));
  on.save(QStringLiteral("forex_chart_one_click_account_not_found"));
  // Try Again asks for the accounts now.
  const int loads = f.fx.server.countTo(test::kAccountsPath);
  host->currentView()->actionButton()->click();
  QVERIFY(test::waitUntil([&] { return f.fx.server.countTo(test::kAccountsPath) == loads + 1; }));
  QVERIFY(test::waitUntil([&] { return f.fx.client->requestsInFlight() == 0; }));
  host->removeAll();
  on.pressTicketBuy();
  QVERIFY(on.says(notFound, QStringLiteral("Try Again")));
  on.save(QStringLiteral("forex_chart_ticket_account_not_found"));
  on.closeTicket();

  // The account is gone from the accounts the server lists.
  const QString removed = QStringLiteral("This account is no longer available. Choose an account.");
  const QString choose = QStringLiteral("Select account");
  f.fx.accounts.erase(1);
  f.fx.s().retryAccount();
  QVERIFY(test::waitUntil([&] { return f.fx.s().accountStanding() == ForexAccountStanding::removed; }));
  QVERIFY(test::waitUntil([&] {
    f.frame();
    return model.view().bar.buyReason == removed;
  }));
  QTest::mouseClick(page.tradeBar()->sellPanel(), Qt::LeftButton);
  QVERIFY(on.says(removed, choose));
  on.save(QStringLiteral("forex_chart_one_click_account_removed"));
  host->removeAll();
  on.pressTicketBuy();
  QVERIFY(on.says(removed, choose));
  on.save(QStringLiteral("forex_chart_ticket_account_removed"));
  // The account choice: the picker of the accounts listed; the trader takes DEMO.
  host->currentView()->actionButton()->click();
  QVERIFY(test::waitUntil([&] { return !w.window.findChildren<ForexAccountPickerRow*>().isEmpty(); }));
  const QList<ForexAccountPickerRow*> rows = w.window.findChildren<ForexAccountPickerRow*>();
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows[0]->look().tag, QStringLiteral("DEMO"));
  QTest::mouseClick(rows[0], Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return model.account() && model.account()->id == test::kDemoId; }));
  QCOMPARE(f.fx.s().activeAccount()->id, test::kDemoId);
  f.fx.settle(100);
  QCOMPARE(f.fx.server.countTo(test::kOrderPath), orders);
  on.closeTicket();
}

void ForexChartPageTest::firstAccountNotFoundAnswerOffersTryAgain_data() {
  test::addDesktopScreenRows();
}

// The server answers an order itself "Account not found" before any read of the
// account said so: on the one-click bar and on the ticket, this first refusal offers
// Try Again as the later ones do, and Try Again reads the accounts now.
void ForexChartPageTest::firstAccountNotFoundAnswerOffersTryAgain() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  ChartTradeScreen on(window, dark);
  ChartPageFixture& f = on.f;
  ChartPageWindow& w = on.w;
  on.quoted();
  QVERIFY(w.page->tradeBar()->buyPanel()->takesTaps());
  const QString words = ForexSession::kAccountNotFoundText;

  f.fx.server.enqueue("POST", test::kOrderPath, test::ForexSessionHarness::accountNotFound());
  QTest::mouseClick(w.page->tradeBar()->buyPanel(), Qt::LeftButton);
  QVERIFY(on.says(words, QStringLiteral("Try Again")));
  on.save(QStringLiteral("forex_chart_one_click_first_account_not_found"));
  const int loads = f.fx.server.countTo(test::kAccountsPath);
  on.host()->currentView()->actionButton()->click();
  QVERIFY(test::waitUntil([&] {
    return f.fx.server.countTo(test::kAccountsPath) == loads + 1 &&
           f.fx.s().accountStanding() == ForexAccountStanding::usual && f.fx.client->requestsInFlight() == 0;
  }));
  on.host()->removeAll();

  f.fx.server.enqueue("POST", test::kOrderPath, test::ForexSessionHarness::accountNotFound());
  on.pressTicketBuy();
  QVERIFY(on.says(words, QStringLiteral("Try Again")));
  on.save(QStringLiteral("forex_chart_ticket_first_account_not_found"));
  on.host()->currentView()->actionButton()->click();
  QVERIFY(test::waitUntil([&] { return f.fx.server.countTo(test::kAccountsPath) == loads + 2; }));
  QVERIFY(test::waitUntil([&] { return f.fx.client->requestsInFlight() == 0; }));
  on.closeTicket();
}

void ForexChartPageTest::blockedAccountOffersTheChoiceAndTryAgain_data() {
  test::addDesktopScreenRows();
}

// The backend lists the trader's account as blocked: a tap on the one-click bar or
// the ticket's BUY says so with the account choice and Try Again, and sends nothing;
// the account sheet marks the blocked account. Once the backend lifts the block,
// Try Again reads the accounts and the order goes to the account.
void ForexChartPageTest::blockedAccountOffersTheChoiceAndTryAgain() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  ChartTradeScreen on(window, dark);
  ChartPageFixture& f = on.f;
  ChartPageWindow& w = on.w;
  ForexChartPageModel& model = *w.page->model();
  QVERIFY(test::waitUntil([&] { return f.fx.client->requestsInFlight() == 0; }));
  f.fx.accounts[1]["status"] = "SUSPENDED";  // the LIVE record
  test::await(f.fx.s().refreshAccounts());
  on.quoted();
  const QString words = ForexSession::kAccountBlockedText;
  QVERIFY(test::waitUntil([&] {
    f.frame();
    return model.view().bar.buyReason == words;
  }));
  const QString choose = QStringLiteral("Select account");
  const QString retry = QStringLiteral("Try Again");
  const int orders = f.fx.server.countTo(test::kOrderPath);

  QTest::mouseClick(w.page->tradeBar()->buyPanel(), Qt::LeftButton);
  QVERIFY(on.says(words, choose, retry));
  on.save(QStringLiteral("forex_chart_one_click_account_blocked"));
  // The account choice: the sheet lists both accounts and marks the blocked one.
  on.host()->currentView()->actionButton()->click();
  QVERIFY(test::waitUntil([&] { return shownOverlay<ForexAccountPickerSheet>(w.window) != nullptr; }));
  ForexAccountPickerSheet* picker = shownOverlay<ForexAccountPickerSheet>(w.window);
  const QList<ForexAccountPickerRow*> rows = picker->rows();
  QCOMPARE(rows.size(), 2);
  QCOMPARE(rows[0]->look().number, test::kLiveLogin);
  QVERIFY(rows[0]->look().blocked);
  QVERIFY(!rows[1]->look().blocked);
  on.save(QStringLiteral("forex_account_picker_account_blocked"));
  BottomSheet::containing(picker)->dismiss();
  QVERIFY(test::waitUntil([&] { return shownOverlay<ForexAccountPickerSheet>(w.window) == nullptr; }));

  on.pressTicketBuy();
  QVERIFY(on.says(words, choose, retry));
  on.save(QStringLiteral("forex_chart_ticket_account_blocked"));
  f.fx.settle();
  QCOMPARE(f.fx.server.countTo(test::kOrderPath), orders);

  // The backend lifts the block: Try Again reads the accounts, and the ticket's BUY goes to the account.
  f.fx.accounts[1]["status"] = "ACTIVE";
  on.host()->currentView()->secondActionButton()->click();
  QVERIFY(test::waitUntil([&] {
    return f.fx.s().accountStanding() == ForexAccountStanding::usual && f.fx.client->requestsInFlight() == 0;
  }));
  on.pressTicketBuy();
  QVERIFY(f.fx.waitForRequests(test::kOrderPath, orders + 1));
  QCOMPARE(f.fx.server.requestsTo(test::kOrderPath).last().json().value("accountId", ""), "live-1");
  QVERIFY(test::waitUntil([&] { return on.ticket() == nullptr; }));
}

void ForexChartPageTest::tapWhereTryAgainWasNeverTrades_data() {
  test::addDesktopScreenRows();
}

// An order refused "Account not found" (from the one-click bar, from the ticket, and
// from the bar with the ticket opened under its notice) says so with Try Again,
// which lies over no trade button. A tap where Try Again was, at moments while it
// shows and after it has gone, sends no order; while it shows, it reads the
// accounts again.
void ForexChartPageTest::tapWhereTryAgainWasNeverTrades() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  ChartTradeScreen on(window, dark);
  ChartPageFixture& f = on.f;
  ChartPageWindow& w = on.w;
  on.quoted();
  const QString words = ForexSession::kAccountNotFoundText;
  const int shows = SnackBarSpec::kDefaultDurationMs;
  // Ms after the refusal: while the notice shows, as it goes, after the account's
  // read that follows a refusal, and long after.
  const QList<int> moments = {0, shows - 100, shows, shows + 100, shows + 1000, 3 * shows};
  enum class From { bar, ticket, barUnderTicket };
  const QList<std::pair<From, QString>> froms = {{From::bar, "forex_chart_one_click_refusal_clear_of_trade"},
                                                 {From::ticket, "forex_chart_ticket_refusal_clear_of_trade"},
                                                 {From::barUnderTicket, "forex_chart_ticket_under_refusal"}};
  double quote = 1.08612;
  for (const auto& [from, screen] : froms) {
    QStringList covered;
    for (const int moment : moments) {
      const QString at = screen + QStringLiteral(" at %1 ms").arg(moment);
      QVERIFY(test::waitUntil([&] {
        return f.fx.s().accountStanding() == ForexAccountStanding::usual && f.fx.client->requestsInFlight() == 0;
      }));
      on.host()->removeAll();
      // A quote fresh after the time gone by.
      quote += 0.00001;
      QVERIFY(f.fx.pushPrice("EURUSD", quote, quote + 0.00015));
      f.frame();
      f.fx.server.enqueue("POST", test::kOrderPath, test::ForexSessionHarness::accountNotFound());
      if (from == From::ticket) {
        on.pressTicket(QStringLiteral("SELL"));
      } else {
        if (on.ticket()) on.closeTicket();
        QTest::mouseClick(w.page->tradeBar()->buyPanel(), Qt::LeftButton);
      }
      QVERIFY2(on.says(words, QStringLiteral("Try Again")), qPrintable(at));
      if (from == From::barUnderTicket) on.openTicket();
      QPushButton* tryAgain = on.host()->currentView()->actionButton();
      const QPoint spot = tryAgain->mapTo(&w.window, tryAgain->rect().center());
      const QStringList under = tradeButtonsUnder(on, on.host()->currentView()->geometry());
      if (!under.isEmpty()) covered << at + QStringLiteral(": ") + under.join(", ");
      if (moment == 0) on.save(screen);
      const int orders = f.fx.server.countTo(test::kOrderPath);

      f.fx.clock.advance(moment);
      QVERIFY(test::waitUntil([&] { return f.fx.client->requestsInFlight() == 0; }));
      const bool shown = on.host()->currentView() && on.host()->currentView()->isVisible();
      const int loads = f.fx.server.countTo(test::kAccountsPath);
      clickWindowAt(w.window, spot);
      if (shown) {
        QVERIFY2(test::waitUntil([&] { return f.fx.server.countTo(test::kAccountsPath) > loads; }),
                 qPrintable(at + QStringLiteral(": Try Again read no accounts")));
      }
      f.fx.settle(100);
      QVERIFY(test::waitUntil([&] { return f.fx.client->requestsInFlight() == 0; }));
      QVERIFY2(f.fx.server.countTo(test::kOrderPath) == orders,
               qPrintable(at + QStringLiteral(": a tap where Try Again was sent an order")));
    }
    QVERIFY2(covered.isEmpty(),
             qPrintable(QStringLiteral("the notice lies over trade buttons: ") + covered.join("; ")));
  }
  if (on.ticket()) on.closeTicket();
}

// While the server cannot find the account, a close or a level change from the chart
// is refused in the session's words and offers Try Again; nothing is sent.
void ForexChartPageTest::chartRefusalsOfTheAccountOfferTryAgain() {
  ChartPageFixture f;
  auto model = f.model();
  QVERIFY(test::waitUntil([&] { return f.fx.client->requestsInFlight() == 0; }));
  f.fx.settle();
  const ForexPosition position = model->positions().at(0);
  f.fx.unknownAccounts.insert(test::kLiveId);
  f.fx.clock.advance(ForexSession::kTicketTimerMs);
  QVERIFY(test::waitUntil([&] { return f.fx.s().accountStanding() == ForexAccountStanding::notFound; }));
  QList<ForexChartNotice> notices;
  connect(model.get(), &ForexChartPageModel::notice, this,
          [&](const ForexChartNotice& notice) { notices.append(notice); });
  test::await(model->closeConfirmed(position));
  test::await(model->modifyFromChart(position, 1.0790, std::nullopt));
  const QString words = QStringLiteral("The server cannot find this account right now.");
  QCOMPARE(notices.size(), 2);
  QVERIFY(notices[0] == (ForexChartNotice{.message = ForexChartPageModel::kCloseFailed + words, .offersRetry = true}));
  QVERIFY(notices[1] == (ForexChartNotice{.message = ForexChartPageModel::kModifyFailed + words, .offersRetry = true}));
  f.fx.settle();
  QCOMPARE(f.fx.server.countTo(test::kClosePath), 0);
  QCOMPARE(f.fx.server.countTo(test::kModifyPath), 0);
}
