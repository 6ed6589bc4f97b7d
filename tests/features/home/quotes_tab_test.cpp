/*
 * Drives the quotes tab inside the home shell the way a user would, with clicks on rows, buttons
 * and sheets. QuotesShell starts the terminal, opens the window and keeps the quotes page; its
 * helpers feed price messages to the socket and move the clock by hand. A tick reaches the session
 * first and the rows at the next frame, so the tests advance a frame before they read the page's
 * model.
 */
#include "features/home/quotes_tab_test.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/utils/frame_coalescer.h"
#include "core/widgets/bottom_sheet.h"
#include "features/forex/presentation/models/mt5_order_ticket_model.h"
#include "features/forex/presentation/pages/forex_quotes_page.h"
#include "features/forex/presentation/pages/forex_quotes_sheets.h"
#include "features/forex/presentation/widgets/trade/mt5_order_ticket_sheet.h"
#include "features/forex/presentation/widgets/trade/mt5_pressable_row.h"
#include "features/home/home_harness.h"

using namespace qv;
using test::HomeHarness;

namespace {

// The shell on the scripted terminal (LIVE account, five markets), signed in
// and shown in a window `width` wide, on the quotes tab.
struct QuotesShell {
  HomeHarness h;
  ForexQuotesPage* page = nullptr;

  // The terminal is scripted before it starts and the page is looked up once the shell is ready.
  // The cast leaves page null if the tab holds another type, which is why watchlistInTheShell
  // checks it first.
  explicit QuotesShell(int width) {
    h.fx.scriptTerminal();
    h.signIn();
    h.fx.startTerminal();
    h.open(width);
    h.ready();
    page = qobject_cast<ForexQuotesPage*>(h.home->pageFor("quotes"));
  }

  // Moves the clock by one coalescer interval, so that updates held back for the next frame run.
  void frame() { h.fx.clock.advance(FrameCoalescer::kFrameMs); }
  // A tick as the socket receives it; ticks come 1 s apart, so none repeats within
  // the window in which repeats are dropped.
  void tick(const char* symbol, double bid, double ask) {
    h.fx.clock.advance(1000);
    h.fx.socket->handleText(
        json::toQString(Json{{"type", "price"}, {"symbol", symbol}, {"bid", bid}, {"ask", ask}}.dump()));
  }
  // Prices that moved: EURUSD and BTCUSD up, USDJPY and EURJPY down, XAUUSD
  // (closed when `goldClosed`) once.
  void movePrices(bool goldClosed) {
    if (goldClosed) {
      // Answers by the category in the query: metals are closed, other categories open.
      h.fx.statusReply = [](const backend::RecordedRequest& r) {
        const bool open = r.query.queryItemValue("category") != u"metals";
        return backend::Reply::json(Json{{"data", Json{{"isOpen", open}, {"timezone", "UTC"}}}});
      };
      // One millisecond past the freshness limit, so the statuses read at the start count as stale
      // and the refresh asks again.
      h.fx.clock.advance(ForexSession::kMarketStatusFreshMs + 1);
      test::await(h.fx.s().refreshMarketStatuses(h.fx.s().markets()));
    }
    tick("EURUSD", 1.08412, 1.08425);
    tick("USDJPY", 151.234, 151.250);
    tick("EURJPY", 163.512, 163.530);
    tick("XAUUSD", 2034.55, 2034.95);
    tick("BTCUSD", 42150.50, 42165.00);
    // The second round gives the direction, judged against the first: EURUSD goes from 1.08412 to
    // 1.08441 and turns up, USDJPY from 151.234 to 151.201 and turns down.
    tick("EURUSD", 1.08441, 1.08452);
    tick("USDJPY", 151.201, 151.219);
    tick("EURJPY", 163.470, 163.488);
    tick("BTCUSD", 42188.25, 42203.75);
    // tick() moves the clock before it delivers, so the last message still waits for a frame here.
    frame();
  }
  QStringList symbols() const {
    QStringList out;
    for (const QuoteRowLook& row : page->model()->rows()) out << row.symbol;
    return out;
  }
  // Looks once, without waiting, and gives null if no such sheet is visible; hidden ones can still
  // be children of the window. Where a sheet opens with a delay, the tests wrap this in waitUntil.
  template <class T>
  T* sheet() const {
    for (T* s : h.window.findChildren<T*>()) {
      if (s->isVisible()) return s;
    }
    return nullptr;
  }
  void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
  // Clicks on the list's viewport at a place the page reports, since a row is addressed by its
  // rectangle. The symbol must be in the list, and the remove button is used in edit mode.
  void tapRow(const QString& symbol, bool removeButton = false) {
    const int row = page->model()->indexOf(symbol);
    const QRect at = removeButton ? page->removeButtonRect(row) : page->rowRect(row);
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, at.center());
  }
  // The widget must lie inside a bottom sheet, because the sheet found around it is used directly.
  void close(QWidget* inSheet) {
    BottomSheet::containing(inSheet)->dismiss();
    QCoreApplication::processEvents();
  }
};

}  // namespace

// Runs before each test and data row, so a dark row that ends early does not pass its theme on.
void QuotesTabTest::init() {
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void QuotesTabTest::watchlistInTheShell() {
  QuotesShell s(1000);
  QVERIFY(s.page);
  // The markets in the server's order, their prices moving and recolouring.
  QCOMPARE(s.symbols(), QStringList({"EURUSD", "USDJPY", "EURJPY", "XAUUSD", "BTCUSD"}));
  s.movePrices(false);
  // Returns a copy looked up anew at each call, so later checks see the prices of later ticks.
  const auto row = [&](const char* symbol) { return s.page->model()->rows()[s.page->model()->indexOf(symbol)]; };
  QCOMPARE(row("EURUSD").bid, 1.08441);
  QCOMPARE(row("EURUSD").bidTone, QuoteTone::up);
  QCOMPARE(row("USDJPY").bidTone, QuoteTone::down);
  s.tick("EURUSD", 1.08401, 1.08415);
  s.frame();
  QCOMPARE(row("EURUSD").bidTone, QuoteTone::down);

  // Edit mode removes one at once.
  s.tap(s.page->editButton());
  s.tapRow("XAUUSD", true);
  // The session drops the symbol with the click itself; the page's rows are compared after the
  // next frame.
  QCOMPARE(s.h.fx.s().watchlist(), QStringList({"EURUSD", "USDJPY", "EURJPY", "BTCUSD"}));
  s.frame();
  QCOMPARE(s.symbols(), QStringList({"EURUSD", "USDJPY", "EURJPY", "BTCUSD"}));
  s.tap(s.page->editButton());

  // "Add symbol" puts it back, and a new session on the same store still lists it.
  s.tap(s.page->addButton());
  auto* add = s.sheet<QuoteAddSymbolSheet>();
  QVERIFY(add);
  test::type(add->searchField(), QStringLiteral("xau"));
  QCOMPARE(add->shownSymbols(), QStringList({"XAUUSD"}));
  s.tap(add->rowOf("XAUUSD"));
  QVERIFY(test::waitUntil([&] { return s.h.fx.s().watchlist().contains("XAUUSD"); }));
  s.frame();
  QCOMPARE(s.symbols(), QStringList({"EURUSD", "USDJPY", "EURJPY", "XAUUSD", "BTCUSD"}));
  ForexSession again(s.h.fx.service, s.h.fx.socket, s.h.fx.prefs, s.h.fx.clock);
  // The stored list has XAUUSD last, where adding put it, while the page above shows it fourth, in
  // the server's order.
  QCOMPARE(again.watchlist(), QStringList({"EURUSD", "USDJPY", "EURJPY", "BTCUSD", "XAUUSD"}));
}

void QuotesTabTest::actionsReachTheChartAndTheTicket() {
  QuotesShell s(1000);
  s.movePrices(false);
  // "Chart" on USDJPY: the active symbol, and the chart tab in front.
  s.tapRow("USDJPY");
  QVERIFY(s.sheet<QuoteActionsSheet>());
  // The sheet's entries are taken by position: 0 is the new order, 1 the chart and 2 the
  // properties.
  s.tap(s.sheet<QuoteActionsSheet>()->entries()[1]);
  QVERIFY(test::waitUntil([&] { return s.h.home->currentTabId() == u"chart"; }));
  QCOMPARE(s.h.fx.s().activeSymbol(), QStringLiteral("USDJPY"));

  // "New Order" opens the ticket on that symbol.
  s.h.home->navigateToTab(QStringLiteral("quotes"));
  s.tapRow("EURJPY");
  QVERIFY(s.sheet<QuoteActionsSheet>());
  s.tap(s.sheet<QuoteActionsSheet>()->entries()[0]);
  QVERIFY(test::waitUntil([&] { return s.sheet<Mt5OrderTicketSheet>() != nullptr; }));
  QCOMPARE(s.sheet<Mt5OrderTicketSheet>()->model()->symbol(), QStringLiteral("EURJPY"));
  s.close(s.sheet<Mt5OrderTicketSheet>());
}

// Two themes times three widths give six rows, named like "light 700".
void QuotesTabTest::screens_data() {
  QTest::addColumn<QString>("theme");
  QTest::addColumn<int>("width");
  for (const char* theme : {"light", "dark"}) {
    for (int width : {700, 1400, 360}) {
      QTest::addRow("%s %d", theme, width) << QString::fromLatin1(theme) << width;
    }
  }
}

void QuotesTabTest::screens() {
  QFETCH(QString, theme);
  QFETCH(int, width);
  // Set before the shell is built, so that it opens in the row's theme.
  AppThemeHost::instance().apply(theme == "dark" ? AppThemes::darkTheme() : AppThemes::lightTheme());
  QuotesShell s(width);
  s.movePrices(true);
  const QString name = QStringLiteral("forex_quotes_tab_%1_%2").arg(theme).arg(width);
  QVERIFY(s.page->model()->rows()[s.page->model()->indexOf("XAUUSD")].closed);
  // The price columns narrow below 380: width 360 gives 96, widths 700 and 1400 give 108.
  QCOMPARE(s.page->priceColumnWidth(), width < 380 ? 96 : 108);
  QVERIFY(!QImage(test::saveScreen(&s.h.window, name)).isNull());
  // The narrow rows end after one picture; init() puts the light theme back for the next row.
  if (width < 380) return;

  s.tap(s.page->editButton());
  QVERIFY(!QImage(test::saveScreen(&s.h.window, name + "_edit")).isNull());
  // Takes BTCUSD off the list, so that the search for "bt" below has a symbol to add.
  s.tapRow("BTCUSD", true);
  s.tap(s.page->editButton());
  s.frame();

  s.tap(s.page->addButton());
  QVERIFY(s.sheet<QuoteAddSymbolSheet>());
  test::type(s.sheet<QuoteAddSymbolSheet>()->searchField(), QStringLiteral("bt"));
  QVERIFY(!QImage(test::saveScreen(&s.h.window, name + "_add")).isNull());
  s.close(s.sheet<QuoteAddSymbolSheet>());

  s.tapRow("USDJPY");
  QVERIFY(s.sheet<QuoteActionsSheet>());
  QVERIFY(!QImage(test::saveScreen(&s.h.window, name + "_actions")).isNull());
  s.tap(s.sheet<QuoteActionsSheet>()->entries()[2]);
  QVERIFY(test::waitUntil([&] { return s.sheet<QuotePropertiesSheet>() != nullptr; }));
  QVERIFY(!QImage(test::saveScreen(&s.h.window, name + "_properties")).isNull());
  s.close(s.sheet<QuotePropertiesSheet>());
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}
