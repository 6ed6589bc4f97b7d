/*
 * Drives the trade tab inside the home shell: totals and tiles under live prices, switching
 * accounts, the action sheets, and pictures in both themes. TradeTabShell extends the home
 * harness; it signs in, starts the terminal with or without accounts, opens the tab and waits for
 * its refresh. Pushed prices and positions go through the session and show after a frame, while
 * sheets are opened with the mouse and then found by type. The update service, the service
 * registry and the theme are shared by the whole process, so cleanup() resets them after each
 * test.
 */
#include "features/home/trade_tab_test.h"

#include <QPushButton>
#include <QTest>

#include "core/services/app_update_service.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/utils/frame_coalescer.h"
#include "core/widgets/bottom_sheet.h"
#include "features/forex/presentation/pages/forex_trade_book_page.h"
#include "features/forex/presentation/pages/forex_trade_book_sheets.h"
#include "features/forex/presentation/widgets/forex_modify_position_sheet.h"
#include "features/forex/presentation/widgets/trade/forex_account_switcher.h"
#include "features/forex/presentation/widgets/trade/mt5_pressable_row.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"
#include "features/forex/presentation/widgets/trade/section_band.h"
#include "features/home/home_harness.h"

using namespace qv;
using test::HomeHarness;

namespace {

// A signed-in shell on the scripted terminal (the LIVE account active), `width`
// wide, showing the trade tab once its first refresh has ended.
struct TradeTabShell : HomeHarness {
  ForexTradeBookPage* page = nullptr;

  // Without accounts, the list is emptied before the session starts, because the start reads it.
  // The final wait uses the page and so runs only if the tab held the expected type.
  explicit TradeTabShell(int width, bool withAccounts = true) {
    signIn();
    if (withAccounts) {
      fx.startTerminal();
    } else {
      fx.accounts = Json::array();
      fx.startWithAccount();
    }
    open(width);
    ready();
    home->navigateToTab(QStringLiteral("trade"));
    page = qobject_cast<ForexTradeBookPage*>(home->pageFor(QStringLiteral("trade")));
    if (page) settled();
  }

  // Waits for the refresh flag to drop and then gives the remaining work time to finish. Needs a
  // page.
  void settled() {
    test::waitUntil([&] { return !page->model()->view().refreshing; });
    fx.settle(150);
  }
  void frame() { fx.clock.advance(FrameCoalescer::kFrameMs); }

  // A sheet of type T once it shows.
  template <class T>
  T* sheet() {
    // Keeps looking until a visible T turns up and returns null if the wait runs out, so the
    // callers check the result. If several are visible, the last one found is taken.
    T* shown = nullptr;
    test::waitUntil([&] {
      for (T* candidate : window.findChildren<T*>()) {
        if (candidate->isVisible()) shown = candidate;
      }
      return shown != nullptr;
    });
    fx.settle(120);  // the sheet has slid in
    return shown;
  }
  // Looks at visibility and not at existence, since a dismissed sheet can still be a child of the
  // window.
  bool sheetShown() const {
    const QList<BottomSheet*> sheets = window.findChildren<BottomSheet*>();
    return std::any_of(sheets.begin(), sheets.end(), [](BottomSheet* s) { return s->isVisible(); });
  }
  // Waits until the sheets are really gone; otherwise the next sheet<T>() could pick up the old
  // one while it is still visible.
  void dismissSheets() {
    for (BottomSheet* open : window.findChildren<BottomSheet*>()) {
      if (open->isVisible()) open->dismiss();
    }
    test::waitUntil([&] { return !sheetShown(); });
  }
  // Gives null for a row that does not exist, as QList::value() does.
  Mt5PositionTile* tile(int row) const { return page->positionTiles().value(row); }
  // A right click on the tile opens its actions. The row must exist.
  ForexPositionActionsSheet* positionActions(int row) {
    QTest::mouseClick(tile(row), Qt::RightButton);
    return sheet<ForexPositionActionsSheet>();
  }

  // Waits for the picker to be created, then lets it settle so that clicks on its rows land. The
  // result is null if it did not appear.
  ForexAccountPickerSheet* openPicker() {
    QTest::mouseClick(page->headerSwitcher(), Qt::LeftButton);
    test::waitUntil([&] { return window.findChild<ForexAccountPickerSheet*>() != nullptr; });
    fx.settle(100);
    return window.findChild<ForexAccountPickerSheet*>();
  }
};

// Takes the labels alone, since the values move with the prices.
QStringList summaryLabels(const ForexTradeBookPage& page) {
  QStringList labels;
  for (const ForexSummaryLine& line : page.summaryShown()) labels.append(line.label);
  return labels;
}

}  // namespace

void TradeTabTest::init() {
  AppUpdateService::resetForTesting();
}

// Qt Test calls this after a failed test too, so a dark theme or registered services do not reach
// the next one.
void TradeTabTest::cleanup() {
  AppUpdateService::resetForTesting();
  ServiceRegistry::instance().reset();
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void TradeTabTest::tradeTabFollowsTheTerminal() {
  TradeTabShell h(1000);
  ForexTradeBookPage* page = h.page;
  QVERIFY(page);
  QCOMPARE(summaryLabels(*page), (QStringList{"Balance:", "Equity:", "Margin:", "Free margin:"}));
  QCOMPARE(page->positionTiles().size(), 2);
  QCOMPARE(page->orderRows().size(), 1);
  QCOMPARE(page->orderRows()[0]->cancelButton()->text(), QStringLiteral("Cancel"));
  QCOMPARE(page->headerSwitcher()->look().tag, std::optional<QString>(QStringLiteral("LIVE")));
  QCOMPARE(page->headerSwitcher()->look().label, QStringLiteral("12345678"));
  QVERIFY(page->showsFunding());

  // Ticks move the profit, the equity and the free margin.
  const QString pnl = page->pnlText();
  const QString equity = page->summaryShown().at(1).value;
  QVERIFY(h.fx.pushPrice("EURUSD", 1.0900, 1.0902));
  h.frame();
  QVERIFY(page->pnlText() != pnl);
  QVERIFY(page->summaryShown().at(1).value != equity);
  QCOMPARE(page->positionTiles()[0]->look().profit.text, QStringLiteral("55.00"));

  // A DEMO position pushed while the LIVE account shows changes nothing on screen.
  const QString shownPnl = page->pnlText();
  const QList<ForexSummaryLine> shownSummary = page->summaryShown();
  // With 3 lots and a profit of 700, this position would change the totals visibly if it leaked
  // into the LIVE account.
  Json demo = test::position("demo-9", "EURUSD", "demo-1", 1.05, 3);
  demo["profit"] = 700;
  QVERIFY(h.fx.pushPositions(Json::array({demo})));
  // Gives a wrong update time to reach the screen; checked at once, the unchanged texts would
  // prove nothing.
  h.fx.settle();
  h.frame();
  QCOMPARE(page->positionTiles().size(), 2);
  QCOMPARE(page->pnlText(), shownPnl);
  QCOMPARE(page->summaryShown(), shownSummary);

  // The picker switches to the DEMO account, and back.
  ForexAccountPickerSheet* picker = h.openPicker();
  QVERIFY(picker);
  QCOMPARE(picker->rows().size(), 2);
  // Row 1 of the picker is the DEMO account and row 0 the LIVE one. DEMO has no positions, so the
  // empty tile list shows that the switch has arrived.
  QTest::mouseClick(picker->rows()[1], Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return page->headerSwitcher()->look().label == QStringLiteral("87654321"); }));
  QVERIFY(test::waitUntil([&] { return page->positionTiles().isEmpty(); }));
  // The refresh for DEMO has to end before the funding check and the switch back.
  h.settled();
  QVERIFY(!page->showsFunding());
  QCOMPARE(page->headerSwitcher()->look().tag, std::optional<QString>(QStringLiteral("DEMO")));
  picker = h.openPicker();
  QTest::mouseClick(picker->rows()[0], Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return page->positionTiles().size() == 2; }));
  QVERIFY(page->showsFunding());
}

// With no account to pick, the switcher leads to the profile tab instead of opening the picker.
void TradeTabTest::noAccountsLeadToTheProfileTab() {
  TradeTabShell h(1000, false);
  QVERIFY(h.page);
  QVERIFY(h.page->showsNoAccount());
  QTest::mouseClick(h.page->emptySwitcher(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return h.home->currentTabId() == QStringLiteral("profile"); }));
}

// Two widths times two themes give four rows, named like "700 dark".
void TradeTabTest::screens_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<bool>("dark");
  for (const int width : {700, 1400}) {
    for (const bool dark : {false, true}) {
      QTest::addRow("%d %s", width, dark ? "dark" : "light") << width << dark;
    }
  }
}

void TradeTabTest::screens() {
  QFETCH(int, width);
  QFETCH(bool, dark);
  // Set before the shells are built, so that both open in the row's theme.
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const QString suffix =
      QStringLiteral("_%1_%2").arg(width).arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
  {
    // This shell lives in a block of its own and is destroyed before the one without accounts is
    // built below.
    TradeTabShell h(width);
    h.window.resize(width, 860);
    QVERIFY(h.fx.pushPrice("EURUSD", 1.0900, 1.0902));
    QVERIFY(h.fx.pushPrice("XAUUSD", 2036.1, 2036.6));
    h.frame();
    // Expands one position, so the picture also shows a tile in that state.
    h.page->model()->toggleExpanded(QStringLiteral("7f3a91"));
    h.fx.settle(100);
    QVERIFY(QFileInfo::exists(test::saveScreen(&h.window, QStringLiteral("trade_tab_live") + suffix)));

    h.openPicker();
    QVERIFY(QFileInfo::exists(test::saveScreen(&h.window, QStringLiteral("trade_tab_picker") + suffix)));
    auto* picker = h.window.findChild<ForexAccountPickerSheet*>();
    QTest::mouseClick(picker->rows()[1], Qt::LeftButton);
    QVERIFY(test::waitUntil([&] { return h.page->positionTiles().isEmpty(); }));
    h.settled();
    QVERIFY(QFileInfo::exists(test::saveScreen(&h.window, QStringLiteral("trade_tab_demo") + suffix)));
  }
  TradeTabShell h(width, false);
  h.window.resize(width, 860);
  h.fx.settle(100);
  QVERIFY(QFileInfo::exists(test::saveScreen(&h.window, QStringLiteral("trade_tab_no_account") + suffix)));
}

// Uses the second tile, XAUUSD, so the test shows that the chart takes its symbol from the tile
// clicked. The sheet must also have closed by the time the chart is in front.
void TradeTabTest::chartEntryShowsTheChartTab() {
  TradeTabShell h(1000);
  ForexPositionActionsSheet* actions = h.positionActions(1);
  QVERIFY(actions);
  Mt5PressableRow* chart = actions->entryFor(ForexPositionAction::chart);
  QTest::mouseClick(chart, Qt::LeftButton, {}, chart->rect().center());
  QVERIFY(test::waitUntil([&] { return h.home->currentTabId() == QStringLiteral("chart"); }));
  QCOMPARE(h.fx.s().activeSymbol(), QStringLiteral("XAUUSD"));
  QVERIFY(!h.sheetShown());
}

// Qt Test finds rows by the slot's name, so this one borrows the widths and themes of
// screens_data().
void TradeTabTest::actionScreens_data() {
  screens_data();
}

void TradeTabTest::actionScreens() {
  QFETCH(int, width);
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const QString suffix =
      QStringLiteral("_%1_%2").arg(width).arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
  // Adds the width and theme to the name, so the rows do not overwrite each other's pictures, and
  // reports whether the file was written.
  const auto save = [&](QWidget* window, const char* name) {
    return QFileInfo::exists(test::saveScreen(window, QLatin1String(name) + suffix));
  };
  TradeTabShell h(width);
  h.window.resize(width, 860);
  // EURUSD winning, the XAUUSD sell losing.
  QVERIFY(h.fx.pushPrice("EURUSD", 1.0900, 1.0902));
  QVERIFY(h.fx.pushPrice("XAUUSD", 2036.1, 2036.6));
  h.frame();

  ForexPositionActionsSheet* winning = h.positionActions(0);
  QVERIFY(winning);
  // The label carries the live profit: the same EURUSD price gives 55.00 on the tile in
  // tradeTabFollowsTheTerminal.
  QCOMPARE(winning->look().closeLabel, QStringLiteral("Close with Profit 55.00"));
  QVERIFY(save(&h.window, "trade_actions_winning"));
  h.dismissSheets();
  ForexPositionActionsSheet* losing = h.positionActions(1);
  QVERIFY(losing);
  QVERIFY(losing->look().closeLabel.startsWith(QStringLiteral("Close with Loss -")));
  QVERIFY(save(&h.window, "trade_actions_losing"));
  h.dismissSheets();

  QTest::mouseClick(h.page->positionsBand()->moreButton(), Qt::LeftButton);
  ForexBulkCloseSheet* bulk = h.sheet<ForexBulkCloseSheet>();
  QVERIFY(bulk);
  // The counts follow from the prices pushed above: EURUSD is the one winner and XAUUSD the one
  // loser of the two positions.
  QCOMPARE(bulk->labels(),
           (QStringList{"Close All Positions (2)", "Close Profitable Positions (1)", "Close Losing Positions (1)"}));
  QVERIFY(save(&h.window, "trade_actions_bulk"));
  h.dismissSheets();

  // The modify sheet opens from the entry of the actions sheet, so the older sheets were dismissed
  // first.
  Mt5PressableRow* modify = h.positionActions(1)->entryFor(ForexPositionAction::modify);
  QTest::mouseClick(modify, Qt::LeftButton, {}, modify->rect().center());
  QVERIFY(h.sheet<ForexModifyPositionSheet>());
  QVERIFY(save(&h.window, "trade_actions_modify"));
  h.dismissSheets();

  // The row of a close under way.
  h.page->model()->setBusy(QStringLiteral("7f3a92"), true);
  h.fx.settle(60);
  QCOMPARE(h.tile(1)->look().profit.text, Mt5PositionTile::kClosingLabel);
  QVERIFY(save(&h.window, "trade_actions_closing"));
  h.page->model()->setBusy(QStringLiteral("7f3a92"), false);
}
