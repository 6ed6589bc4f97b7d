#include "features/forex/presentation/forex_quotes_page_test.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/utils/frame_coalescer.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/error_widget.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/forex/data/services/forex_load_recovery.h"
#include "features/forex/forex_session_harness.h"
#include "features/forex/presentation/models/forex_quotes_model.h"
#include "features/forex/presentation/pages/forex_quotes_page.h"
#include "features/forex/presentation/pages/forex_quotes_sheets.h"
#include "features/forex/presentation/utils/forex_trade_eligibility.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "features/forex/presentation/widgets/trade/forex_account_switcher.h"
#include "features/forex/presentation/widgets/trade/mt5_order_ticket_sheet.h"
#include "features/forex/presentation/widgets/trade/mt5_pressable_row.h"
#include "features/forex/presentation/widgets/trade/mt5_price_text.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"

using namespace qv;
using test::ForexSessionHarness;

namespace {

// Account a1 active with three markets; USDJPY quotes three decimals.
struct QuotesHarness {
  ForexSessionHarness fx;
  // The markets answer is nested too deeply for the client to read.
  bool refuseMarkets = false;

  explicit QuotesHarness(bool marketsRefused = false) : refuseMarkets(marketsRefused) {
    fx.accounts = Json::array({test::account("a1", "A-1", "LIVE")});
    Json jpy = test::market("USDJPY");
    jpy["precision"] = 3;
    fx.marketsByAccount.insert("a1", Json::array({test::market("EURUSD"), test::market("GBPUSD"), jpy}));
    fx.server.on("GET", test::kMarketsPath, [this](const backend::RecordedRequest& r) {
      if (refuseMarkets) {
        Json deep = Json::array();
        for (int i = 0; i < 300; ++i) deep = Json::array({deep});
        return backend::Reply::json(deep);
      }
      return backend::Reply::json(
          Json{{"data", fx.marketsByAccount.value(r.query.queryItemValue("accountId"), Json::array())}});
    });
    fx.startWithAccount();
    test::waitUntil(
        [&] { return marketsRefused ? fx.s().loadRecovery().error().has_value() : fx.s().markets().size() == 3; });
    fx.settle();
  }

  ForexTerminalServices services() {
    return {.session = std::shared_ptr<ForexSession>(fx.session.get(), [](ForexSession*) {}),
            .socket = fx.socket,
            .service = fx.service,
            .clock = &fx.clock};
  }
  std::unique_ptr<ForexQuotesModel> model() { return std::make_unique<ForexQuotesModel>(services()); }
  void frame() { fx.clock.advance(FrameCoalescer::kFrameMs); }
  // A tick handled as if the socket had received it; later ticks come 1 s apart,
  // past the window in which a repeated quote is dropped.
  void send(const Json& tick) {
    fx.clock.advance(1000);
    Json frame = tick;
    frame["type"] = "price";
    fx.socket->handleText(json::toQString(frame.dump()));
  }
  void tick(const char* symbol, double bid, double ask) { send(Json{{"symbol", symbol}, {"bid", bid}, {"ask", ask}}); }
};

QStringList symbolsOf(const ForexQuotesModel& model) {
  QStringList out;
  for (const QuoteRowLook& row : model.rows()) out << row.symbol;
  return out;
}

const QuoteRowLook* rowOf(const ForexQuotesModel& model, const QString& symbol) {
  const int i = model.indexOf(symbol);
  return i < 0 ? nullptr : &model.rows()[i];
}

QString jsonText(const Json& value) {
  return json::toQString(value.dump());
}

ForexMarket marketOf(const char* symbol, int precision = 5) {
  ForexMarket m;
  m.symbol = QString::fromLatin1(symbol);
  m.displayName = m.symbol;
  m.precision = precision;
  return m;
}

// What a widget painted while it was watched.
struct PaintedRegions : QObject {
  QRegion painted;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted |= static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// The page in a window of its own, so its sheets have somewhere to open.
struct QuotesWindow {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  ForexQuotesPage* page;

  QuotesWindow(QuotesHarness& h, QSize size = QSize(700, 760)) {
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page = new ForexQuotesPage(h.services()));
    window->resize(size);
    window->show();
    QApplication::setActiveWindow(window.get());
    SnackBarHost::of(window.get())->setClock(h.fx.clock);
    QCoreApplication::processEvents();
  }
  ~QuotesWindow() { SnackBarHost::of(window.get())->removeAll(); }

  template <class T>
  T* sheet() const {
    for (T* s : window->findChildren<T*>()) {
      if (s->isVisible()) return s;
    }
    return nullptr;
  }
  void tapRow(int row, QPoint at = {}) {
    const QRect r = page->rowRect(row);
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, at.isNull() ? r.center() : at);
  }
  void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
};

}  // namespace

void ForexQuotesPageTest::initTestCase() {
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void ForexQuotesPageTest::rowsFollowTheWatchlist() {
  QuotesHarness h;
  auto model = h.model();
  // An empty watchlist shows every active market, in the server's order.
  QCOMPARE(symbolsOf(*model), QStringList({"EURUSD", "GBPUSD", "USDJPY"}));

  h.fx.s().setWatchlist({"USDJPY", "EURUSD"});
  QVERIFY(model->isRebuildPending());
  QCOMPARE(symbolsOf(*model).size(), 3);  // not before the frame ends
  h.frame();
  QCOMPARE(symbolsOf(*model), QStringList({"EURUSD", "USDJPY"}));

  h.fx.s().removeQuote("eurusd");
  h.frame();
  QCOMPARE(symbolsOf(*model), QStringList({"USDJPY"}));
  // The symbols shown are asked of the socket.
  QVERIFY(h.fx.socket->requestedPriceSymbols().contains("USDJPY"));
}

void ForexQuotesPageTest::pushedTickMovesPrices() {
  QuotesHarness h;
  auto model = h.model();
  QCOMPARE(rowOf(*model, "EURUSD")->bid, std::nullopt);

  // Over the real socket.
  QVERIFY(h.fx.pushPrice("EURUSD", 1.10000, 1.10012));
  h.frame();
  const QuoteRowLook* row = rowOf(*model, "EURUSD");
  QCOMPARE(row->bid, 1.10000);
  QCOMPARE(row->ask, 1.10012);
  QCOMPARE(row->spreadText, QStringLiteral("\u21C4 12"));
  // A first tick has nothing to compare with: blue.
  QCOMPARE(row->bidTone, QuoteTone::up);
  QCOMPARE(row->askTone, QuoteTone::up);

  h.tick("EURUSD", 1.09990, 1.10020);
  h.frame();
  row = rowOf(*model, "EURUSD");
  QCOMPARE(row->bid, 1.09990);
  QCOMPARE(row->spreadPoints, 30);
  QCOMPARE(row->bidTone, QuoteTone::down);
  QCOMPARE(row->askTone, QuoteTone::up);

  // An unchanged side keeps the colour of its last move.
  h.tick("EURUSD", 1.09990, 1.10010);
  h.frame();
  row = rowOf(*model, "EURUSD");
  QCOMPARE(row->bidTone, QuoteTone::down);
  QCOMPARE(row->askTone, QuoteTone::down);
  QCOMPARE(model->bidMove("eurusd"), QuoteSideMove::down);
}

void ForexQuotesPageTest::ticksOfHiddenSymbolsAreRecorded() {
  QuotesHarness h;
  h.fx.s().setWatchlist({"EURUSD"});
  auto model = h.model();
  const int rebuilds = model->rebuilds();

  h.tick("GBPUSD", 1.25000, 1.25015);
  h.tick("GBPUSD", 1.25100, 1.25110);
  // Nothing on screen changed: no rebuild is queued, but the tick is kept.
  QVERIFY(!model->isRebuildPending());
  h.frame();
  QCOMPARE(model->rebuilds(), rebuilds);
  QCOMPARE(model->referenceBid("GBPUSD"), 1.25000);
  QCOMPARE(model->runningHigh("GBPUSD"), 1.25110);

  // A symbol joining the board starts from what was recorded while it was off it.
  h.fx.s().addQuote("GBPUSD");
  h.frame();
  const QuoteRowLook* row = rowOf(*model, "GBPUSD");
  QVERIFY(row);
  QCOMPARE(row->bid, 1.25100);
  QCOMPARE(row->changePoints, 100);
  QCOMPARE(row->bidTone, QuoteTone::up);
  QCOMPARE(row->lowText, QStringLiteral("L: 1.25000"));
}

void ForexQuotesPageTest::burstRebuildsOncePerFrame() {
  QuotesHarness h;
  auto model = h.model();
  QSignalSpy rowSignals(model.get(), &ForexQuotesModel::rowsChanged);
  const int rebuilds = model->rebuilds();
  for (int i = 1; i <= 20; ++i) {
    h.fx.socket->handleText(json::toQString(
        Json{{"type", "price"}, {"symbol", "EURUSD"}, {"bid", 1.1 + i * 0.0001}, {"ask", 1.1002 + i * 0.0001}}.dump()));
  }
  QCOMPARE(model->rebuilds(), rebuilds);
  h.fx.clock.advance(FrameCoalescer::kFrameMs - 1);
  QCOMPARE(model->rebuilds(), rebuilds);
  h.fx.clock.advance(1);
  QCOMPARE(model->rebuilds(), rebuilds + 1);
  // One signal for the one row that moved.
  QCOMPARE(rowSignals.size(), 1);
  QCOMPARE(rowSignals[0].at(0).value<QList<int>>(), QList<int>{0});
  QCOMPARE(rowOf(*model, "EURUSD")->bid, 1.102);
  QCOMPARE(rowOf(*model, "EURUSD")->bidTone, QuoteTone::up);
  // Every tick was recorded, not only the frame's last.
  QCOMPARE(model->referenceBid("EURUSD"), 1.1001);
  QVERIFY(!model->isRebuildPending());
  h.frame();
  QCOMPARE(model->rebuilds(), rebuilds + 1);
}

// A tick repaints, of the rows it changed, the parts it changed and nothing else
// (no layout of the whole list), and they then show what a full repaint shows.
void ForexQuotesPageTest::tickRepaintsOnlyItsRows() {
  QuotesHarness h;
  h.tick("EURUSD", 1.10000, 1.10012);
  h.tick("GBPUSD", 1.25000, 1.25015);
  QuotesWindow w(h);
  QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
  h.frame();
  QWidget* viewport = w.page->list()->viewport();
  QTRY_VERIFY(!w.page->rowRect(1).isEmpty());

  PaintedRegions regions;
  const auto settle = [] {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  };
  settle();
  viewport->installEventFilter(&regions);
  h.tick("GBPUSD", 1.25100, 1.25110);
  h.frame();
  QTRY_VERIFY(!regions.painted.isEmpty());
  settle();  // a layout the view scheduled would repaint it all now
  viewport->removeEventFilter(&regions);
  const QRect row1 = w.page->rowRect(1);
  QVERIFY(row1.contains(regions.painted.boundingRect()));
  // The prices, the change and the spread moved; the symbol in the middle of the row did not.
  QVERIFY(!regions.painted.contains(QPoint(row1.left() + 20, row1.center().y())));
  QVERIFY(regions.painted.contains(QPoint(row1.right() - 20, row1.center().y())));

  // Two rows apart in one frame: those two are painted, not the row between them.
  regions.painted = QRegion();
  viewport->installEventFilter(&regions);
  for (const Json& tick : {Json{{"type", "price"}, {"symbol", "EURUSD"}, {"bid", 1.10100}, {"ask", 1.10110}},
                           Json{{"type", "price"}, {"symbol", "USDJPY"}, {"bid", 150.100}, {"ask", 150.120}}}) {
    h.fx.socket->handleText(json::toQString(tick.dump()));
  }
  h.frame();
  QTRY_VERIFY(!regions.painted.isEmpty());
  settle();
  viewport->removeEventFilter(&regions);
  QCOMPARE(regions.painted - (QRegion(w.page->rowRect(0)) | w.page->rowRect(2)), QRegion());
  QVERIFY(regions.painted.intersects(w.page->rowRect(0)) && regions.painted.intersects(w.page->rowRect(2)));

  const auto onScreen = [&] { return w.window->screen()->grabWindow(w.window->winId()).toImage(); };
  const QImage afterTick = onScreen();
  viewport->repaint();
  QCOMPARE(afterTick, onScreen());
}

// A tick that moves only the prices (its change, time, spread and range as before)
// repaints the two prices of its row and nothing else, however often ticks come:
// the rest of the row keeps what it drew, and the row then shows what a full
// repaint shows.
void ForexQuotesPageTest::tickRepaintsOnlyThePricesItMoved() {
  QuotesHarness h;
  const auto priceTick = [&](double bid) {
    h.fx.clock.advance(1000);  // past the window in which a repeated quote is dropped
    h.fx.socket->handleText(jsonText(Json{{"type", "price"},
                                          {"symbol", "GBPUSD"},
                                          {"bid", bid},
                                          {"ask", bid + 0.00015},
                                          {"change", 0.0012},
                                          {"changePercent", 0.11},
                                          {"high", 1.26},
                                          {"low", 1.24},
                                          {"timestamp", 1'700'000'000'000LL}}));
  };
  priceTick(1.25000);
  QuotesWindow w(h);
  QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
  h.frame();
  QTRY_VERIFY(!w.page->rowRect(1).isEmpty());
  ForexQuotesModel& model = *w.page->model();

  PaintedRegions regions;
  QWidget* viewport = w.page->list()->viewport();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  viewport->installEventFilter(&regions);
  for (const double bid : {1.25010, 1.25020, 1.24990}) {
    priceTick(bid);
    h.frame();
    QCOMPARE(
        model.changedParts(1),
        (QuoteRowParts{
            .change = false, .symbol = false, .time = false, .bid = true, .low = false, .ask = true, .high = false}));
    QTRY_VERIFY(!regions.painted.isEmpty());
  }
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  viewport->removeEventFilter(&regions);
  const QRect row = w.page->rowRect(1);
  // Right of the texts' column, which ends 8 px before the bid's.
  const int textsRight = row.right() + 1 - 14 - 2 * w.page->priceColumnWidth() - 8 - 8;
  QVERIFY(row.contains(regions.painted.boundingRect()));
  QVERIFY(regions.painted.boundingRect().left() > textsRight);
  QVERIFY(regions.painted.boundingRect().height() < row.height() / 2);  // not the "L:" and "H:" lines

  const auto onScreen = [&] { return w.window->screen()->grabWindow(w.window->winId()).toImage(); };
  const QImage afterTicks = onScreen();
  viewport->repaint();
  QCOMPARE(afterTicks, onScreen());
}

void ForexQuotesPageTest::referenceAndChange() {
  QuotesHarness h;
  // Held by the socket before the page exists: seeded as the first tick.
  h.tick("EURUSD", 1.10000, 1.10010);
  auto model = h.model();
  QCOMPARE(model->referenceBid("EURUSD"), 1.10000);
  QCOMPARE(rowOf(*model, "EURUSD")->changePoints, 0);
  QCOMPARE(rowOf(*model, "EURUSD")->percentText, QStringLiteral("0.00%"));

  // A later tick without a change field: bid minus the reference.
  h.tick("EURUSD", 1.10120, 1.10130);
  h.frame();
  const QuoteRowLook* row = rowOf(*model, "EURUSD");
  QCOMPARE(row->changePoints, 120);
  QCOMPARE(row->pointsText, QStringLiteral("+120 "));
  QCOMPARE(row->percentText, QStringLiteral("+0.11%"));
  QCOMPARE(row->percentTone, QuoteTone::up);
  QCOMPARE(model->referenceBid("EURUSD"), 1.10000);  // the first bid stays the reference

  // The tick's own change and percent win.
  h.send(Json{{"symbol", "EURUSD"}, {"bid", 1.10100}, {"ask", 1.10110}, {"change", -0.00035}, {"changePercent", -0.5}});
  h.frame();
  row = rowOf(*model, "EURUSD");
  QCOMPARE(row->pointsText, QStringLiteral("-35 "));
  QCOMPARE(row->percentText, QStringLiteral("-0.50%"));
  QCOMPARE(row->percentTone, QuoteTone::down);

  // The first tick of a symbol the page saw arrive sets its reference.
  h.tick("USDJPY", 150.100, 150.120);
  h.tick("USDJPY", 150.050, 150.070);
  h.frame();
  QCOMPARE(model->referenceBid("USDJPY"), 150.100);
  QCOMPARE(rowOf(*model, "USDJPY")->pointsText, QStringLiteral("-50 "));
}

void ForexQuotesPageTest::rangeFromTicksAndRunningExtremes() {
  QuotesHarness h;
  auto model = h.model();
  h.tick("EURUSD", 1.10000, 1.10010);
  h.tick("EURUSD", 1.10050, 1.10060);
  h.tick("EURUSD", 1.09980, 1.09990);
  h.frame();
  // Without high and low in the ticks: the running extremes of bid and ask.
  QCOMPARE(rowOf(*model, "EURUSD")->lowText, QStringLiteral("L: 1.09980"));
  QCOMPARE(rowOf(*model, "EURUSD")->highText, QStringLiteral("H: 1.10060"));

  // A tick with its own high and low shows those.
  h.send(Json{{"symbol", "EURUSD"}, {"bid", 1.10000}, {"ask", 1.10010}, {"high", 1.10500}, {"low", 1.09500}});
  h.frame();
  QCOMPARE(rowOf(*model, "EURUSD")->lowText, QStringLiteral("L: 1.09500"));
  QCOMPARE(rowOf(*model, "EURUSD")->highText, QStringLiteral("H: 1.10500"));
  QCOMPARE(model->runningHigh("EURUSD"), 1.10500);
}

void ForexQuotesPageTest::closedStatusGreysSymbolAndPrices() {
  QuotesHarness h;
  // GBPUSD's group says closed; the others never get a status.
  h.fx.statusReply = [](const backend::RecordedRequest& r) {
    const bool closed = r.query.queryItemValue("symbol") == u"GBPUSD";
    return backend::Reply::json(Json{{"data", Json{{"isOpen", !closed}}}});
  };
  h.fx.clock.advance(ForexSession::kMarketStatusFreshMs + 1);
  auto model = h.model();
  h.tick("GBPUSD", 1.25000, 1.25010);
  h.tick("GBPUSD", 1.24000, 1.24010);
  QVERIFY(test::waitUntil([&] {
    h.frame();
    return rowOf(*model, "GBPUSD")->closed;
  }));
  const QuoteRowLook* closed = rowOf(*model, "GBPUSD");
  QCOMPARE(closed->symbolTone, QuoteTone::secondary);
  QCOMPARE(closed->bidTone, QuoteTone::secondary);
  QCOMPARE(closed->askTone, QuoteTone::secondary);
  QCOMPARE(closed->percentTone, QuoteTone::down);  // keeps its colour
  const QuoteRowLook* open = rowOf(*model, "EURUSD");
  QVERIFY(!open->closed);
  QCOMPARE(open->symbolTone, QuoteTone::primary);
}

void ForexQuotesPageTest::rowLook_data() {
  QTest::addColumn<int>("precision");
  QTest::addColumn<QString>("tick");  // JSON; empty: no tick
  QTest::addColumn<QVariant>("reference");
  QTest::addColumn<QVariant>("runningLow");
  QTest::addColumn<QVariant>("runningHigh");
  QTest::addColumn<QString>("points");
  QTest::addColumn<QString>("percent");
  QTest::addColumn<int>("percentTone");
  QTest::addColumn<qint64>("spread");
  QTest::addColumn<QString>("low");
  QTest::addColumn<QString>("high");
  QTest::addColumn<QString>("time");
  const QVariant none;
  const int up = int(QuoteTone::up);
  const int down = int(QuoteTone::down);
  QTest::newRow("no tick") << 5 << QString() << none << none << none << "0 "
                           << "0.00%" << up << qint64(0) << "L: \u2013"
                           << "H: \u2013"
                           << "--:--:--";
  QTest::newRow("spread 12 at five digits")
      << 5 << jsonText(Json{{"bid", 1.10000}, {"ask", 1.10012}}) << QVariant(1.1) << none << none << "0 "
      << "0.00%" << up << qint64(12) << "L: 1.10000"
      << "H: 1.10012"
      << "--:--:--";
  QTest::newRow("bid above ask") << 5 << jsonText(Json{{"bid", 1.10020}, {"ask", 1.10000}}) << none << none << none
                                 << "0 "
                                 << "0.00%" << up << qint64(0) << "L: 1.10020"
                                 << "H: 1.10000"
                                 << "--:--:--";
  QTest::newRow("change of 0.0012 at five digits") << 5 << jsonText(Json{{"bid", 1.1012}, {"ask", 1.1013}})
                                                   << QVariant(1.1) << QVariant(1.0990) << QVariant(1.1020) << "+120 "
                                                   << "+0.11%" << up << qint64(10) << "L: 1.09900"
                                                   << "H: 1.10200"
                                                   << "--:--:--";
  QTest::newRow("a half point rounds away from zero")
      << 0 << jsonText(Json{{"bid", 99.5}, {"ask", 100.0}}) << QVariant(100.0) << none << none << "-1 "
      << "-0.50%" << down << qint64(1) << "L: 99.50000"
      << "H: 100.00000"
      << "--:--:--";
  QTest::newRow("price only, with time") << 3
                                         << jsonText(Json{{"price", 150.25}, {"timestamp", 1797336000000LL + 3723000}})
                                         << none << none << none << "0 "
                                         << "0.00%" << up << qint64(0) << "L: 150.250"
                                         << "H: 150.250"
                                         << "13:02:03";
  QTest::newRow("own high and low") << 5 << jsonText(Json{{"bid", 1.1}, {"ask", 1.1001}, {"high", 1.2}, {"low", 1.0}})
                                    << QVariant(1.1) << QVariant(1.05) << QVariant(1.15) << "0 "
                                    << "0.00%" << up << qint64(10) << "L: 1.00000"
                                    << "H: 1.20000"
                                    << "--:--:--";
  QTest::newRow("a price of 0") << 5 << jsonText(Json{{"bid", 0}, {"ask", 0}}) << none << none << none << "0 "
                                << "0.00%" << up << qint64(0) << "L: \u2013"
                                << "H: \u2013"
                                << "--:--:--";
  QTest::newRow("precision clamped to 8")
      << 12 << jsonText(Json{{"bid", 0.00001234}, {"ask", 0.00001236}}) << none << none << none << "0 "
      << "0.00%" << up << qint64(2) << "L: 0.00001234"
      << "H: 0.00001236"
      << "--:--:--";
}

void ForexQuotesPageTest::rowLook() {
  QFETCH(int, precision);
  QFETCH(QString, tick);
  QFETCH(QVariant, reference);
  QFETCH(QVariant, runningLow);
  QFETCH(QVariant, runningHigh);
  QuoteRowInput in;
  in.market = marketOf("EURUSD", precision);
  if (!tick.isEmpty()) {
    Json t = Json::parse(tick.toStdString());
    t["symbol"] = "EURUSD";
    in.tick = ForexPriceTick::fromJson(t, QStringLiteral("websocket"));
  }
  if (reference.isValid()) in.referenceBid = reference.toDouble();
  if (runningLow.isValid()) in.runningLow = runningLow.toDouble();
  if (runningHigh.isValid()) in.runningHigh = runningHigh.toDouble();
  const QuoteRowLook look = QuoteRowLook::of(in);
  QTEST(look.pointsText, "points");
  QTEST(look.percentText, "percent");
  QTEST(int(look.percentTone), "percentTone");
  QTEST(look.spreadPoints, "spread");
  QTEST(look.lowText, "low");
  QTEST(look.highText, "high");
  QTEST(look.timeText, "time");
  // No status means open; a price that never moved is blue.
  QVERIFY(!look.closed);
  QCOMPARE(look.bidTone, QuoteTone::up);
  QCOMPARE(look.askTone, QuoteTone::up);
  QCOMPARE(look.symbolTone, QuoteTone::primary);
  QCOMPARE(look.digits, std::clamp(precision, 0, 8));
}

void ForexQuotesPageTest::priceTextIsNotGrouped() {
  QuoteRowInput in;
  in.market = marketOf("US30", 1);
  in.tick = ForexPriceTick{.symbol = QStringLiteral("US30"), .bid = 38123.5, .ask = 38125.0};
  const QuoteRowLook look = QuoteRowLook::of(in);
  // The big price is drawn from its digits alone; the range below it is grouped.
  const Mt5PriceCut bid = cutMt5Price(look.bid, look.digits);
  QCOMPARE(bid.leading + bid.large + bid.pipette, QStringLiteral("38123.5"));
  QCOMPARE(look.lowText, QStringLiteral("L: 38 123.5"));
  QCOMPARE(look.highText, QStringLiteral("H: 38 125.0"));
  QCOMPARE(look.spreadPoints, 15);
}

void ForexQuotesPageTest::resubscribesShownAndHeldSymbols() {
  QuotesHarness h;
  h.fx.positionsByAccount.insert("a1", Json::array({test::position("p1", "AUDCAD")}));
  test::await(h.fx.s().refreshTickets());
  h.fx.s().setWatchlist({"USDJPY"});
  h.fx.clock.advance(ForexSession::kMarketStatusFreshMs + 1);
  const int statusRequests = h.fx.server.countTo(test::kStatusPath);
  auto model = h.model();
  // The displayed symbols, then those of the open positions.
  const QStringList asked = h.fx.socket->requestedPriceSymbols();
  QVERIFY(asked.contains("USDJPY"));
  QVERIFY(asked.contains("AUDCAD"));
  // The statuses of the markets are refreshed; a failure is ignored.
  QVERIFY(test::waitUntil([&] { return h.fx.server.countTo(test::kStatusPath) > statusRequests; }));

  // A market list pushed later resubscribes.
  h.fx.s().setWatchlist({"USDJPY", "GBPUSD"});
  QVERIFY(test::waitUntil([&] { return h.fx.socket->requestedPriceSymbols().contains("GBPUSD"); }));
}

void ForexQuotesPageTest::disposalEndsListeningButKeepsSubscriptions() {
  QuotesHarness h;
  auto model = h.model();
  QPointer<ForexQuotesModel> alive(model.get());
  model.reset();
  QVERIFY(!alive);
  // Ticks and session pushes reach nothing once the page is gone.
  h.tick("EURUSD", 1.1, 1.1001);
  h.fx.s().setWatchlist({"EURUSD"});
  h.frame();
  QVERIFY(h.fx.socket->requestedPriceSymbols().contains("GBPUSD"));
}

void ForexQuotesPageTest::emptyWatchlistAndAddSymbol() {
  QuotesHarness h;
  QuotesWindow w(h);
  ForexQuotesModel& model = *w.page->model();
  QCOMPARE(symbolsOf(model), QStringList({"EURUSD", "GBPUSD", "USDJPY"}));
  // Everything is shown: nothing to add.
  QVERIFY(model.candidatesToAdd().isEmpty());
  w.tap(w.page->addButton());
  QCOMPARE(SnackBarHost::of(w.window.get())->currentMessage(), ForexQuotesModel::kAllListedText);
  QVERIFY(!w.sheet<BottomSheet>());
  h.fx.clock.advance(3999);
  QCOMPARE(SnackBarHost::of(w.window.get())->currentMessage(), ForexQuotesModel::kAllListedText);
  h.fx.clock.advance(1);
  QVERIFY(test::waitUntil([&] { return !SnackBarHost::of(w.window.get())->currentMessage(); }));

  // Removing one turns the watchlist into every other market.
  QVERIFY(!model.removeQuote("GBPUSD"));
  QCOMPARE(h.fx.s().watchlist(), QStringList({"EURUSD", "USDJPY"}));
  h.frame();
  QCOMPARE(symbolsOf(model), QStringList({"EURUSD", "USDJPY"}));
  QCOMPARE(model.candidatesToAdd().size(), 1);
}

void ForexQuotesPageTest::properties_data() {
  QTest::addColumn<QString>("marketText");
  QTest::addColumn<QStringList>("values");
  QTest::newRow("no lot fields") << jsonText(Json{{"symbol", "EURUSD"}, {"displayName", "Euro / US Dollar"}})
                                 << QStringList({"Forex / CFD", "5", "100 000.00", "0.01", "100.00", "0.01"});
  QTest::newRow("own fields") << jsonText(Json{{"symbol", "XAUUSD"},
                                               {"category", "metals"},
                                               {"precision", 2},
                                               {"contractSize", 100},
                                               {"minLot", 0.1},
                                               {"maxLot", 50},
                                               {"lotStep", 0.1}})
                              << QStringList({"metals", "2", "100.00", "0.10", "50.00", "0.10"});
}

void ForexQuotesPageTest::properties() {
  QFETCH(QString, marketText);
  QFETCH(QStringList, values);
  const Json market = Json::parse(marketText.toStdString());
  QuotesHarness h;
  h.fx.marketsByAccount.insert("a1", Json::array({market}));
  test::await(h.fx.s().refreshMarkets());
  auto model = h.model();
  const ForexMarket m = *model->marketOf(json::toQString(market["symbol"].get<std::string>()));
  const QList<QuotePropertyLine> lines = model->propertiesOf(m);
  QStringList labels;
  QStringList shown;
  for (const QuotePropertyLine& line : lines) {
    labels << line.label;
    shown << line.value;
  }
  QCOMPARE(labels, QStringList({"Category:", "Digits:", "Contract size:", "Minimal volume:", "Maximal volume:",
                                "Volume step:", "Session:"}));
  QCOMPARE(shown.mid(0, 6), values);
  QCOMPARE(shown.last(), formatForexMarketStatus(h.fx.s().marketStatusFor(m.symbol)));
  // A market without a name of its own is titled by its symbol alone.
  const bool named = m.symbol == u"EURUSD";
  QCOMPARE(ForexQuotesModel::propertiesTitle(m), named ? QStringLiteral("EURUSD \u2014 Euro / US Dollar") : m.symbol);
  QCOMPARE(ForexQuotesModel::actionsTitle(m), named ? QStringLiteral("EURUSD: Euro / US Dollar") : m.symbol);
}

void ForexQuotesPageTest::titlesNameTheMarketOnce_data() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("actions");
  QTest::addColumn<QString>("properties");
  QTest::addColumn<QString>("rowName");
  QTest::newRow("own name") << "EURUSD"
                            << "Euro / Dollar"
                            << "EURUSD: Euro / Dollar"
                            << "EURUSD \u2014 Euro / Dollar"
                            << "Euro / Dollar";
  QTest::newRow("name repeats the symbol") << "USDJPY"
                                           << "USDJPY"
                                           << "USDJPY"
                                           << "USDJPY"
                                           << "";
  QTest::newRow("name repeats it in another form") << "USDJPY"
                                                   << "usd/jpy"
                                                   << "USDJPY"
                                                   << "USDJPY"
                                                   << "";
  QTest::newRow("no name") << "XAUUSD"
                           << ""
                           << "XAUUSD"
                           << "XAUUSD"
                           << "";
}

void ForexQuotesPageTest::titlesNameTheMarketOnce() {
  QFETCH(QString, symbol);
  QFETCH(QString, name);
  QFETCH(QString, actions);
  QFETCH(QString, properties);
  QFETCH(QString, rowName);
  ForexMarket market;
  market.symbol = symbol;
  market.displayName = name;
  QCOMPARE(ForexQuotesModel::actionsTitle(market), actions);
  QCOMPARE(ForexQuotesModel::propertiesTitle(market), properties);
  QCOMPARE(QuoteRowLook::of({.market = market}).displayName, rowName);
}

void ForexQuotesPageTest::priceColumnsNarrowBelow380() {
  QCOMPARE(ForexQuotesModel::priceColumnWidth(379), 96);
  QCOMPARE(ForexQuotesModel::priceColumnWidth(380), 108);
  QuotesHarness h;
  QuotesWindow w(h, QSize(379, 600));
  QCOMPARE(w.page->priceColumnWidth(), 96);
  w.window->resize(380, 600);
  QCOMPARE(w.page->priceColumnWidth(), 108);
}

void ForexQuotesPageTest::withoutServicesShowsTheTitle() {
  ForexQuotesPage page({});
  QCOMPARE(page.title(), QStringLiteral("Quotes"));
  QVERIFY(!page.model()->isConnected());
  QVERIFY(page.model()->rows().isEmpty());
  QCOMPARE(page.emptyText(), QStringLiteral("Loading symbols\u2026"));

  // A session without markets yet: loading.
  QuotesHarness h;
  h.fx.restart();
  ForexQuotesPage loading(h.services());
  QVERIFY(loading.list()->isHidden());
  QCOMPARE(loading.emptyText(), QStringLiteral("Loading symbols\u2026"));

  // Markets, but none of them active: nothing listed.
  QuotesHarness inactive;
  inactive.fx.marketsByAccount.insert("a1", Json::array({test::market("EURUSD", "INACTIVE")}));
  test::await(inactive.fx.s().refreshMarkets());
  ForexQuotesPage none(inactive.services());
  QCOMPARE(none.emptyText(), QStringLiteral("No quotes listed. Tap + to add a symbol."));
}

// A user without a trading account: the session clears its markets, so the page
// says that an account is needed instead of loading for ever, and lists the
// symbols once an account exists.
void ForexQuotesPageTest::withoutAccountsAsksForOne() {
  QuotesHarness h;
  QuotesWindow w(h, QSize(480, 420));
  QCOMPARE(w.page->model()->rows().size(), 3);
  h.fx.accounts = Json::array();
  test::await(h.fx.s().refreshAccounts());
  h.frame();
  QCOMPARE(w.page->emptyText(), QStringLiteral("A trading account is needed to list symbols. Create one on the "
                                               "Accounts page (Profile \u203A Trading Accounts & Wallet)."));
  QVERIFY(w.page->list()->isHidden());
  QVERIFY(!w.page->loadErrorView()->isVisible());
  QVERIFY(!QImage(test::saveScreen(w.window.get(), QStringLiteral("forex_quotes_needs_account"))).isNull());

  // An account is created. The one shown before went with the empty answer, so the
  // trader chooses the new one: its markets load and the rows come back.
  h.fx.accounts = Json::array({test::account("a1", "A-1", "LIVE")});
  test::await(h.fx.s().refreshAccounts());
  QVERIFY(!h.fx.s().activeAccount());
  QVERIFY(!h.fx.s().selectAccountById(QStringLiteral("a1")));
  QVERIFY(test::waitUntil([&] { return h.fx.s().markets().size() == 3; }));
  h.frame();
  QVERIFY(test::waitUntil([&] { return w.page->list()->isVisible(); }));
  QCOMPARE(w.page->emptyText(), QString());
}

void ForexQuotesPageTest::savedChoiceGoneOffersTheChoice_data() {
  failedLoadShowsItsErrorAndRetries_data();  // the same themes and widths
}

// A restart after the backend dropped the account the trader chose: none is
// active, and markets listed per account list none without one. The page says so
// in the session's words with the account choice, as the trade book does, instead
// of loading for ever; the account chosen there brings its symbols.
void ForexQuotesPageTest::savedChoiceGoneOffersTheChoice() {
  QFETCH(QString, theme);
  QFETCH(int, width);
  AppThemeHost::instance().apply(theme == "dark" ? AppThemes::darkTheme() : AppThemes::lightTheme());
  QuotesHarness h;
  QVERIFY(!h.fx.s().selectAccountById(QStringLiteral("a1")));  // the trader's choice, saved
  h.fx.accounts = Json::array({test::account("a2", "A-2", "LIVE")});
  h.fx.marketsByAccount.insert("a2", h.fx.marketsByAccount.take("a1"));
  h.fx.restart();
  test::await(h.fx.s().initialize());
  QVERIFY(test::waitUntil([&] { return h.fx.s().accountStanding() == ForexAccountStanding::removed; }));
  QuotesWindow w(h, QSize(width, 560));
  QVERIFY(test::waitUntil([&] { return h.fx.server.countTo(test::kMarketsPath) > 0; }));
  for (int i = 0; i < 20; ++i) {
    h.fx.clock.advance(1000);
    QTest::qWait(5);
  }
  h.frame();

  QVERIFY(!h.fx.s().activeAccount());
  QCOMPARE(w.page->emptyText(), ForexSession::kAccountRemovedText);
  QVERIFY(w.page->list()->isHidden());
  QVERIFY(!w.page->loadErrorView()->isVisible());
  ForexAccountSwitcher* choice = w.page->accountChoice();
  QVERIFY(choice && choice->isVisible());
  QVERIFY(w.window->rect().contains(QRect(choice->mapTo(w.window.get(), QPoint(0, 0)), choice->size())));
  QVERIFY(!QImage(test::saveScreen(w.window.get(),
                                   QStringLiteral("forex_quotes_saved_choice_gone_%1_%2").arg(theme).arg(width)))
               .isNull());

  // The trader chooses the account listed now: its symbols come, the words go.
  w.tap(choice);
  ForexAccountPickerSheet* picker = nullptr;
  QVERIFY(test::waitUntil([&] { return (picker = w.sheet<ForexAccountPickerSheet>()) && !picker->rows().isEmpty(); }));
  w.tap(picker->rows().first());
  QVERIFY(test::waitUntil([&] { return h.fx.s().markets().size() == 3; }));
  h.frame();
  QVERIFY(test::waitUntil([&] { return w.page->list()->isVisible(); }));
  QCOMPARE(w.page->emptyText(), QString());
  QVERIFY(!choice->isVisible());
  QCOMPARE(h.fx.s().activeAccount()->id, QStringLiteral("a2"));
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void ForexQuotesPageTest::editModeRemovesAtOnce() {
  QuotesHarness h;
  QuotesWindow w(h);
  ForexQuotesPage& page = *w.page;
  QCOMPARE(page.editButton()->toolTip(), QStringLiteral("Edit quotes"));
  w.tap(page.editButton());
  QVERIFY(page.model()->editMode());
  QCOMPARE(page.editButton()->toolTip(), QStringLiteral("Done"));
  QVERIFY(page.removeButtonRect(1).isValid());

  // A tap on the row itself opens nothing in edit mode.
  w.tapRow(1);
  QVERIFY(!w.sheet<BottomSheet>());
  QCOMPARE(page.model()->rows().size(), 3);

  // The remove button removes at once, without asking.
  w.tapRow(1, page.removeButtonRect(1).center());
  QVERIFY(!w.sheet<BottomSheet>());
  QCOMPARE(h.fx.s().watchlist(), QStringList({"EURUSD", "USDJPY"}));
  h.frame();
  QCOMPARE(symbolsOf(*page.model()), QStringList({"EURUSD", "USDJPY"}));

  w.tap(page.editButton());
  QVERIFY(!page.model()->editMode());
  QVERIFY(!page.removeButtonRect(0).isValid());
}

// An empty watchlist shows every market, so a removal that would leave none
// would bring every other quote back: the page keeps the last one and says why.
// A market the backend lists as inactive is hidden, so it is no quote to keep.
void ForexQuotesPageTest::removingNeverAddsQuotes_data() {
  QTest::addColumn<QStringList>("stored");
  QTest::addColumn<QStringList>("hidden");  // markets listed as suspended
  QTest::addColumn<QString>("removed");
  QTest::addColumn<QStringList>("watchlist");
  QTest::addColumn<QStringList>("shown");
  QTest::addColumn<QString>("message");  // empty: removed quietly
  const QString refused = ForexSession::kLastQuoteText;
  QTest::newRow("the only quote") << QStringList({"GBPUSD"}) << QStringList() << "GBPUSD" << QStringList({"GBPUSD"})
                                  << QStringList({"GBPUSD"}) << refused;
  // XAUUSD is no longer a market: GBPUSD is the last quote the list can keep.
  QTest::newRow("the last quote still a market")
      << QStringList({"GBPUSD", "XAUUSD"}) << QStringList() << "GBPUSD" << QStringList({"GBPUSD", "XAUUSD"})
      << QStringList({"GBPUSD"}) << refused;
  QTest::newRow("the last quote beside a hidden market")
      << QStringList({"GBPUSD", "USDJPY"}) << QStringList({"USDJPY"}) << "GBPUSD" << QStringList({"GBPUSD", "USDJPY"})
      << QStringList({"GBPUSD"}) << refused;
  QTest::newRow("every market shown, the others hidden")
      << QStringList() << QStringList({"EURUSD", "USDJPY"}) << "GBPUSD" << QStringList() << QStringList({"GBPUSD"})
      << refused;
  QTest::newRow("one of two") << QStringList({"EURUSD", "GBPUSD"}) << QStringList() << "GBPUSD"
                              << QStringList({"EURUSD"}) << QStringList({"EURUSD"}) << "";
  QTest::newRow("one of two beside a hidden market")
      << QStringList({"EURUSD", "GBPUSD", "USDJPY"}) << QStringList({"USDJPY"}) << "GBPUSD"
      << QStringList({"EURUSD", "USDJPY"}) << QStringList({"EURUSD"}) << "";
  QTest::newRow("every market shown") << QStringList() << QStringList() << "GBPUSD" << QStringList({"EURUSD", "USDJPY"})
                                      << QStringList({"EURUSD", "USDJPY"}) << "";
}

void ForexQuotesPageTest::removingNeverAddsQuotes() {
  QFETCH(QStringList, stored);
  QFETCH(QStringList, hidden);
  QFETCH(QString, removed);
  QFETCH(QStringList, watchlist);
  QFETCH(QStringList, shown);
  QFETCH(QString, message);
  QuotesHarness h;
  if (!hidden.isEmpty()) {
    for (Json& m : h.fx.marketsByAccount["a1"]) {
      if (hidden.contains(json::text(json::find(m, "symbol")))) m["status"] = "SUSPENDED";
    }
    test::await(h.fx.s().refreshMarkets());
    QCOMPARE(h.fx.s().allowedQuoteSymbols().size(), 3 - hidden.size());
  }
  h.fx.prefs->setStringList(ForexSession::kWatchlistKey, stored);
  QuotesWindow w(h);
  ForexQuotesPage& page = *w.page;
  w.tap(page.editButton());
  const int row = page.model()->indexOf(removed);
  QVERIFY(row >= 0);
  w.tapRow(row, page.removeButtonRect(row).center());
  h.frame();
  QCOMPARE(h.fx.s().watchlist(), watchlist);
  QCOMPARE(symbolsOf(*page.model()), shown);
  QCOMPARE(SnackBarHost::of(w.window.get())->currentMessage().value_or(QString()), message);
  if (!message.isEmpty()) {
    QVERIFY(!QImage(test::saveScreen(w.window.get(), QStringLiteral("forex_quotes_last_quote_kept"))).isNull());
  }
}

void ForexQuotesPageTest::addSymbolSheetFiltersAndAdds() {
  QuotesHarness h;
  h.fx.s().setWatchlist({"EURUSD"});
  QuotesWindow w(h);
  w.tap(w.page->addButton());
  auto* sheet = w.sheet<QuoteAddSymbolSheet>();
  QVERIFY(sheet);
  QCOMPARE(sheet->shownSymbols(), QStringList({"GBPUSD", "USDJPY"}));
  QCOMPARE(sheet->searchField()->placeholderText(), QStringLiteral("Find symbol to add"));
  QVERIFY(test::waitUntil([&] { return sheet->searchField()->hasFocus(); }));
  // Three quarters of the window.
  QCOMPARE(BottomSheet::containing(sheet)->findChild<QWidget*>()->height() > 0, true);
  QVERIFY(qAbs(sheet->height() + 22 - w.window->height() * 3 / 4) <= 2);

  test::type(sheet->searchField(), QStringLiteral("jp"));
  QCOMPARE(sheet->shownSymbols(), QStringList({"USDJPY"}));
  test::type(sheet->searchField(), QStringLiteral("zzz"));
  QVERIFY(sheet->shownSymbols().isEmpty());
  test::type(sheet->searchField(), QStringLiteral("usd"));
  QCOMPARE(sheet->shownSymbols(), QStringList({"GBPUSD", "USDJPY"}));

  w.tap(sheet->rowOf("USDJPY"));
  QVERIFY(test::waitUntil([&] { return !w.sheet<QuoteAddSymbolSheet>(); }));
  QVERIFY(test::waitUntil([&] { return h.fx.s().watchlist() == QStringList({"EURUSD", "USDJPY"}); }));
  h.frame();
  QCOMPARE(symbolsOf(*w.page->model()), QStringList({"EURUSD", "USDJPY"}));
}

void ForexQuotesPageTest::symbolActions() {
  QuotesHarness h;
  QuotesWindow w(h);
  QSignalSpy tabs(w.page, &ForexQuotesPage::tabRequested);

  // Chart: the symbol becomes the active one and the chart tab is asked for.
  w.tapRow(2);
  auto* actions = w.sheet<QuoteActionsSheet>();
  QVERIFY(actions);
  QCOMPARE(actions->title(), QStringLiteral("USDJPY"));  // its name only repeats the symbol
  QCOMPARE(actions->entries().size(), 3);
  w.tap(actions->entries()[1]);
  QVERIFY(test::waitUntil([&] { return tabs.size() == 1; }));
  QCOMPARE(tabs[0][0].toString(), QStringLiteral("chart"));
  QCOMPARE(h.fx.s().activeSymbol(), QStringLiteral("USDJPY"));
  QVERIFY(test::waitUntil([&] { return !w.sheet<QuoteActionsSheet>(); }));

  // A right click is a long press: the same sheet. Properties open over the page.
  const QPoint at = w.page->rowRect(1).center();
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w.page->list()->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(w.page->list()->viewport(), &menu);
  QVERIFY(test::waitUntil([&] { return w.sheet<QuoteActionsSheet>() != nullptr; }));
  w.tap(w.sheet<QuoteActionsSheet>()->entries()[2]);
  QVERIFY(test::waitUntil([&] { return w.sheet<QuotePropertiesSheet>() != nullptr; }));
  QCOMPARE(w.sheet<QuotePropertiesSheet>()->title(), QStringLiteral("GBPUSD"));
  const auto rows = w.sheet<QuotePropertiesSheet>()->findChildren<Mt5DottedSummaryRow*>();
  QCOMPARE(rows.size(), 7);
  QCOMPARE(rows[0]->label(), QStringLiteral("Category:"));
  BottomSheet::containing(w.sheet<QuotePropertiesSheet>())->dismiss();
  QVERIFY(test::waitUntil([&] { return !w.sheet<QuotePropertiesSheet>(); }));

  // New Order: the ticket on that symbol.
  w.tapRow(0);
  QVERIFY(test::waitUntil([&] { return w.sheet<QuoteActionsSheet>() != nullptr; }));
  w.tap(w.sheet<QuoteActionsSheet>()->entries()[0]);
  QVERIFY(test::waitUntil([&] { return w.sheet<Mt5OrderTicketSheet>() != nullptr; }));
  QCOMPARE(w.sheet<Mt5OrderTicketSheet>()->model()->symbol(), QStringLiteral("EURUSD"));
  QCOMPARE(h.fx.s().activeSymbol(), QStringLiteral("EURUSD"));
  BottomSheet::containing(w.sheet<Mt5OrderTicketSheet>())->dismiss();
  QVERIFY(test::waitUntil([&] { return !w.sheet<Mt5OrderTicketSheet>(); }));
}

// A double click on a row opens its actions sheet once: the second click lands on
// the sheet (its backdrop, or an entry where the sheet covers the row) and does nothing.
void ForexQuotesPageTest::doubleClickOpensOneSheet() {
  QuotesHarness h;
  QuotesWindow w(h);
  QSignalSpy tabs(w.page, &ForexQuotesPage::tabRequested);
  const int rows = int(w.page->model()->rows().size());
  QVERIFY(rows >= 3);
  for (int row = 0; row < rows; ++row) {
    test::doubleClickAt(w.page->list()->viewport(), w.page->rowRect(row).center(),
                        [&] { QVERIFY(test::waitUntil([&] { return w.sheet<QuoteActionsSheet>() != nullptr; })); });
    h.fx.settle();
    auto* actions = w.sheet<QuoteActionsSheet>();
    QVERIFY2(actions, qPrintable(QStringLiteral("row %1").arg(row)));
    QCOMPARE(actions->title().section(u':', 0, 0), w.page->model()->rows().at(row).symbol);
    QVERIFY(!w.sheet<Mt5OrderTicketSheet>() && !w.sheet<QuotePropertiesSheet>());
    BottomSheet::containing(actions)->dismiss();
    QVERIFY(test::waitUntil([&] { return !w.sheet<QuoteActionsSheet>(); }));
  }
  QCOMPARE(tabs.size(), 0);
}

void ForexQuotesPageTest::failedLoadShowsItsErrorAndRetries_data() {
  QTest::addColumn<QString>("theme");
  QTest::addColumn<int>("width");
  QTest::newRow("light narrow") << "light" << 360;
  QTest::newRow("light wide") << "light" << 900;
  QTest::newRow("dark narrow") << "dark" << 360;
  QTest::newRow("dark wide") << "dark" << 900;
}

void ForexQuotesPageTest::failedLoadShowsItsErrorAndRetries() {
  QFETCH(QString, theme);
  QFETCH(int, width);
  AppThemeHost::instance().apply(theme == "dark" ? AppThemes::darkTheme() : AppThemes::lightTheme());
  QuotesHarness h(true);
  QuotesWindow w(h, QSize(width, 560));
  h.frame();

  // The error and its retry button instead of "Loading symbols…".
  ErrorWidget* error = w.page->loadErrorView();
  QVERIFY(error->isVisible());
  QVERIFY(w.page->emptyText().isEmpty());
  QVERIFY(!w.page->list()->isVisible());
  const QString text = error->messageLabel()->text();
  QVERIFY2(text.startsWith(u"Could not load symbols: ") && text.size() > 24, qPrintable(text));
  QCOMPARE(error->messageLabel()->textFormat(), Qt::PlainText);
  QVERIFY(
      !QImage(test::saveScreen(w.window.get(), QStringLiteral("forex_quotes_load_error_%1_%2").arg(theme).arg(width)))
           .isNull());

  // The backend is well again: the button loads the symbols.
  h.refuseMarkets = false;
  w.tap(error->retryButton());
  QVERIFY(test::waitUntil([&] { return h.fx.s().markets().size() == 3; }));
  h.frame();
  QVERIFY(test::waitUntil([&] { return w.page->list()->isVisible(); }));
  QVERIFY(!error->isVisible());
  QCOMPARE(w.page->list()->model()->rowCount(), 3);
  AppThemeHost::instance().apply(AppThemes::lightTheme());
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
  QuotesWindow w(h, QSize(480, 420));
  h.tick("EURUSD", 1.08420, 1.08431);
  h.tick("USDJPY", 151.201, 151.219);
  h.frame();

  QVERIFY(w.page->list()->isVisible());
  QVERIFY(w.page->emptyText().isEmpty());
  QCOMPARE(w.page->list()->model()->rowCount(), 3);
  QCOMPARE(w.page->list()->model()->index(0, 0).data().toString(), QStringLiteral("EURUSD"));
  const ForexQuotesModel& model = *w.page->model();
  QCOMPARE(rowOf(model, "EURUSD")->bidTone, QuoteTone::up);
  QCOMPARE(rowOf(model, "USDJPY")->bidTone, QuoteTone::down);
  QCOMPARE(rowOf(model, "GBPUSD")->bidTone, QuoteTone::up);  // never moved
  QVERIFY(!QImage(test::saveScreen(w.window.get(), "forex_quotes_page_" + theme)).isNull());
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}
