/*
 * Checks how market records and socket frames are read and written, down to exact JSON text. Most
 * cases are tables: a row gives a piece of JSON and a short text for the expected result, and the
 * test builds the same text from what was read. Incoming frames go through two readers, a fast one
 * and a lenient one, which have to agree on whether there is a message and of which kind. Outgoing
 * frames are compared as whole strings, key order included.
 */
#include "features/exchange/exchange_records_test.h"

#include <QTest>

#include "features/exchange/data/models/market_model.h"
#include "features/exchange/data/services/market_frame_reader.h"
#include "features/exchange/data/services/market_socket_message.h"

using namespace qv;
using namespace qv::exchange;

namespace {

// A market that reads in full, used as the base for the patches. The price and cost limits lack a
// max, and leverage holds content with no field of its own, so both gaps and extra data are
// covered.
Json marketJson() {
  return Json::parse(R"({"id":"btc-usdt","currency":"BTC","pair":"USDT","isTrending":true,"isHot":false,
    "status":true,"isEco":false,"icon":"btc.png","metadata":{"taker":0.001,"maker":0.002,
    "precision":{"price":2,"amount":8},"limits":{"amount":{"min":0.1,"max":5},"price":{"min":1},
    "cost":{"min":10},"leverage":{"1":"x"}}}})");
}

// Stands in for what a frame leaves out: the symbol for a ticker without one, and the time in
// milliseconds for a trade without a timestamp.
const MarketSocketContext kContext{QStringLiteral("EUR/USD"), 1'700'000'000'000LL};

// Both readers, which must agree; the answer is the fast path's.
std::optional<MarketSocketMessage> decode(const QByteArray& frame) {
  // The view points into frame and copies nothing, so frame must outlive both reader calls.
  const std::string_view utf8(frame.constData(), size_t(frame.size()));
  auto fast = decodeMarketSocketUtf8(utf8, kContext);
  auto lenient = decodeMarketSocketLenient(utf8, kContext);
  // Agreement covers whether there is a message and which kind it is. The fields that the tests
  // then check are those of the fast reader.
  if (fast.has_value() != lenient.has_value() || (fast && fast->index() != lenient->index())) {
    qWarning() << "the readers differ on" << frame;
    // A difference comes back as no message; the warning tells it apart from a frame that both
    // readers refused.
    return std::nullopt;
  }
  return fast;
}

// Writes one side of a book as price x amount, best level first as stored, such as "100x2 99x1".
// An empty side gives an empty text.
QString levels(const QList<OrderBookEntry>& side) {
  QStringList out;
  for (const auto& e : side) out << QString::number(e.price) + u'x' + QString::number(e.amount);
  return out.join(u' ');
}

}  // namespace

void ExchangeRecordsTest::marketModelReadsStrictly_data() {
  QTest::addColumn<QByteArray>("patch");  // merged into a valid market
  QTest::addColumn<QString>("outcome");
  QTest::newRow("whole") << QByteArray("{}") << "BTC/USDT 2/8 amount 0.1-5 price 1- cost 10- taker 0.001";
  // The price precision 2.9 is cut to 2, not rounded to 3. A patch replaces the whole metadata, so
  // the base market's taker is gone as well.
  QTest::newRow("precision truncated") << QByteArray(
                                              R"({"metadata":{"precision":{"price":2.9,"amount":8},"limits":{}}})")
                                       << "BTC/USDT 2/8 amount - price - cost - taker none";
  // A range without a min is dropped entirely: the price max of 5 does not show up as "-5". A min
  // without a max, as in cost, is kept.
  QTest::newRow("limits that do not read")
      << QByteArray(
             R"({"metadata":{"precision":{"price":1,"amount":1},"limits":{"amount":{},"price":{"max":5},"cost":{"min":10}}}})")
      << "BTC/USDT 1/1 amount - price - cost 10- taker none";
  // Limits of the wrong kind are dropped quietly, even a min given as text, while the same mistake
  // in precision fails the market.
  QTest::newRow("limits of other kinds")
      << QByteArray(
             R"({"metadata":{"precision":{"price":1,"amount":1},"limits":{"amount":[1],"price":"x","cost":{"min":"1"}}}})")
      << "BTC/USDT 1/1 amount - price - cost - taker none";
  // The null makes the test remove the key, so this row covers a market without metadata, which is
  // allowed.
  QTest::newRow("no metadata") << QByteArray(R"({"metadata":null})") << "BTC/USDT none";
  // Removing a required flag fails the market; there is no default of false.
  QTest::newRow("isHot missing") << QByteArray(R"({"isHot":null})") << "fails";
  QTest::newRow("pair as number") << QByteArray(R"({"pair":5})") << "fails";
  QTest::newRow("metadata not an object") << QByteArray(R"({"metadata":[]})") << "fails";
  // Metadata may be missing, but once it is there it must hold a precision.
  QTest::newRow("precision missing") << QByteArray(R"({"metadata":{"limits":{}}})") << "fails";
  QTest::newRow("precision as text") << QByteArray(R"({"metadata":{"precision":{"price":"2","amount":8},"limits":{}}})")
                                     << "fails";
  QTest::newRow("taker as text")
      << QByteArray(R"({"metadata":{"taker":"0.1","precision":{"price":1,"amount":1},"limits":{}}})") << "fails";
}

void ExchangeRecordsTest::marketModelReadsStrictly() {
  QFETCH(QByteArray, patch);
  QFETCH(QString, outcome);
  Json item = marketJson();
  const Json changes = Json::parse(patch.toStdString());
  // The patch works on top-level keys: a value replaces the old one whole, nested objects are not
  // merged, and null deletes the key.
  for (const auto& [key, value] : changes.items()) {
    if (value.is_null()) {
      item.erase(key);
    } else {
      item[key] = value;
    }
  }
  QString got;
  try {
    const MarketEntity m = MarketModel::fromJson(item).toEntity();
    got = m.symbol;
    // Without a precision the text ends here. The branch below also reads m.limits, relying on the
    // two being set together.
    if (!m.precision) {
      got += " none";
    } else {
      // Leaves a missing end blank: 0.1 and 5 give "0.1-5", a lone min of 1 gives "1-", and no
      // ends give "-".
      const auto range = [](std::optional<double> lo, std::optional<double> hi) {
        return (lo ? QString::number(*lo) : QString()) + u'-' + (hi ? QString::number(*hi) : QString());
      };
      got += QStringLiteral(" %1/%2 amount %3 price %4 cost %5 taker %6")
                 .arg(m.precision->price)
                 .arg(m.precision->amount)
                 .arg(range(m.limits->minAmount, m.limits->maxAmount), range(m.limits->minPrice, m.limits->maxPrice),
                      range(m.limits->minCost, m.limits->maxCost), m.taker ? QString::number(*m.taker) : "none");
    }
  } catch (const json::TypeError&) {
    // Only a type error counts as "fails"; another kind of exception is not taken for the expected
    // refusal.
    got = "fails";
  }
  QCOMPARE(got, outcome);
}

void ExchangeRecordsTest::marketModelWritesAndNamesItsFields() {
  const MarketModel model = MarketModel::fromJson(marketJson());
  // The written form differs from the input on purpose: icon moves behind metadata, limits become
  // doubles (5 turns into 5.0), a missing max is written as null, and leverage is kept as it came.
  QCOMPARE(QString::fromStdString(model.toJson().dump()),
           QStringLiteral(R"({"id":"btc-usdt","currency":"BTC","pair":"USDT","isTrending":true,"isHot":false,)"
                          R"("status":true,"isEco":false,"metadata":{"taker":0.001,"maker":0.002,)"
                          R"("precision":{"price":2,"amount":8},"limits":{"amount":{"min":0.1,"max":5.0},)"
                          R"("price":{"min":1.0,"max":null},"cost":{"min":10.0,"max":null},"leverage":{"1":"x"}}},)"
                          R"("icon":"btc.png"})"));
  // Reading the output back must give an equal model, so the nulls written for missing limits have
  // to read as missing again.
  QCOMPARE(MarketModel::fromJson(model.toJson()), model);
  QVERIFY(model.toString().startsWith("MarketModel(id: btc-usdt, currency: BTC, pair: USDT, isTrending: true"));
  QVERIFY(model.toString().contains("precision: MarketPrecisionModel(price: 2, amount: 8)"));
  QVERIFY(model.toString().endsWith("icon: btc.png)"));
  const MarketEntity entity = model.toEntity();
  QCOMPARE(entity.id, "btc-usdt");
  QCOMPARE(entity.icon, "btc.png");
  QCOMPARE(entity.maker, 0.002);
}

void ExchangeRecordsTest::marketDataGettersAndSeriesCap() {
  MarketDataEntity flat{MarketEntity{}, TickerEntity{}};
  // A change of 0 counts as positive, so a flat market is shown on the rising side.
  QVERIFY(flat.isPositive());
  QVERIFY(!flat.isNegative());
  MarketDataEntity falling = flat;
  falling.ticker->change = -0.025;
  QVERIFY(falling.isNegative() && !falling.isPositive());
  // The ticker holds a fraction and the getter gives percent: -0.025 x 100 = -2.5.
  QCOMPARE(falling.changePercent(), -2.5);
  const MarketDataEntity bare{MarketEntity{}, std::nullopt};
  // Without a ticker both getters are false, so one is not simply the opposite of the other.
  QVERIFY(!bare.isPositive() && !bare.isNegative());
  QCOMPARE(bare.changePercent(), 0.0);

  const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(0);
  MarketChartEntity chart{QStringLiteral("BTC/USDT")};
  // Fills the series with 50 points priced 0 to 49. addDataPoint() returns a new series, hence the
  // assignment.
  for (int i = 0; i < 50; ++i) chart = chart.addDataPoint({t0.addSecs(i), double(i), 1});
  const MarketChartEntity full = chart;
  const MarketChartEntity next = chart.addDataPoint({t0.addSecs(50), 50, 1});
  // The 51st point pushes out the oldest: the size stays 50, and the prices now run from 1 to 50.
  QCOMPARE(next.dataPoints.size(), 50);
  QCOMPARE(next.dataPoints.front().price, 1.0);
  QCOMPARE(next.dataPoints.back().price, 50.0);
  QCOMPARE(chart, full);  // the receiver is unchanged
  MarketChartEntity short31{QStringLiteral("X"), QList<ChartDataEntity>(31)};
  // Below the cap nothing is dropped, so 31 points become 32.
  QCOMPARE(short31.addDataPoint({}).dataPoints.size(), 32);
}

void ExchangeRecordsTest::symbolsAreFormattedForTheSocket_data() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<QString>("sent");
  // A symbol that already has a slash is left alone.
  QTest::newRow("with slash") << "EUR/USD"
                              << "EUR/USD";
  QTest::newRow("USDT before USD") << "BTCUSDT"
                                   << "BTC/USDT";
  QTest::newRow("USD") << "EURUSD"
                       << "EUR/USD";
  QTest::newRow("BTC") << "ETHBTC"
                       << "ETH/BTC";
  // Three letters without a known quote are too short to split and are sent unchanged.
  QTest::newRow("short") << "SOL"
                         << "SOL";
  // With no known quote at the end, the last four characters become the quote, even where that
  // cuts through a currency: XAUEUR gives XA/UEUR.
  QTest::newRow("last four") << "XAUEUR"
                             << "XA/UEUR";
  // A quote currency by itself is split as well, which leaves nothing before the slash.
  QTest::newRow("quote alone") << "USDT"
                               << "/USDT";
}

void ExchangeRecordsTest::symbolsAreFormattedForTheSocket() {
  QFETCH(QString, symbol);
  QFETCH(QString, sent);
  QCOMPARE(formatSymbolForWs(symbol), sent);
}

void ExchangeRecordsTest::tickerFrames_data() {
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<QString>("ticker");  // symbol last close open change, or "none"
  QTest::addColumn<QString>("market");  // currency/pair of the chart ticker, or "none"
  QTest::newRow("close stands for last") << QByteArray(R"({"symbol":"BTC/USDT","close":101.5})")
                                         << "BTC/USDT 101.5 101.5 none 0"
                                         << "BTC/USDT";
  // A frame without a price still gives a ticker, priced 0, but no market for the chart.
  QTest::newRow("neither last nor close") << QByteArray(R"({"symbol":"BTC/USDT"})") << "BTC/USDT 0 0 none 0"
                                          << "none";
  // When both are sent, last wins over close for the price and close keeps its own value. The
  // percentage 2.5 becomes the fraction 0.025.
  QTest::newRow("percentage as a fraction")
      << QByteArray(R"({"symbol":"ETH/BTC","last":2,"close":3,"open":1,"percentage":2.5})") << "ETH/BTC 2 3 1 0.025"
      << "ETH/BTC";
  // The ticker keeps the bare symbol, while the chart's market gets USDT as its pair.
  QTest::newRow("no slash") << QByteArray(R"({"symbol":"BTC","last":5})") << "BTC 5 5 none 0"
                            << "BTC/USDT";
  // Without a symbol the one from kContext is used, and a null price is treated like a missing
  // one.
  QTest::newRow("current symbol") << QByteArray(R"({"last":1.25,"high":null})") << "EUR/USD 1.25 1.25 none 0"
                                  << "EUR/USD";
  // One field of the wrong type discards the whole frame; the reader does not fall back to a price
  // of 0.
  QTest::newRow("last as text") << QByteArray(R"({"symbol":"BTC/USDT","last":"101.5"})") << "none"
                                << "none";
  QTest::newRow("symbol as number") << QByteArray(R"({"symbol":7,"last":1})") << "none"
                                    << "none";
  QTest::newRow("volume as flag") << QByteArray(R"({"last":1,"baseVolume":true})") << "none"
                                  << "none";
  QTest::newRow("data not an object") << QByteArray(R"([1,2])") << "none"
                                      << "none";
  // Negative zero is still a zero price, so the chart gets no market.
  QTest::newRow("negative zero") << QByteArray(R"({"last":-0,"close":-0.0})") << "EUR/USD 0 0 none 0"
                                 << "none";
}

void ExchangeRecordsTest::tickerFrames() {
  QFETCH(QByteArray, data);
  QFETCH(QString, ticker);
  QFETCH(QString, market);
  // The row's data is pasted in as raw JSON, so a row may also hold a list or another odd value.
  const auto message = decode(R"({"stream":"ticker","data":)" + data + "}");
  const auto* read = message ? std::get_if<MarketSocketTicker>(&*message) : nullptr;
  // Covers both no message at all and a message of another kind; either is right only for rows
  // that expect "none".
  if (!read) {
    QCOMPARE(QStringLiteral("none"), ticker);
    return;
  }
  const TickerEntity& t = read->ticker;
  QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
               .arg(t.symbol)
               .arg(t.last)
               .arg(t.close ? QString::number(*t.close) : "none", t.open ? QString::number(*t.open) : "none")
               .arg(t.change),
           ticker);
  QCOMPARE(t.bid, 0.0);  // absent prices read as 0
  QCOMPARE(read->chartTicker ? read->chartTicker->market.currency + u'/' + read->chartTicker->market.pair : "none",
           market);
  if (read->chartTicker) {
    // A socket frame carries no market record, so one is made up: the symbol is its id, the taker
    // fee is 0 and the status is on.
    QCOMPARE(read->chartTicker->market.id, t.symbol);
    QCOMPARE(read->chartTicker->market.taker, 0.0);
    QVERIFY(read->chartTicker->market.status);
    QCOMPARE(read->chartTicker->ticker, t);
  }
}

void ExchangeRecordsTest::orderBookFrames_data() {
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<QString>("book");  // bids | asks | spread mid, or "none"
  // Bids are sorted from high to low and asks from low to high, so the best prices lead. Spread is
  // 101 - 100 = 1 and the middle (100 + 101) / 2 = 100.5.
  QTest::newRow("sorted") << QByteArray(R"({"bids":[[99,1],[100,2]],"asks":[[102,1],[101,3]]})")
                          << "100x2 99x1 | 101x3 102x1 | 1 100.5";
  // With one side empty there is neither a spread nor a middle price, and both read as 0.
  QTest::newRow("no asks") << QByteArray(R"({"bids":[[99,1]]})") << "99x1 |  | 0 0";
  QTest::newRow("empty") << QByteArray(R"({})") << " |  | 0 0";
  // A level needs price and amount: [99] and "x" are skipped, and the third value of [98,1,7] is
  // ignored. A null side reads as empty.
  QTest::newRow("short and odd levels skipped")
      << QByteArray(R"({"bids":[[99],"x",[98,1,7]],"asks":null})") << "98x1 |  | 0 0";
  // Unlike a short level, a level with text for a number discards the whole book.
  QTest::newRow("level as text") << QByteArray(R"({"bids":[[99,"1"]]})") << "none";
  QTest::newRow("side not a list") << QByteArray(R"({"bids":{}})") << "none";
  // The sort must be stable: the two levels at 5 stay in the order received, amount 1 before
  // amount 2.
  QTest::newRow("equal prices keep their order")
      << QByteArray(R"({"asks":[[5,1],[4,9],[5,2]]})") << " | 4x9 5x1 5x2 | 0 0";
  QByteArray deep = R"({"bids":[)";
  // Builds 15 bids priced 100 down to 86, of which the ten highest, 100 to 91, are kept.
  for (int i = 0; i < 15; ++i) deep += QByteArray(i ? "," : "") + "[" + QByteArray::number(100 - i) + ",1]";
  deep += "]}";
  QTest::newRow("ten kept") << deep << "100x1 99x1 98x1 97x1 96x1 95x1 94x1 93x1 92x1 91x1 |  | 0 0";
}

void ExchangeRecordsTest::orderBookFrames() {
  QFETCH(QByteArray, data);
  QFETCH(QString, book);
  const auto message = decode(R"({"stream":"orderbook:BTC/USDT","data":)" + data + "}");
  const auto* read = message ? std::get_if<MarketSocketOrderBook>(&*message) : nullptr;
  if (!read) {
    QCOMPARE(QStringLiteral("none"), book);
    return;
  }
  const OrderBookData& b = read->book;
  QCOMPARE(levels(b.bids) + " | " + levels(b.asks) + QStringLiteral(" | %1 %2").arg(b.spread).arg(b.midPrice), book);
  // The total is the level's own amount, not a running sum: in the "sorted" row, 99x1 has total 1,
  // not 3.
  for (const auto& e : b.bids) QCOMPARE(e.total, e.amount);
}

void ExchangeRecordsTest::candleFrames() {
  const auto candles = [](const QByteArray& data) {
    QStringList out;
    const auto message = decode(R"({"stream":"ohlcv:BTC/USDT:1h","data":)" + data + "}");
    if (!message) return QStringLiteral("none");
    for (const Json& map : std::get<MarketSocketCandles>(*message).maps) out << QString::fromStdString(map.dump());
    return out.join(u'\n');
  };
  // The timestamp is cut to whole milliseconds, and the seventh value, 99, is ignored. Prices and
  // volume come out as doubles.
  QCOMPARE(
      candles("[1700000000000.9,1,2,0.5,1.5,10,99]"),
      R"({"timestamp":1700000000000,"open":1.0,"high":2.0,"low":0.5,"close":1.5,"volume":10.0,"stream":"ohlcv:BTC/USDT:1h"})");
  // A batch: its last candle first, then the batch as received.
  QCOMPARE(candles("[[1,1,1,1,1,1],[2,2,2,2,2,2]]"),
           R"({"timestamp":2,"open":2.0,"high":2.0,"low":2.0,"close":2.0,"volume":2.0,"stream":"ohlcv:BTC/USDT:1h"})"
           "\n"
           R"({"candles":[[1,1,1,1,1,1],[2,2,2,2,2,2]],"stream":"ohlcv:BTC/USDT:1h"})");
  // The last candle has five values and can't stand alone, so only the batch is passed on,
  // unchanged.
  QCOMPARE(candles("[[1,1,1,1,1,1],[2,2,2,2,2]]"),
           R"({"candles":[[1,1,1,1,1,1],[2,2,2,2,2]],"stream":"ohlcv:BTC/USDT:1h"})");
  // Text in the last candle has the same effect, and the batch keeps the "2" as it came.
  QCOMPARE(candles("[[1,1,1,1,1,1],[2,\"2\",2,2,2,2]]"),
           R"({"candles":[[1,1,1,1,1,1],[2,"2",2,2,2,2]],"stream":"ohlcv:BTC/USDT:1h"})");
  // A single candle needs six numbers, and there is no batch to pass on in its place.
  QCOMPARE(candles("[1,2,3,4,5]"), "none");
  QCOMPARE(candles("[1,2,3,4,5,\"6\"]"), "none");
  QCOMPARE(candles("[]"), "none");
  QCOMPARE(candles("{}"), "none");
}

void ExchangeRecordsTest::tradeFrames() {
  // Eight entries, each odd in its own way; the unreadable ones are skipped without losing the
  // others.
  const auto message = decode(R"({"stream":"trades","data":[
      {"price":10,"amount":2,"timestamp":1700000001000.7,"side":"buy"},
      {"price":"11","amount":1},
      {"price":12,"type":"buy"},
      {"price":13,"isBuy":true,"side":"sell"},
      {"price":14,"isBuy":"true"},
      {"price":15,"timestamp":1e300},
      {"price":16,"timestamp":"1700000001000"},
      "not a trade"]})");
  QVERIFY(message);
  const auto& trades = std::get<MarketSocketTrades>(*message).trades;
  QStringList got;
  for (const auto& t : trades) {
    got << QStringLiteral("%1 %2 %3 %4").arg(t.price).arg(t.amount).arg(t.time.toMSecsSinceEpoch()).arg(t.isBuy);
  }
  // Kept are 10, 12, 13 and 14. Trade 12 gets amount 0, the time from kContext and its side from
  // "type"; in 13 isBuy wins over side; in 14 the text "true" is no flag, so it is not a buy. The
  // price given as text, the timestamps 1e300 and text, and the plain string are dropped.
  QCOMPARE(got, QStringList(
                    {"10 2 1700000001000 1", "12 0 1700000000000 1", "13 0 1700000000000 1", "14 0 1700000000000 0"}));
  QCOMPARE(trades.front().time.timeSpec(), Qt::LocalTime);
  // When no trade survives there is no message at all, rather than one with an empty list; the
  // same holds for an empty batch.
  QVERIFY(!decode(R"({"stream":"trades","data":[{"price":"1"}]})"));
  QVERIFY(!decode(R"({"stream":"trades","data":[]})"));
}

void ExchangeRecordsTest::oddFramesGiveNothing_data() {
  QTest::addColumn<QByteArray>("frame");
  QTest::newRow("not JSON") << QByteArray("{\"stream\":");
  QTest::newRow("a list") << QByteArray("[1]");
  QTest::newRow("no data") << QByteArray(R"({"stream":"ticker"})");
  QTest::newRow("null data") << QByteArray(R"({"stream":"ticker","data":null})");
  QTest::newRow("stream as number") << QByteArray(R"({"stream":1,"data":{}})");
  // Stream names must match exactly: "tickers" is not read as "ticker".
  QTest::newRow("unknown stream") << QByteArray(R"({"stream":"tickers","data":{"last":1}})");
  // Trades take no suffix, unlike the order book and candle streams, whose names go on after a
  // colon.
  QTest::newRow("trades with suffix") << QByteArray(R"({"stream":"trades:BTC","data":[{"price":1}]})");
  // The byte 0xff can't occur in UTF-8. The frame is otherwise well formed, so the encoding alone
  // must make both readers refuse it.
  QTest::newRow("invalid UTF-8") << QByteArray("{\"stream\":\"ticker\",\"data\":{\"symbol\":\"\xff\",\"last\":1}}");
  // In a raw string the escape reaches the reader as written: half of a surrogate pair, which
  // stands for no character.
  QTest::newRow("lone surrogate") << QByteArray(R"({"stream":"ticker","data":{"symbol":"\ud800","last":1}})");
  // The ticker itself is complete, but 300 nested lists in an extra field are past the depth the
  // readers accept.
  QTest::newRow("too deep") << QByteArray(R"({"stream":"ticker","data":{"x":)") + QByteArray(300, '[') +
                                   QByteArray(300, ']') + "}}";
}

void ExchangeRecordsTest::oddFramesGiveNothing() {
  QFETCH(QByteArray, frame);
  const std::string_view utf8(frame.constData(), size_t(frame.size()));
  // The readers are called directly, since decode() also gives nothing when they differ, and here
  // both must refuse.
  QVERIFY(!decodeMarketSocketUtf8(utf8, kContext));
  QVERIFY(!decodeMarketSocketLenient(utf8, kContext));
}

void ExchangeRecordsTest::outboundFramesAreCompactAndOrdered() {
  // Compared as text, so spacing and key order count: action first, then a payload that starts
  // with the type and ends with the symbol.
  QCOMPARE(marketSubscribeTickerFrame("EUR/USD"),
           R"({"action":"SUBSCRIBE","payload":{"type":"ticker","symbol":"EUR/USD"}})");
  QCOMPARE(marketSubscribeCandlesFrame("EUR/USD", "1h"),
           R"({"action":"SUBSCRIBE","payload":{"type":"ohlcv","interval":"1h","symbol":"EUR/USD"}})");
  QCOMPARE(marketSubscribeOrderBookFrame("EUR/USD"),
           R"({"action":"SUBSCRIBE","payload":{"type":"orderbook","limit":15,"symbol":"EUR/USD"}})");
  QCOMPARE(marketSubscribeTradesFrame("EUR/USD"),
           R"({"action":"SUBSCRIBE","payload":{"type":"trades","symbol":"EUR/USD"}})");
  QCOMPARE(marketPingFrame(), R"({"action":"PING"})");
  // A symbol with quotes stays inside its JSON text.
  QCOMPARE(marketSubscribeTickerFrame("A\"B"), R"({"action":"SUBSCRIBE","payload":{"type":"ticker","symbol":"A\"B"}})");
}
