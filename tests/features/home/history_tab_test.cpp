/*
 * Drives the history tab of a signed-in home shell against a scripted account history: its four
 * tabs with their totals, the filters, the ledger detail, failed reads and saved screens.
 * HistoryTabShell builds the shell and waits for the first load. The backend answers from the
 * history book and from ledgerByAccount, so a test changes those, has the model load again and
 * reads rows, totals and texts back from the page. The home page sits in a page stack, where an
 * opened detail is the page on top.
 */
#include "features/home/history_tab_test.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "core/async/detached.h"
#include "core/services/app_update_service.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/utils/frame_coalescer.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/error_widget.h"
#include "core/widgets/page_stack.h"
#include "features/forex/history_fixture.h"
#include "features/forex/presentation/pages/forex_funding_pages.h"
#include "features/forex/presentation/pages/forex_history_page.h"
#include "features/forex/presentation/pages/forex_history_rows.h"
#include "features/forex/presentation/pages/forex_ledger_detail_page.h"
#include "features/forex/presentation/widgets/funding_app_bar.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"
#include "features/home/home_harness.h"

using namespace qv;
using test::HomeHarness;

namespace {

// The expected colours are written out here instead of being read from the page, so a changed
// colour in the page fails the tests. Blue marks buys, gains and active filters; red marks sells,
// losses and withdrawals.
const QColor kHistoryTestBlue = QColor::fromRgba(0xFF1A73E8);
const QColor kHistoryTestRed = QColor::fromRgba(0xFFD93025);

// A signed-in shell under a page stack, on the scripted terminal with a
// history, showing the history tab once its first load has ended.
struct HistoryTabShell : HomeHarness {
  // Shared with the routes installed by routeHistory: a test that changes the book changes what
  // the next load is answered.
  std::shared_ptr<test::HistoryBook> book = std::make_shared<test::HistoryBook>();
  PageStack* stack = nullptr;
  ForexHistoryPage* page = nullptr;

  // Routes and history are in place before sign-in and start, so the first load already finds
  // them. The widget tree is put together here because the page stack has to sit between the
  // settings provider and the home page; the widgets made with new end up under the window, which
  // owns them.
  explicit HistoryTabShell(int width, bool withAccounts = true) {
    test::routeHistory(fx, book);
    test::scriptStandardHistory(fx, *book);
    signIn();
    if (withAccounts) {
      fx.startTerminal();
    } else {
      fx.accounts = Json::array();
      fx.startWithAccount();
    }
    provider = new SettingsProvider([this] { return makeSettingsBloc(); }, fx.clock);
    home = new HomePage(dependencies());
    stack = new PageStack(home);
    provider->setChild(stack);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(provider);
    window.resize(width, 860);
    window.show();
    QApplication::setActiveWindow(&window);
    // The snack bar runs on the scripted clock too, so its message does not time out while a test
    // waits in real time.
    SnackBarHost::of(&window)->setClock(fx.clock);
    ready();
    home->navigateToTab(QStringLiteral("history"));
    page = qobject_cast<ForexHistoryPage*>(home->pageFor(QStringLiteral("history")));
    // settled() waits for an applied load, so it is called only when there are accounts to load a
    // history for.
    if (page && withAccounts) settled();
  }

  void settled() {
    // isLoading() alone would not do: it is also false before the first load has begun. The count
    // of applied loads tells the two states apart.
    test::waitUntil([&] { return page->model()->loadsApplied() > 0 && !page->model()->isLoading(); });
    fx.settle(100);
  }

  // Clicks the button and returns the visible sheet of the given type, or null if none has shown
  // by the end of the wait. The caller does not own the sheet, and the pointer is good only until
  // the sheet closes and is deleted.
  template <class Sheet>
  Sheet* openSheet(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    // A sheet closed before may linger until its deletion runs: the one shown is wanted.
    const auto shownSheet = [this]() -> Sheet* {
      for (Sheet* sheet : window.findChildren<Sheet*>()) {
        if (sheet->isVisible()) return sheet;
      }
      return nullptr;
    };
    test::waitUntil([&] { return shownSheet() != nullptr; });
    fx.settle(100);
    return shownSheet();
  }
  // The sheet is looked up before the click, because the row may be deleted along with it. The
  // QPointer turns null on deletion, so the wait ends whether the sheet is already gone or merely
  // hidden.
  void choose(Mt5PressableRow* row) {
    QPointer<BottomSheet> sheet(BottomSheet::containing(row));
    QTest::mouseClick(row, Qt::LeftButton);
    test::waitUntil([&] { return !sheet || !sheet->isVisible(); });
    fx.settle(50);
  }
  // Null when another page is on top, so it also tells whether a detail is open.
  ForexLedgerDetailPage* detail() { return qobject_cast<ForexLedgerDetailPage*>(stack->top()); }
  // Clicks the middle of the tab as a trader would. The enum values double as tab indexes:
  // positions is 0, orders 1, deals 2 and funds 3.
  void showTab(HistoryTab tab) {
    QTest::mouseClick(page->tabBar(), Qt::LeftButton, {}, page->tabBar()->tabRect(static_cast<int>(tab)).center());
  }
};

// Joins label and value with a blank, as in "Profit: 68.00", so a test compares the text and the
// order of a tab's summary in one list.
QStringList shownSummary(const ForexHistoryPage& page, HistoryTab tab) {
  QStringList lines;
  for (const Mt5DottedSummaryRow* row : page.summaryRows(tab)) lines.append(row->label() + u' ' + row->value());
  return lines;
}

QStringList tileIds(const QList<Mt5PositionTile*>& tiles) {
  QStringList ids;
  for (const Mt5PositionTile* tile : tiles) ids.append(tile->input().position.id);
  return ids;
}

QStringList tileIds(const QList<Mt5OrderHistoryTile*>& tiles) {
  QStringList ids;
  for (const Mt5OrderHistoryTile* tile : tiles) ids.append(tile->input().order.id);
  return ids;
}

// A ledger tile keeps its raw JSON row, so the id is read from there and not from a typed record.
QStringList tileIds(const QList<LedgerDealTile*>& tiles) {
  QStringList ids;
  for (const LedgerDealTile* tile : tiles) ids.append(json::text(json::find(tile->row(), "id")));
  return ids;
}

}  // namespace

void HistoryTabTest::init() {
  AppUpdateService::resetForTesting();
}

// Runs after a failed test as well, so the dark runs cannot leave their theme behind.
void HistoryTabTest::cleanup() {
  AppUpdateService::resetForTesting();
  ServiceRegistry::instance().reset();
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void HistoryTabTest::historyTabShowsTheAccountsHistory() {
  HistoryTabShell h(1000);
  ForexHistoryPage* page = h.page;
  QVERIFY(page);
  QCOMPARE(page->titleText(), QStringLiteral("History"));
  QCOMPARE(page->subtitleText(), QStringLiteral("All symbols"));
  QCOMPARE(page->shownTab(), 0);
  QVERIFY(!page->isProgressShown());

  // The tab's summary belongs to closed positions: profit, swap and commission are totals over the
  // rows, while the balance is the account's own figure.
  QCOMPARE(shownSummary(*page, HistoryTab::positions),
           (QStringList{"Profit: 68.00", "Swap: -1.50", "Commission: -0.70", "Balance: 10 250.00"}));
  QCOMPARE(page->summaryRow(HistoryTab::positions, QStringLiteral("Profit:"))->valueColor(), kHistoryTestBlue);
  QCOMPARE(tileIds(page->positionTiles()), (QStringList{"c1", "c2", "c3", "c4"}));
  QVERIFY(page->positionTiles()[0]->input().isHistory);

  // The counts add up: 1 filled and 2 canceled make 3, the number of order tiles.
  QCOMPARE(shownSummary(*page, HistoryTab::orders), (QStringList{"Filled: 1", "Canceled: 2", "Total: 3"}));
  QCOMPARE(tileIds(page->orderTiles()), (QStringList{"o1", "o3", "o2"}));

  QCOMPARE(shownSummary(*page, HistoryTab::deals),
           (QStringList{"Profit: 68.00", "Deposit: 900.00 \u203A", "Bonus: 20.00 \u203A", "Credit: 0.00 \u203A",
                        "Swap: -1.50", "Commission: -0.70", "Balance: 10 250.00"}));
  // The deals tab holds two kinds of tile, ledger rows and closed positions. They are read
  // separately, and the four closed ones match the four positions on the first tab.
  QCOMPARE(tileIds(page->dealLedgerTiles()), (QStringList{"w1", "b1", "d1"}));
  QCOMPARE(page->dealClosedTiles().size(), 4);
  QCOMPARE(shownSummary(*page, HistoryTab::funds), (QStringList{"Net Deposit: 900.00", "Active Bonus: 20.00",
                                                                "Active Credit: 0.00", "Account Balance: 10 250.00"}));
  QCOMPARE(tileIds(page->fundsTiles()), (QStringList{"w1", "b1", "d1"}));

  // A SELL closed at a profit closes with a buy; the withdrawal reads negative in red.
  const ClosedDealLook gold = page->dealClosedTiles()[1]->look();
  QCOMPARE(gold.side.text, QStringLiteral("buy, out"));
  QCOMPARE(gold.side.color, kHistoryTestBlue);
  QCOMPARE(gold.stripe, QColor::fromRgba(0xFFD97724));
  QCOMPARE(gold.profit.color, kHistoryTestBlue);
  QCOMPARE(gold.volume.text, QStringLiteral("0.10 at 2 035.00"));
  const ClosedDealLook eur = page->dealClosedTiles()[0]->look();
  QCOMPARE(eur.side.text, QStringLiteral("sell, out"));
  QCOMPARE(eur.side.color, kHistoryTestRed);
  QCOMPARE(page->dealClosedTiles()[2]->look().profit.color, kHistoryTestRed);  // USDJPY lost 12
  const ForexLedgerRowLook withdrawal = page->fundsTiles()[0]->look();
  QCOMPARE(withdrawal.listAmount(), QStringLiteral("-100.00"));
  QCOMPARE(QColor::fromRgba(withdrawal.listAmountColor()), kHistoryTestRed);
  // A deposit look built straight from a row, as the counterpart to the withdrawal: same amount,
  // plus sign and blue.
  const ForexLedgerRowLook deposit =
      ForexLedgerRowLook::of(test::ledgerRow("x", "DEPOSIT", 100, "2026-12-15T09:00:00Z"));
  QCOMPARE(deposit.listAmount(), QStringLiteral("+100.00"));
  QCOMPARE(QColor::fromRgba(deposit.listAmountColor()), kHistoryTestBlue);

  // The tab bar switches the views; the choice survives a reload.
  h.showTab(HistoryTab::funds);
  QCOMPARE(page->shownTab(), 3);
  QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
  // The shell's own load was the first, so a count of exactly 2 means that the refresh loaded once
  // and that switching tabs loaded nothing.
  QVERIFY(test::waitUntil([&] { return page->model()->loadsApplied() == 2 && !page->model()->isLoading(); }));
  QCOMPARE(page->shownTab(), 3);
  QCOMPARE(page->tabBar()->currentIndex(), 3);
}

// A deposit while the trade tab shows: the accounts read again announce the
// account anew and the history loads again. The rows stay as built until the
// history tab shows again, with the new deposit then.
void HistoryTabTest::offScreenHistoryRendersOnItsTab() {
  HistoryTabShell h(1000);
  ForexHistoryPage* page = h.page;
  QVERIFY(page);
  // These pointers are kept to be compared later: equal lists then mean the very same tiles, not
  // just equal texts.
  const QList<LedgerDealTile*> built = page->fundsTiles();
  QCOMPARE(tileIds(built), (QStringList{"w1", "b1", "d1"}));
  h.home->navigateToTab(QStringLiteral("trade"));
  QVERIFY(!page->isVisible());

  // value() returns a copy, so the changed ledger has to be inserted again. Both entries get it,
  // which keeps the scripted answers in step whichever one is read.
  Json ledger = h.fx.ledgerByAccount.value(test::kLiveId);
  ledger.insert(ledger.begin(), test::ledgerRow("d2", "DEPOSIT", 500, "2026-12-15T12:00:00Z",
                                                Json{{"forexAccountId", "live-1"}}, "Card deposit"));
  h.fx.ledgerByAccount.insert(test::kLiveId, ledger);
  h.fx.ledgerByAccount.insert(QString(), ledger);
  // The test waits for a count above this one and not for a fixed number, since a refresh of the
  // accounts may lead to more than one load.
  const int applied = page->model()->loadsApplied();
  runDetached(h.fx.session->refreshAccounts());
  QVERIFY(test::waitUntil([&] { return page->model()->loadsApplied() > applied && !page->model()->isLoading(); }));
  h.fx.settle(100);
  // The model has the new deposit by now, but the hidden page still has its old tiles and the old
  // total.
  QCOMPARE(page->fundsTiles(), built);
  QCOMPARE(shownSummary(*page, HistoryTab::funds).first(), QStringLiteral("Net Deposit: 900.00"));

  h.home->navigateToTab(QStringLiteral("history"));
  QVERIFY(page->isVisible());
  QCOMPARE(tileIds(page->fundsTiles()), (QStringList{"d2", "w1", "b1", "d1"}));
  // The new deposit of 500 joins the 900 from before: 1 400.
  QCOMPARE(shownSummary(*page, HistoryTab::funds).first(), QStringLiteral("Net Deposit: 1 400.00"));
}

void HistoryTabTest::filtersNarrowTheTabs() {
  HistoryTabShell h(1000);
  ForexHistoryPage* page = h.page;
  QVERIFY(page);
  // With no filter set the icon has the normal text colour; it turns blue once a period is chosen.
  QCOMPARE(page->periodIconColor(), GlobalThemeExtensions(page).textPrimary());

  // "Today": what closed 25 h ago goes.
  auto* periods = h.openSheet<HistoryPeriodSheet>(page->periodButton());
  QVERIFY(periods);
  // Row 4 is the default, all history, and row 0 is "Today".
  QCOMPARE(periods->checkedRow(), 4);  // all history
  h.choose(periods->rows()[0]);
  QCOMPARE(page->subtitleText(), QStringLiteral("All symbols \u00B7 Today"));
  QCOMPARE(tileIds(page->positionTiles()), (QStringList{"c1", "c2", "c4"}));
  QCOMPARE(page->periodIconColor(), kHistoryTestBlue);

  // A symbol narrows positions and orders.
  auto* symbols = h.openSheet<HistorySymbolSheet>(page->symbolButton());
  QVERIFY(symbols);
  // "All symbols" comes first and the symbols follow in alphabetical order, so row 1 is EURUSD.
  QCOMPARE(symbols->rowTexts(), (QStringList{"All symbols", "EURUSD", "USDJPY", "XAUUSD"}));
  QCOMPARE(symbols->checkedRow(), 0);
  h.choose(symbols->rows()[1]);
  QCOMPARE(page->subtitleText(), QStringLiteral("EURUSD \u00B7 Today"));
  // Both filters apply together: c3 is already gone through the period, and c2 now goes through
  // the symbol.
  QCOMPARE(tileIds(page->positionTiles()), (QStringList{"c1", "c4"}));
  QCOMPARE(tileIds(page->orderTiles()), (QStringList{"o1"}));
  QCOMPARE(page->symbolIconColor(), kHistoryTestBlue);

  // A dismissed sheet changes nothing; "All symbols" clears the filter.
  symbols = h.openSheet<HistorySymbolSheet>(page->symbolButton());
  // The sheet opens again with the current choice checked, here EURUSD in row 1.
  QCOMPARE(symbols->checkedRow(), 1);
  QPointer<BottomSheet> dismissed(BottomSheet::containing(symbols));
  dismissed->dismiss();
  QVERIFY(test::waitUntil([&] { return !dismissed || !dismissed->isVisible(); }));
  QCOMPARE(page->subtitleText(), QStringLiteral("EURUSD \u00B7 Today"));
  symbols = h.openSheet<HistorySymbolSheet>(page->symbolButton());
  h.choose(symbols->rows()[0]);
  QCOMPARE(page->subtitleText(), QStringLiteral("All symbols \u00B7 Today"));

  // Nothing in a period shows the empty texts.
  h.book->closed.insert(test::kLiveId, Json::array());
  h.book->orders.insert(test::kLiveId, Json::array());
  // The page does not see the emptied book until the model loads again.
  test::await(page->model()->load());
  QCOMPARE(page->emptyText(HistoryTab::positions), ForexHistoryPage::kNoPositionsText);
  QCOMPARE(page->emptyText(HistoryTab::orders), ForexHistoryPage::kNoOrdersText);
  QCOMPARE(page->emptyText(HistoryTab::funds), QString());  // w1, b1 and the balance's deposit row
}

void HistoryTabTest::ledgerRowsOpenTheirDetail() {
  HistoryTabShell h(1000);
  ForexHistoryPage* page = h.page;
  QVERIFY(page);
  h.showTab(HistoryTab::funds);
  // The trader clicks the row once it is laid out on the tab just shown.
  QVERIFY(test::waitUntil([&] { return page->fundsTiles()[0]->height() > 0; }));
  QTest::mouseClick(page->fundsTiles()[0], Qt::LeftButton);
  ForexLedgerDetailPage* detail = h.detail();
  QVERIFY(detail);
  QCOMPARE(detail->title(), QStringLiteral("Withdrawal Details"));
  QCOMPARE(detail->amountText(), QStringLiteral("$100.00"));
  // The withdrawal does not change this row: it shows the account's balance, not the amount of the
  // entry.
  QCOMPARE(detail->equityRows()[0]->value(), QStringLiteral("$10 250.00"));
  QVERIFY(detail->depositButton());  // the LIVE account

  // The reference goes to the clipboard.
  QTest::mouseClick(detail->referenceRow(), Qt::LeftButton);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("w1"));
  QCOMPARE(h.snack(), std::optional<QString>(ForexLedgerDetailPage::kCopiedMessage));

  // "Visit Account Wallet" opens the accounts page, whichever class it is by then.
  QWidget* made = makeForexWalletPage(page->model()->services());
  const QString walletClass = QString::fromLatin1(made->metaObject()->className());
  delete made;
  QTest::mouseClick(detail->walletButton(), Qt::LeftButton);
  QVERIFY(h.stack->top() != detail);
  QCOMPARE(QString::fromLatin1(h.stack->top()->metaObject()->className()), walletClass);
  h.stack->pop();
  // Popping brings back the same detail object, not a new one, and its own back button then leads
  // home.
  QCOMPARE(h.stack->top(), detail);
  detail->appBar()->leadingButton()->click();
  QCOMPARE(h.stack->top(), h.home);
}

// A press and its release 1.5 s later, with a balance push between them, still
// open the row: the tile under the pointer is updated, not replaced.
void HistoryTabTest::ledgerRowSurvivesAPushBetweenPressAndRelease() {
  HistoryTabShell h(1000);
  ForexHistoryPage* page = h.page;
  QVERIFY(page);
  // Without a deposit in the ledger the balance shows as an opening deposit row, stamped now.
  Json own = Json::array();
  // Leaves out d1, the only deposit, and keeps the other rows, so the page adds a row with an id
  // that starts with account-deposit-.
  for (const Json& row : h.fx.ledgerByAccount.value(test::kLiveId)) {
    if (json::text(json::find(row, "id")) != u"d1") own.push_back(row);
  }
  h.fx.ledgerByAccount.insert(test::kLiveId, own);
  h.fx.ledgerByAccount.insert(QString(), own);
  test::await(page->model()->load());
  h.showTab(HistoryTab::funds);
  h.fx.settle(50);

  using Tiles = std::function<QList<LedgerDealTile*>()>;
  // The tiles are fetched through functions, because a list taken once would be out of date after
  // a push. The row appears on both tabs, so both are tried.
  const QList<std::pair<HistoryTab, Tiles>> tabs = {{HistoryTab::funds, [&] { return page->fundsTiles(); }},
                                                    {HistoryTab::deals, [&] { return page->dealLedgerTiles(); }}};
  // Grows by 50 per tab, to 10 300 and then 10 350, so that each push really changes the amount in
  // the row.
  double balance = 10'250;
  for (const auto& [tab, tiles] : tabs) {
    h.showTab(tab);
    h.fx.settle(50);
    LedgerDealTile* opening = nullptr;
    for (LedgerDealTile* tile : tiles()) {
      if (json::text(json::find(tile->row(), "id")).startsWith(u"account-deposit-")) opening = tile;
    }
    QVERIFY(opening);
    const QString before = opening->look().listAmount();
    // The place is kept in window coordinates, since the release must go to whatever lies there
    // after the push, not to the tile remembered from before.
    const QPoint at = opening->mapTo(&h.window, opening->rect().center());
    QTest::mousePress(opening, Qt::LeftButton, {}, opening->rect().center());

    h.fx.clock.advance(1500);
    balance += 50;
    QVERIFY(h.fx.pushBalance(test::kLiveLogin, balance, balance));
    // The pushed balance is drawn with the next frame, so without this step the release would come
    // before the update.
    h.fx.clock.advance(FrameCoalescer::kFrameMs);
    h.fx.settle(50);

    // The release goes to the row now under the pointer.
    QWidget* under = h.window.childAt(at);
    while (under && !qobject_cast<LedgerDealTile*>(under)) under = under->parentWidget();
    QVERIFY(under);
    // A changed amount proves that the push reached the row between press and release; otherwise
    // the test would pass without testing anything.
    QVERIFY(qobject_cast<LedgerDealTile*>(under)->look().listAmount() != before);
    QTest::mouseRelease(under, Qt::LeftButton, {}, under->mapFrom(&h.window, at));
    QVERIFY(h.detail());
    h.stack->pop();
    QCOMPARE(h.stack->top(), h.home);
  }
}

// The link of a kind opens a detail when one row stands behind it. With none or with several there
// is no single row to show, and the link leads to the funds tab.
void HistoryTabTest::kindSummaries() {
  HistoryTabShell h(1000);
  ForexHistoryPage* page = h.page;
  QVERIFY(page);
  h.showTab(HistoryTab::deals);
  // Exactly one bonus row: its detail.
  QTest::mouseClick(page->kindLink(ClientLedgerKind::bonus), Qt::LeftButton);
  QVERIFY(h.detail());
  QCOMPARE(h.detail()->title(), QStringLiteral("Bonus Details"));
  h.stack->pop();
  // No credit row: the FUNDS tab.
  QTest::mouseClick(page->kindLink(ClientLedgerKind::credit), Qt::LeftButton);
  QCOMPARE(h.stack->top(), h.home);
  QCOMPARE(page->shownTab(), 3);
  // Two bonus rows: FUNDS as well.
  h.showTab(HistoryTab::deals);
  Json own = h.fx.ledgerByAccount.value(test::kLiveId);
  own.push_back(test::ledgerRow("b2", "BONUS", 5, "2026-12-15T07:00:00Z", Json{{"operation", "ADD"}}));
  h.fx.ledgerByAccount.insert(test::kLiveId, own);
  h.fx.ledgerByAccount.insert(QString(), own);
  test::await(page->model()->load());
  QTest::mouseClick(page->kindLink(ClientLedgerKind::bonus), Qt::LeftButton);
  QCOMPARE(h.stack->top(), h.home);
  QCOMPARE(page->shownTab(), 3);
}

// A card deposit of 1,000 completed, a CoinsBuy deposit of 500 started and
// abandoned, and a withdrawal of 100 the backend has taken from the balance: the
// totals say what the balance holds, and the abandoned deposit is listed as such.
void HistoryTabTest::fundsThatNeverMovedAreListedNotSummed() {
  HistoryTabShell h(1000);
  ForexHistoryPage* page = h.page;
  QVERIFY(page);
  const Json card{{"method", "CARD"}, {"forexAccountId", "live-1"}};
  const Json coinsBuy{{"gateway", "coinsbuy"}, {"forexAccountId", "live-1"}};
  const Json upi{{"method", "UPI"}, {"forexAccountId", "live-1"}};
  Json abandoned = test::ledgerRow("cb", "DEPOSIT", 500, "2026-12-15T10:00:00Z", coinsBuy, "Deposit");
  // The helper's rows read COMPLETED, as d1 shows at the end of the test, so the other two
  // statuses are set by hand.
  abandoned["status"] = "CANCELLED";
  Json pending = test::ledgerRow("w1", "WITHDRAW", 100, "2026-12-15T11:00:00Z", upi, "Withdrawal");
  pending["status"] = "PENDING";
  const Json ledger = Json::array(
      {pending, abandoned, test::ledgerRow("d1", "DEPOSIT", 1000, "2026-12-15T09:00:00Z", card, "Deposit")});
  h.fx.ledgerByAccount.insert(test::kLiveId, ledger);
  h.fx.ledgerByAccount.insert(QString(), ledger);
  h.book->closed.insert(test::kLiveId, Json::array());
  // The account's balance is made to agree with the ledger: 1000 came in and 100 went out, which
  // leaves 900.
  QVERIFY(h.fx.pushBalance(test::kLiveLogin, 900, 900));
  test::await(page->model()->load());
  h.showTab(HistoryTab::funds);
  h.fx.settle(50);

  // 1000 - 100 = 900. The cancelled 500 is left out, while the pending withdrawal counts because
  // its money has already left the balance.
  QCOMPARE(shownSummary(*page, HistoryTab::funds), (QStringList{"Net Deposit: 900.00", "Active Bonus: 0.00",
                                                                "Active Credit: 0.00", "Account Balance: 900.00"}));
  QCOMPARE(shownSummary(*page, HistoryTab::deals).at(1), QStringLiteral("Deposit: 900.00 \u203A"));
  QCOMPARE(tileIds(page->fundsTiles()), (QStringList{"w1", "cb", "d1"}));
  QStringList statuses;
  // The status is read from each row, so the cancelled deposit can be told from the completed one
  // although both are listed.
  for (const LedgerDealTile* tile : page->fundsTiles()) statuses.append(tile->look().status);
  QCOMPARE(statuses, (QStringList{"PENDING", "CANCELLED", "COMPLETED"}));
}

// Closed coin positions the server lists without a profit: their profit is worked
// out from the prices, one coin per lot, in the rows and in the totals.
void HistoryTabTest::closedCoinsCountOneCoinPerLot() {
  HistoryTabShell h(1000);
  ForexHistoryPage* page = h.page;
  QVERIFY(page);
  const auto coin = [](const char* id, const char* symbol, const char* side, double lots, double entry, double exit,
                       const char* closedAt) {
    // The helper gets a profit of 0, which the page must not take as the result; lots and prices
    // are then set for the calculation.
    Json p = test::closedPosition(id, symbol, side, 0, closedAt);
    p["lots"] = lots;
    p["entryPrice"] = entry;
    p["exitPrice"] = exit;
    return p;
  };
  h.book->closed.insert(test::kLiveId,
                        Json::array({coin("s1", "SOLUSD", "BUY", 2, 150, 155, "2026-12-15T11:00:00Z"),
                                     coin("x1", "XRPUSD", "SELL", 100, 0.62, 0.60, "2026-12-15T10:00:00Z"),
                                     coin("l1", "LTCUSD", "BUY", 1, 80, 78, "2026-12-15T09:00:00Z")}));
  test::await(page->model()->load());
  QCOMPARE(tileIds(page->positionTiles()), (QStringList{"s1", "x1", "l1"}));

  QStringList rowProfits;
  for (const Mt5PositionTile* tile : page->positionTiles()) rowProfits.append(tile->look().profit.text);
  // Worked out by hand: (155 - 150) x 2 = 10 for s1, (0.62 - 0.60) x 100 = 2 for the sold x1, and
  // (78 - 80) x 1 = -2 for l1. The total is 10.
  QCOMPARE(rowProfits, (QStringList{"10.00", "2.00", "-2.00"}));
  QCOMPARE(shownSummary(*page, HistoryTab::positions).first(), QStringLiteral("Profit: 10.00"));
  QStringList dealProfits;
  for (const ClosedDealTile* tile : page->dealClosedTiles()) dealProfits.append(tile->look().profit.text);
  QCOMPARE(dealProfits, (QStringList{"10.00", "2.00", "-2.00"}));
  QCOMPARE(shownSummary(*page, HistoryTab::deals).first(), QStringLiteral("Profit: 10.00"));
}

// Closed positions the server lists without a profit (or with 0): the profit
// worked out from their prices is in the quote currency, and shows in the
// account's dollars as the live profit would: a USD-based pair at its own exit
// price, a cross at the live rate of its quote. Without that rate the row shows
// the server's figure, or "–" when it gave none, and the totals leave it out.
void HistoryTabTest::closedProfitIsInTheAccountsCurrency_data() {
  QTest::addColumn<bool>("yenQuoted");  // a USDJPY quote has come
  QTest::addColumn<QStringList>("profits");
  QTest::addColumn<QString>("total");
  // A lot is 100,000 units, so one yen of movement makes 100,000 yen: / 151 = 662.25 for y1, and /
  // 150, the mid of the pushed quote, = 666.67 for j1 and j2. e1 makes 0.01 x 50,000 = 500. The
  // total is summed before rounding: 2495.58, where the rounded rows would give 2495.59.
  QTest::newRow("with the yen's rate") << true << QStringList{"662.25", "666.67", "500.00", "666.67"}
                                       << "Profit: 2 495.58";
  // y1 needs no live rate, as its own exit price converts it, and e1 is in dollars already. j1 and
  // j2 cannot be converted, so the total is 662.25 + 500 = 1162.25.
  QTest::newRow("without it") << false << QStringList{"662.25", "\u2013", "500.00", "0.00"} << "Profit: 1 162.25";
}

void HistoryTabTest::closedProfitIsInTheAccountsCurrency() {
  QFETCH(bool, yenQuoted);
  QFETCH(QStringList, profits);
  QFETCH(QString, total);
  HistoryTabShell h(1000);
  ForexHistoryPage* page = h.page;
  QVERIFY(page);
  const auto closed = [](const char* id, const char* symbol, const char* side, double lots, double entry, double exit,
                         const char* closedAt, bool serverZero) {
    Json p = test::closedPosition(id, symbol, side, 0, closedAt);
    // Removing the key differs from a profit of 0: without the rate, the first shows a dash and
    // the second 0.00.
    if (!serverZero) p.erase("profit");
    p["lots"] = lots;
    p["entryPrice"] = entry;
    p["exitPrice"] = exit;
    return p;
  };
  h.book->closed.insert(test::kLiveId,
                        Json::array({closed("y1", "USDJPY", "BUY", 1, 150, 151, "2026-12-15T11:00:00Z", true),
                                     closed("j1", "EURJPY", "BUY", 1, 160, 161, "2026-12-15T10:00:00Z", false),
                                     closed("e1", "EURUSD", "SELL", 0.5, 1.1, 1.09, "2026-12-15T09:00:00Z", true),
                                     closed("j2", "EURJPY", "SELL", 1, 161, 160, "2026-12-15T08:00:00Z", true)}));
  // The quote comes before the load, so the rate is known when the profits are worked out.
  if (yenQuoted) QVERIFY(h.fx.pushPrice("USDJPY", 149.99, 150.01));
  test::await(page->model()->load());
  QCOMPARE(tileIds(page->positionTiles()), (QStringList{"y1", "j1", "e1", "j2"}));

  QStringList rowProfits;
  for (const Mt5PositionTile* tile : page->positionTiles()) rowProfits.append(tile->look().profit.text);
  QCOMPARE(rowProfits, profits);
  QCOMPARE(shownSummary(*page, HistoryTab::positions).first(), total);
  QStringList dealProfits;
  for (const ClosedDealTile* tile : page->dealClosedTiles()) dealProfits.append(tile->look().profit.text);
  // The deals tab must agree with the positions tab row by row, and so must the total.
  QCOMPARE(dealProfits, profits);
  QCOMPARE(shownSummary(*page, HistoryTab::deals).first(), total);
  h.fx.settle(100);
  const QString name =
      yenQuoted ? QStringLiteral("history_closed_profit_rated") : QStringLiteral("history_closed_profit_unrated");
  QVERIFY(QFileInfo::exists(test::saveScreen(&h.window, name)));
}

void HistoryTabTest::noAccount() {
  HistoryTabShell h(1000, false);
  QVERIFY(h.page);
  QVERIFY(h.page->showsNoAccount());
  QVERIFY(h.page->findChild<QLabel*>() != nullptr);
  bool shown = false;
  for (const QLabel* label : h.page->findChildren<QLabel*>()) {
    // The text may sit in any of the page's labels, and a hidden label with the right text does
    // not count.
    shown |= label->isVisible() && label->text() == ForexHistoryPage::kNoAccountText;
  }
  QVERIFY(shown);
}

void HistoryTabTest::failedReadsSayTheyFailed_data() {
  screens_data();  // the same widths and themes
}

// The backend no longer knows the session: every call is answered 401. Each tab
// says its read failed, with Try Again, instead of "No closed positions" and a
// deposit made up from the balance; Try Again shows the history once the reads
// answer again.
void HistoryTabTest::failedReadsSayTheyFailed() {
  QFETCH(int, width);
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const QString suffix =
      QStringLiteral("_%1_%2").arg(width).arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
  HistoryTabShell h(width);
  QVERIFY(h.page);
  // Replaces the routes that answered the first load, so the page already shows a good history
  // when the reads begin to fail.
  for (const QString& path : {test::kAccountsPath, test::kPositionsPath, test::kOrdersPath, test::kLedgerPath}) {
    h.fx.server.on("GET", path, backend::Reply::json(Json::object(), 401));
  }
  const int applied = h.page->model()->loadsApplied();
  QTest::mouseClick(h.page->refreshButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return h.page->model()->loadsApplied() > applied && !h.page->model()->isLoading(); }));
  h.fx.settle(100);

  const QStringList names{"positions", "orders", "deals", "funds"};
  // Listed in tab order. The deals tab reads both closed positions and the ledger; with both
  // failing it names the closed positions.
  const QStringList words{
      "Could not load closed positions: Unauthorized access", "Could not load orders: Unauthorized access",
      "Could not load closed positions: Unauthorized access", "Could not load transactions: Unauthorized access"};
  for (int i = 0; i < 4; ++i) {
    const auto tab = static_cast<HistoryTab>(i);
    h.showTab(tab);
    ErrorWidget* failed = h.page->readErrorView(tab);
    QVERIFY(failed->isVisible());
    QCOMPARE(failed->messageLabel()->text(), words[i]);
    // Plain text keeps Qt from reading markup in a message that may carry words from the server.
    QCOMPARE(failed->messageLabel()->textFormat(), Qt::PlainText);
    QVERIFY(failed->retryButton()->isVisible());
    // The empty text would claim that the account has no history, which a failed read cannot know.
    QCOMPARE(h.page->emptyText(tab), QString());
    for (Mt5DottedSummaryRow* row : h.page->summaryRows(tab)) QVERIFY(!row->isVisible());
    QVERIFY(QFileInfo::exists(test::saveScreen(&h.window, "history_read_failed_" + names[i] + suffix)));
  }
  // No row is made up from the balance.
  QVERIFY(h.page->fundsTiles().isEmpty());
  QVERIFY(h.page->dealLedgerTiles().isEmpty());
  QVERIFY(h.page->model()->effectiveTransactions().isEmpty());

  // The backend knows the session again: Try Again brings the history.
  test::routeHistory(h.fx, h.book);
  // The accounts path gets its own handler. It builds the answer at request time from the
  // fixture's current accounts, and it holds h by reference, so it must not outlive this test.
  h.fx.server.on("GET", test::kAccountsPath, [&](const backend::RecordedRequest&) {
    return backend::Reply::json(Json{{"data", h.fx.accounts}});
  });
  // The button is pressed on the funds tab, yet the positions tab has recovered too: one retry
  // reads the whole history again.
  QTest::mouseClick(h.page->readErrorView(HistoryTab::funds)->retryButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return h.page->fundsTiles().size() == 3; }));
  QVERIFY(!h.page->readErrorView(HistoryTab::funds)->isVisible());
  h.showTab(HistoryTab::positions);
  QCOMPARE(h.page->positionTiles().size(), 4);
  QVERIFY(!h.page->readErrorView(HistoryTab::positions)->isVisible());
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void HistoryTabTest::screens_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<bool>("dark");
  // Two widths in two themes give four runs; failedReadsSayTheyFailed uses the same rows.
  for (const int width : {700, 1400}) {
    for (const bool dark : {false, true}) {
      QTest::addRow("%d %s", width, dark ? "dark" : "light") << width << dark;
    }
  }
}

void HistoryTabTest::screens() {
  QFETCH(int, width);
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const QString suffix =
      QStringLiteral("_%1_%2").arg(width).arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
  HistoryTabShell h(width);
  QVERIFY(h.page);
  // Settles before each picture, so that changes still under way are drawn. The suffix keeps the
  // runs from overwriting each other's files.
  const auto save = [&](const QString& name) {
    h.fx.settle(100);
    return QFileInfo::exists(test::saveScreen(&h.window, name + suffix));
  };
  // Toggles c1 before the first picture, so the positions screen shows one row in its other state.
  h.page->model()->togglePosition(QStringLiteral("c1"));
  const QStringList names{"history_positions", "history_orders", "history_deals", "history_funds"};
  for (int tab = 0; tab < 4; ++tab) {
    h.showTab(static_cast<HistoryTab>(tab));
    QVERIFY(save(names[tab]));
  }
  // Chooses EURUSD first, so that the sheet opened next is pictured with a symbol checked. Row 0
  // then clears the filter again.
  h.choose(h.openSheet<HistorySymbolSheet>(h.page->symbolButton())->rows()[1]);
  auto* symbols = h.openSheet<HistorySymbolSheet>(h.page->symbolButton());
  QVERIFY(save(QStringLiteral("history_symbol_sheet")));
  h.choose(symbols->rows()[0]);
  auto* periods = h.openSheet<HistoryPeriodSheet>(h.page->periodButton());
  QVERIFY(save(QStringLiteral("history_period_sheet")));
  // Row 4 is all history, the period already in force, so this closes the sheet and leaves the
  // rows as they were.
  h.choose(periods->rows()[4]);

  // The ledger detail of a LIVE deposit, of a withdrawal, and of a row without an account.
  const auto detailOf = [&](const QString& id) {
    // Finds the tile by the id of its row, not by its place in the list. False means that no
    // detail is open, either because no row has the id or because the click opened nothing.
    for (LedgerDealTile* tile : h.page->fundsTiles()) {
      if (json::text(json::find(tile->row(), "id")) == id) QTest::mouseClick(tile, Qt::LeftButton);
    }
    return h.detail() != nullptr;
  };
  h.showTab(HistoryTab::funds);
  QVERIFY(detailOf(QStringLiteral("d1")));
  QVERIFY(save(QStringLiteral("history_detail_deposit")));
  // Every card and button of the detail gets its whole height, the last button's border included.
  QVERIFY2(test::layoutFaults(h.detail()).isEmpty(), qPrintable(test::layoutFaults(h.detail()).join('\n')));
  // Back to the home page first: the next click needs the funds tab on top, and a detail left open
  // would make detailOf return true by itself.
  h.stack->pop();
  QVERIFY(detailOf(QStringLiteral("w1")));
  QVERIFY(save(QStringLiteral("history_detail_withdrawal")));
  h.stack->pop();
  // This row has no account to go with it, so the page is built by hand with no account and zero
  // figures, then pushed straight onto the stack.
  h.stack->push(new ForexLedgerDetailPage(h.page->model()->services(),
                                          test::ledgerRow("adj-7", "BALANCE_ADJUSTMENT", 12.5, "2026-12-14T16:20:00Z",
                                                          Json{{"operation", "ADD"}}, "Balance correction"),
                                          std::nullopt, 0, 0, 0));
  QVERIFY(save(QStringLiteral("history_detail_no_account")));
  h.stack->pop();
}
