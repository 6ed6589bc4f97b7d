#include "features/forex/presentation/forex_quotes_page_test.h"

#include <QTableView>
#include <QTest>
#include <memory>

#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/theme/global_theme_extensions.h"
#include "core/utils/frame_coalescer.h"
#include "features/forex/forex_session_harness.h"
#include "features/forex/presentation/models/live_quote_board.h"
#include "features/forex/presentation/pages/forex_quotes_page.h"
#include "features/forex/presentation/utils/mt5_formatters.h"

using namespace qv;
using test::ForexSessionHarness;

namespace {

// Account a1 active with three markets; USDJPY quotes three decimals.
struct QuotesHarness {
  ForexSessionHarness fx;

  QuotesHarness() {
    fx.accounts = Json::array({test::account("a1", "A-1", "LIVE")});
    Json jpy = test::market("USDJPY");
    jpy["precision"] = 3;
    fx.marketsByAccount.insert("a1", Json::array({test::market("EURUSD"), test::market("GBPUSD"), jpy}));
    fx.startWithAccount();
    test::waitUntil([&] { return fx.s().markets().size() == 3; });
    fx.settle();
  }

  std::shared_ptr<ForexSession> session() {
    return std::shared_ptr<ForexSession>(fx.session.get(), [](auto*) {});
  }
  std::unique_ptr<LiveQuoteBoard> board() { return std::make_unique<LiveQuoteBoard>(session(), fx.socket, fx.clock); }
  void frame() { fx.clock.advance(FrameCoalescer::kFrameMs); }
  void tick(const char* symbol, double bid, double ask) {
    fx.socket->handleText(
        json::toQString(Json{{"type", "price"}, {"symbol", symbol}, {"bid", bid}, {"ask", ask}}.dump()));
  }
};

QStringList symbolsOf(const LiveQuoteBoard& board) {
  QStringList out;
  for (const LiveQuoteRow& row : board.rows()) out << row.symbol;
  return out;
}

const LiveQuoteRow* rowOf(const LiveQuoteBoard& board, const QString& symbol) {
  for (const LiveQuoteRow& row : board.rows()) {
    if (row.symbol == symbol) return &row;
  }
  return nullptr;
}

}  // namespace

void ForexQuotesPageTest::initTestCase() {
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void ForexQuotesPageTest::rowsFollowTheWatchlist() {
  QuotesHarness h;
  auto board = h.board();
  // An empty watchlist shows every active market, in the server's order.
  QCOMPARE(symbolsOf(*board), QStringList({"EURUSD", "GBPUSD", "USDJPY"}));

  h.fx.s().setWatchlist({"USDJPY", "EURUSD"});
  QVERIFY(board->isRefreshPending());
  QCOMPARE(symbolsOf(*board).size(), 3);  // not before the frame ends
  h.frame();
  QCOMPARE(symbolsOf(*board), QStringList({"EURUSD", "USDJPY"}));

  h.fx.s().removeQuote("eurusd");
  h.frame();
  QCOMPARE(symbolsOf(*board), QStringList({"USDJPY"}));
  // The symbols shown are asked of the socket.
  QVERIFY(h.fx.socket->requestedPriceSymbols().contains("USDJPY"));
}

void ForexQuotesPageTest::pushedTickMovesPrices() {
  QuotesHarness h;
  auto board = h.board();
  QCOMPARE(rowOf(*board, "EURUSD")->bid, kMt5Missing);

  // Over the real socket.
  QVERIFY(h.fx.pushPrice("EURUSD", 1.10000, 1.10012));
  h.frame();
  const LiveQuoteRow* row = rowOf(*board, "EURUSD");
  QCOMPARE(row->bid, QStringLiteral("1.10000"));
  QCOMPARE(row->ask, QStringLiteral("1.10012"));
  QCOMPARE(row->spread, QStringLiteral("12"));
  QCOMPARE(row->bidMove, QuoteMove::none);  // a first tick has nothing to compare with

  QVERIFY(h.fx.pushPrice("EURUSD", 1.09990, 1.10020));
  h.frame();
  row = rowOf(*board, "EURUSD");
  QCOMPARE(row->bid, QStringLiteral("1.09990"));
  QCOMPARE(row->ask, QStringLiteral("1.10020"));
  QCOMPARE(row->spread, QStringLiteral("30"));
  QCOMPARE(row->bidMove, QuoteMove::down);
  QCOMPARE(row->askMove, QuoteMove::up);

  // An unchanged side keeps the direction of its last move.
  QVERIFY(h.fx.pushPrice("EURUSD", 1.09990, 1.10030));
  h.frame();
  row = rowOf(*board, "EURUSD");
  QCOMPARE(row->bidMove, QuoteMove::down);
  QCOMPARE(row->askMove, QuoteMove::up);
}

void ForexQuotesPageTest::otherSymbolsAreIgnored() {
  QuotesHarness h;
  h.fx.s().setWatchlist({"EURUSD"});
  auto board = h.board();
  const int refreshes = board->refreshes();

  QVERIFY(h.fx.pushPrice("GBPUSD", 1.25000, 1.25015));
  QVERIFY(!board->isRefreshPending());
  h.frame();
  QCOMPARE(board->refreshes(), refreshes);
  QCOMPARE(symbolsOf(*board), QStringList({"EURUSD"}));

  // A symbol joining the board starts from the socket's latest price.
  h.fx.s().addQuote("GBPUSD");
  h.frame();
  QCOMPARE(rowOf(*board, "GBPUSD")->bid, QStringLiteral("1.25000"));
}

void ForexQuotesPageTest::burstRefreshesOncePerFrame() {
  QuotesHarness h;
  auto board = h.board();
  const int refreshes = board->refreshes();
  for (int i = 1; i <= 20; ++i) h.tick("EURUSD", 1.1 + i * 0.0001, 1.1002 + i * 0.0001);
  QCOMPARE(board->refreshes(), refreshes);
  h.fx.clock.advance(FrameCoalescer::kFrameMs - 1);
  QCOMPARE(board->refreshes(), refreshes);
  h.fx.clock.advance(1);
  QCOMPARE(board->refreshes(), refreshes + 1);
  QCOMPARE(rowOf(*board, "EURUSD")->bid, QStringLiteral("1.10200"));
  QCOMPARE(rowOf(*board, "EURUSD")->bidMove, QuoteMove::up);
  QVERIFY(!board->isRefreshPending());
  h.frame();
  QCOMPARE(board->refreshes(), refreshes + 1);
}

void ForexQuotesPageTest::rowTexts_data() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<int>("precision");
  QTest::addColumn<double>("bid");
  QTest::addColumn<double>("ask");
  QTest::addColumn<QString>("bidText");
  QTest::addColumn<QString>("askText");
  QTest::addColumn<QString>("spread");
  QTest::newRow("five digits") << "EURUSD" << 5 << 1.08412 << 1.08425 << "1.08412"
                               << "1.08425"
                               << "13";
  QTest::newRow("three digits") << "USDJPY" << 3 << 151.234 << 151.25 << "151.234"
                                << "151.250"
                                << "16";
  QTest::newRow("grouped") << "US30" << 1 << 38123.5 << 38125.0 << "38 123.5"
                           << "38 125.0"
                           << "15";
  QTest::newRow("bid above ask") << "EURUSD" << 5 << 1.1001 << 1.1 << "1.10010"
                                 << "1.10000"
                                 << "0";
  QTest::newRow("no price yet") << "EURUSD" << 5 << 0.0 << 0.0 << kMt5Missing << kMt5Missing << "0";
}

void ForexQuotesPageTest::rowTexts() {
  QFETCH(QString, symbol);
  QFETCH(int, precision);
  QFETCH(double, bid);
  QFETCH(double, ask);
  ForexMarket market;
  market.symbol = symbol;
  market.precision = precision;
  ForexPriceTick tick;
  tick.symbol = symbol;
  tick.bid = bid;
  tick.ask = ask;
  const LiveQuoteRow row = LiveQuoteBoard::rowFor(market, tick);
  QCOMPARE(row.symbol, symbol);
  QTEST(row.bid, "bidText");
  QTEST(row.ask, "askText");
  QTEST(row.spread, "spread");
}

void ForexQuotesPageTest::withoutServicesShowsTheTitle() {
  ForexQuotesPage page(nullptr, nullptr);
  QCOMPARE(page.title(), QStringLiteral("Quotes"));
  QVERIFY(!page.board());
  QVERIFY(!page.table());

  // A session without markets yet: the board says it is loading.
  QuotesHarness h;
  h.fx.restart();
  ForexQuotesPage loading(h.session(), h.fx.socket, h.fx.clock);
  QVERIFY(loading.table()->isHidden());
  QCOMPARE(loading.emptyText(), QStringLiteral("Loading symbols\u2026"));
}

void ForexQuotesPageTest::screens_data() {
  QTest::addColumn<QString>("theme");
  QTest::newRow("light") << "light";
  QTest::newRow("dark") << "dark";
}

void ForexQuotesPageTest::screens() {
  QFETCH(QString, theme);
  AppThemeHost::instance().apply(theme == "dark" ? AppThemes::darkTheme() : AppThemes::lightTheme());
  QuotesHarness h;
  h.tick("EURUSD", 1.08412, 1.08425);
  h.tick("USDJPY", 151.234, 151.250);
  h.tick("GBPUSD", 1.26540, 1.26552);
  QWidget window;
  window.resize(480, 360);
  auto* page = new ForexQuotesPage(h.session(), h.fx.socket, h.fx.clock, &window);
  page->resize(window.size());
  window.show();
  h.tick("EURUSD", 1.08420, 1.08431);
  h.tick("USDJPY", 151.201, 151.219);
  h.frame();

  QTableView* table = page->table();
  QVERIFY(table && table->isVisible());
  QVERIFY(page->emptyText().isEmpty());
  QCOMPARE(table->model()->rowCount(), 3);
  QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Bid"));
  QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("EURUSD"));
  QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("1.08420"));
  const GlobalThemeExtensions t(table);
  QCOMPARE(table->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), t.priceUpColor());
  QCOMPARE(table->model()->index(2, 1).data(Qt::ForegroundRole).value<QColor>(), t.priceDownColor());
  QCOMPARE(table->model()->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), t.textPrimary());
  QVERIFY(!QImage(test::saveScreen(&window, "forex_quotes_page_" + theme)).isNull());
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}
