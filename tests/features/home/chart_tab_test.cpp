/*
 * Drives the chart tab of a signed-in home shell against a scripted backend: live quotes,
 * one-click trading, the choice of symbol, an empty account list and saved screens. ChartTabShell
 * does the start-up in its constructor and waits there for the chart's history. A pushed price
 * reaches the chart after the test has advanced the fixture's clock, first by a frame and then by
 * the chart's merge time. Overlays mostly open through detached calls, and the test then waits
 * until they show.
 */
#include "features/home/chart_tab_test.h"

#include <QFileInfo>
#include <QTest>
#include <QToolButton>

#include "core/async/detached.h"
#include "core/services/app_update_service.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/confirm_dialog.h"
#include "features/forex/chart/presentation/native_candlestick_chart.h"
#include "features/forex/presentation/forex_chart_page_harness.h"
#include "features/forex/presentation/widgets/trade/mt5_lot_size_dialog.h"
#include "features/forex/presentation/widgets/trade/mt5_one_click_trade_bar.h"
#include "features/forex/presentation/widgets/trade/mt5_pressable_row.h"
#include "features/home/home_harness.h"
#include "injection/service_registry.h"

using namespace qv;
using test::HomeHarness;

namespace {

// A signed-in shell on the scripted terminal (the LIVE account active, a EURUSD
// order added), `width` wide, showing the chart tab once its history is in.
struct ChartTabShell : HomeHarness {
  test::ChartBackendScript script;
  ForexChartPage* page = nullptr;

  // The script is installed before sign-in and start, so that the first requests already find
  // their answers. The page stays null if the tab holds a widget of another class, and loaded() is
  // then skipped.
  explicit ChartTabShell(int width, bool withAccounts = true, bool weekend = false) {
    script.install(fx);
    signIn();
    if (withAccounts) {
      fx.scriptTerminal(weekend);
      Json orders = test::terminalOrders();
      orders.push_back(Json{{"id", "9c03"},
                            {"accountId", "live-1"},
                            {"symbol", "EURUSD"},
                            {"side", "SELL"},
                            {"type", "LIMIT"},
                            {"lots", 0.3},
                            {"price", 1.0915},
                            {"status", "PENDING"}});
      fx.ordersByAccount.insert(test::kLiveId, orders);
      fx.startWithAccount();
      // The session must hold all of this before the tab opens; the count of two pending orders
      // includes the one added above.
      test::waitUntil([&] {
        return fx.s().markets().size() == 5 && fx.s().pendingOrders().size() == 2 &&
               fx.s().marketStatusFor(QStringLiteral("BTCUSD")).has_value();
      });
    } else {
      fx.accounts = Json::array();
      fx.startWithAccount();
    }
    open(width);
    ready();
    home->navigateToTab(QStringLiteral("chart"));
    page = qobject_cast<ForexChartPage*>(home->pageFor(QStringLiteral("chart")));
    if (page) loaded();
  }

  void loaded() {
    // The halt status is a request of its own, so a loaded series does not prove that it was sent.
    test::waitUntil([&] { return !page->chart()->series().isLoading() && fx.server.countTo(test::kHaltPath) > 0; });
    fx.settle(150);
    frame();
  }
  void frame() { fx.clock.advance(FrameCoalescer::kFrameMs); }
  // Fresh quotes of the shown symbols, merged into the chart.
  void quotes() {
    // The mid of this quote, (1.08641 + 1.08655) / 2 = 1.08648, is the close that the trading test
    // waits for.
    fx.pushPrice("EURUSD", 1.08641, 1.08655);
    fx.pushPrice("XAUUSD", 2036.1, 2036.6);
    frame();               // the page's rebuild hands the chart the tick
    fx.clock.advance(40);  // the chart's merge
    QCoreApplication::processEvents();
    QTest::qWait(260);  // the panels' colour change has run
  }
  // The overlay of a kind on screen (closed ones linger until deleted).
  template <class T>
  T* shown() {
    for (T* overlay : window.findChildren<T*>()) {
      if (overlay->isVisible()) return overlay;
    }
    return nullptr;
  }
};

QStringList chartTabIds(const QList<ForexPosition>& positions) {
  return test::idsOf(positions);
}

}  // namespace

void ChartTabTest::init() {
  AppUpdateService::resetForTesting();
}

// Qt runs this after a failed test too, so a dark theme or a registered service does not reach the
// next one.
void ChartTabTest::cleanup() {
  AppUpdateService::resetForTesting();
  ServiceRegistry::instance().reset();
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void ChartTabTest::chartTabTradesAndFollowsTheSymbol() {
  ChartTabShell h(1000);
  ForexChartPage* page = h.page;
  QVERIFY(page);
  NativeCandlestickChart* chart = page->chart();
  QCOMPARE(chart->inputs().symbol, QStringLiteral("EURUSD"));
  QCOMPARE(chart->inputs().digits, 5);
  QCOMPARE(chartTabIds(chart->inputs().positions), QStringList{"7f3a91"});
  // The session has two pending orders, but the chart gets only the one in its own symbol.
  QCOMPARE(test::idsOf(chart->inputs().orders), QStringList{"9c03"});
  QVERIFY(chart->isShowingChart());

  // Live candles: a tick becomes the newest close after the chart's merge.
  h.quotes();
  QVERIFY(test::waitUntil([&] { return std::abs(chart->series().candles().last().close - 1.08648) < 1e-5; }));

  // BUY: the position at once under a temporary id, one order, then the server's id.
  h.script.orderDelayMs = 200;
  QVERIFY(page->tradeBar()->buyPanel()->takesTaps());
  QTest::mouseClick(page->tradeBar()->buyPanel(), Qt::LeftButton);
  const auto temporary = [](const QList<ForexPosition>& positions) {
    return std::any_of(positions.cbegin(), positions.cend(),
                       [](const ForexPosition& p) { return p.id.startsWith(u"opt-pos-"); });
  };
  QVERIFY(temporary(h.fx.s().openPositions()));
  QVERIFY(temporary(chart->inputs().positions));
  QVERIFY(test::waitUntil([&] { return chartTabIds(chart->inputs().positions).contains(u"srv-501"_qs); }));
  // The server's position must replace the temporary one; with both, the trade would show twice.
  QVERIFY(!temporary(chart->inputs().positions));
  // Gives a second order, if one were sent, time to arrive before the count.
  h.fx.settle(300);
  QCOMPARE(h.fx.server.countTo(test::kOrderPath), 1);

  // Picking USDJPY in the header reloads the chart with 3 digits.
  runDetached(page->pickSymbol());
  QVERIFY(test::waitUntil([&] { return h.shown<BottomSheet>() != nullptr; }));
  Mt5PressableRow* row = nullptr;
  for (auto* r : h.shown<BottomSheet>()->findChildren<Mt5PressableRow*>()) {
    if (r->accessibleName() == u"USDJPY") row = r;
  }
  QVERIFY(row);
  QTest::mouseClick(row, Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return chart->inputs().symbol == u"USDJPY"; }));
  QCOMPARE(chart->inputs().digits, 3);
  QVERIFY(test::waitUntil([&] { return !chart->series().isLoading() && chart->isShowingChart(); }));
  QCOMPARE(chart->series().symbol(), QStringLiteral("USDJPY"));

  // Other tabs and back: the page and its halt status are kept.
  h.home->navigateToTab(QStringLiteral("trade"));
  h.fx.settle(200);
  h.home->navigateToTab(QStringLiteral("chart"));
  // The same pointer means that the page was kept and not rebuilt. A halt count still at 1 means
  // that neither the new symbol nor the return to the tab asked again.
  QCOMPARE(h.home->pageFor(QStringLiteral("chart")), page);
  QCOMPARE(h.fx.server.countTo(test::kHaltPath), 1);
}

void ChartTabTest::noAccountsLeadToTheProfileTab() {
  ChartTabShell h(1000, false);
  QVERIFY(h.page);
  h.page->switchAccountButton()->click();
  QVERIFY(test::waitUntil([&] { return h.shown<BottomSheet>() != nullptr; }));
  // The picker's reload finds no accounts and sends the trader to the profile tab.
  auto* refresh = h.shown<BottomSheet>()->findChild<QToolButton*>(QStringLiteral("refreshAccounts"));
  QVERIFY(refresh);
  refresh->click();
  QVERIFY(test::waitUntil([&] { return h.home->currentTabId() == QStringLiteral("profile"); }));
}

void ChartTabTest::liveProfitAndLegendScreens_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<bool>("dark");
  // Three sizes in two themes give six runs.
  for (const QSize size : {QSize(1280, 800), QSize(1400, 900), QSize(1920, 1080)}) {
    for (const bool dark : {false, true}) {
      QTest::addRow("%dx%d %s", size.width(), size.height(), dark ? "dark" : "light") << size << dark;
    }
  }
}

void ChartTabTest::liveProfitAndLegendScreens() {
  QFETCH(QSize, size);
  QFETCH(bool, dark);
  // The theme is applied before the shell exists, so the widgets are built under it.
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  ChartTabShell h(size.width());
  h.window.resize(size);
  NativeCandlestickChart* chart = h.page->chart();
  chart->setActiveIndicatorIds({QStringLiteral("macd"), QStringLiteral("rsi-14")});
  // A quote below the EURUSD buy's entry: the position shows its live loss.
  h.quotes();
  QVERIFY(h.fx.pushPrice("EURUSD", 1.08400, 1.08412));
  // The same two steps as in quotes(): the frame hands the tick over, and 40 ms let the chart
  // merge it.
  h.frame();
  h.fx.clock.advance(40);
  const auto texts = [&](ChartPart part) {
    QStringList out;
    for (const ChartTextItem& item : chart->scene().textsOf(part)) out << item.shaped->text;
    return out;
  };
  QVERIFY(test::waitUntil([&] {
    const QStringList labels = texts(ChartPart::tradeLabel);
    // Asking for the exact loss keeps a label still drawn from the previous quote from passing.
    return std::any_of(labels.cbegin(), labels.cend(), [](const QString& l) { return l.endsWith(u"  -$5.00"); });
  }));
  const QStringList legend = texts(ChartPart::subpaneLegend);
  QVERIFY(legend.contains(u"MACD "_qs));
  // MACD is a difference of price averages, so near a price of 1.08 it is tiny, and two decimals
  // would show it as 0.00. The blank that ends the pattern lets longer figures such as 0.00012
  // pass.
  for (const QString& piece : legend)
    QVERIFY2(!piece.contains(u": 0.00 ") && !piece.contains(u": -0.00 "), qPrintable(piece));
  const QString name = QStringLiteral("chart_tab_live_profit_%1x%2_%3")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
  QVERIFY(QFileInfo::exists(test::saveScreen(&h.window, name)));
}

void ChartTabTest::screens_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<bool>("dark");
  for (const int width : {700, 1400}) {
    for (const bool dark : {false, true}) {
      QTest::addRow("%d %s", width, dark ? "dark" : "light") << width << dark;
    }
  }
}

void ChartTabTest::screens() {
  QFETCH(int, width);
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const QString suffix =
      QStringLiteral("_%1_%2").arg(width).arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
  // The suffix keeps the pictures of the four runs apart.
  const auto save = [&](QWidget& window, const QString& name) {
    return QFileInfo::exists(test::saveScreen(&window, name + suffix));
  };
  {
    // The inner block ends this shell's life before the Saturday shell is built.
    ChartTabShell h(width);
    h.window.resize(width, 860);
    h.quotes();
    h.frame();
    h.fx.settle(100);
    QVERIFY(save(h.window, QStringLiteral("chart_tab")));

    runDetached(h.page->closeFromChart(h.page->model()->positions().at(0)));
    QVERIFY(test::waitUntil([&] { return h.shown<ConfirmDialog>() != nullptr; }));
    QVERIFY(save(h.window, QStringLiteral("chart_tab_close_dialog")));
    // The overlays are cancelled or dismissed after their pictures, so position, lot size and
    // symbol stay as they were for the next one.
    h.shown<ConfirmDialog>()->cancelButton()->click();
    h.fx.settle(50);

    runDetached(h.page->editLots());
    QVERIFY(test::waitUntil([&] { return h.shown<Mt5LotSizeDialog>() != nullptr; }));
    QVERIFY(save(h.window, QStringLiteral("chart_tab_lot_size")));
    h.shown<Mt5LotSizeDialog>()->cancelButton()->click();
    h.fx.settle(50);

    runDetached(h.page->pickSymbol());
    QVERIFY(test::waitUntil([&] { return h.shown<BottomSheet>() != nullptr; }));
    h.fx.settle(50);
    QVERIFY(save(h.window, QStringLiteral("chart_tab_symbol_picker")));
    h.shown<BottomSheet>()->dismiss();
    h.fx.settle(50);
  }
  // The third argument scripts a weekend, on which the trade bar has to be disabled.
  ChartTabShell h(width, true, true);
  h.window.resize(width, 860);
  h.quotes();
  h.frame();
  h.fx.settle(100);
  QVERIFY(h.page->model()->view().bar.disabled);
  QVERIFY(save(h.window, QStringLiteral("chart_tab_saturday")));
}
