/*
 * Checks how futures market answers are read, fetched and turned into failures, and that the
 * order, position and chart calls report themselves as not available. The table tests feed JSON
 * straight through the model conversion and compare one line of text per market, so they need no
 * server. The remaining tests build a start-up rig, resolve use cases or a data source from its
 * registry, and look at both the result and the requests that the loopback server recorded. App
 * configuration is shared state, so it is reset around the tests and again before each rig built
 * in a loop.
 */
#include "features/exchange/exchange_futures_test.h"

#include <QTest>

#include "core/errors/repo_call.h"
#include "features/exchange/data/datasources/futures_remote_data_sources.h"
#include "features/exchange/data/models/futures_market_model.h"
#include "features/exchange/domain/usecases/futures_usecases.h"
#include "features/exchange/exchange_start_up_rig.h"
#include "support/failure_text.h"

using namespace qv;
using namespace qv::exchange;
using backend::Reply;

namespace {

const QString kFuturesPath = FuturesMarketRemoteDataSourceImpl::kPath;

// One market as a short text: id, symbol, price, hot, status, funding rate (or "-").
QString describe(const FuturesMarketEntity& m) {
  // A dash means the market has no metadata at all. Metadata that lacks a funding rate still
  // prints a number, which keeps the two cases apart in the tables.
  const QString rate = m.metadata ? QString::number(m.metadata->fundingRate) : QStringLiteral("-");
  // The id and symbol go in through one call, so a percent sign followed by a digit inside the id
  // is not taken as a place for the symbol. The flags print as 1 or 0.
  return QStringLiteral("%1 %2 %3 hot=%4 status=%5 rate=%6")
      .arg(m.id, m.symbol)
      .arg(m.price)
      .arg(m.isHot)
      .arg(m.status)
      .arg(rate);
}

// The rows read and converted as the repository does; "fails: ..." when any refuses.
QString readRows(const Json& body) {
  try {
    QStringList out;
    // Reading the body and converting a model both sit inside the try, so a type error from either
    // step discards the rows already collected.
    for (const FuturesMarketModel& model : futuresMarketModelsFromAnswer(body)) out << describe(model.toEntity());
    return out.join(QStringLiteral(" | "));
  } catch (const json::TypeError&) {
    // The text is the bare word, with no reason after it, because marketRows compares against
    // exactly this word. Exceptions of other types are not caught here and would fail the test.
    return QStringLiteral("fails");
  }
}

}  // namespace

void ExchangeFuturesTest::init() {
  AppConfig::resetForTesting();
}

void ExchangeFuturesTest::cleanup() {
  AppConfig::resetForTesting();
}

void ExchangeFuturesTest::marketRows_data() {
  QTest::addColumn<QByteArray>("row");
  QTest::addColumn<QString>("read");
  QTest::newRow("symbol built, upper-cased")
      << QByteArray(R"({"id":"f1","currency":"btc","pair":"usdt"})") << "f1 BTC/USDT 0 hot=0 status=1 rate=-";
  QTest::newRow("neither currency nor pair") << QByteArray(R"({"id":"f2"})") << "f2 / 0 hot=0 status=1 rate=-";
  // A symbol in the row wins over the currency and keeps its lower case; upper-casing applies to a
  // symbol built from currency and pair.
  QTest::newRow("symbol as sent") << QByteArray(R"({"id":"f3","symbol":"eth/usdt","currency":"btc"})")
                                  << "f3 eth/usdt 0 hot=0 status=1 rate=-";
  QTest::newRow("numeric id") << QByteArray(R"({"id":42,"price":2,"isHot":true,"status":false})")
                              << "42 / 2 hot=1 status=0 rate=-";
  // The expected text starts with a space because the null id becomes an empty string. Status
  // defaults to true while isHot defaults to false.
  QTest::newRow("null keys take defaults")
      << QByteArray(R"({"id":null,"price":null,"status":null,"metadata":null})") << " / 0 hot=0 status=1 rate=-";
  QTest::newRow("numeric currency") << QByteArray(R"({"id":"f4","currency":7,"pair":"usdt"})")
                                    << "f4 7/USDT 0 hot=0 status=1 rate=-";
  // With metadata present, the missing rate falls back to 0.0001 instead of the dash.
  QTest::newRow("metadata without funding rate")
      << QByteArray(R"({"id":"f5","metadata":{"taker":0.1,"precision":{"price":2}}})")
      << "f5 / 0 hot=0 status=1 rate=0.0001";
  QTest::newRow("metadata with funding rate")
      << QByteArray(R"({"id":"f6","metadata":{"fundingRate":0.0003}})") << "f6 / 0 hot=0 status=1 rate=0.0003";
  QTest::newRow("price as text fails") << QByteArray(R"({"id":"f7","price":"1.5"})") << "fails";
  // Numbers are not accepted as booleans, although a numeric id or currency is accepted as text.
  QTest::newRow("isHot 1 fails") << QByteArray(R"({"id":"f8","isHot":1})") << "fails";
  QTest::newRow("status as text fails") << QByteArray(R"({"id":"f9","status":"true"})") << "fails";
  QTest::newRow("symbol as number fails") << QByteArray(R"({"symbol":5})") << "fails";
  QTest::newRow("metadata as list fails") << QByteArray(R"({"metadata":[]})") << "fails";
  QTest::newRow("limits as number fails") << QByteArray(R"({"metadata":{"limits":3}})") << "fails";
  QTest::newRow("funding rate as text fails") << QByteArray(R"({"metadata":{"fundingRate":"0.1"}})") << "fails";
  QTest::newRow("row not an object fails") << QByteArray(R"("BTC/USDT")") << "fails";
}

void ExchangeFuturesTest::marketRows() {
  QFETCH(QByteArray, row);
  QFETCH(QString, read);
  // One bad row fails the whole list, a good one beside it included.
  const Json good = Json::parse(R"({"id":"ok","symbol":"OK/USDT"})");
  // The good row comes first, so it has a valid place in the list before the tested row is read.
  // For the f2 row the expected text is "ok OK/USDT 0 hot=0 status=1 rate=- | f2 / 0 hot=0
  // status=1 rate=-"; for a refused row it stays "fails".
  const QString withGood = read == "fails" ? read : "ok OK/USDT 0 hot=0 status=1 rate=- | " + read;
  QCOMPARE(readRows(Json::array({good, json::parse(row)})), withGood);
}

void ExchangeFuturesTest::answerShapes_data() {
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QString>("read");
  QTest::newRow("bare list") << QByteArray(R"([{"id":"a"}])") << "a / 0 hot=0 status=1 rate=-";
  QTest::newRow("list under data") << QByteArray(R"({"data":[{"id":"b"}]})") << "b / 0 hot=0 status=1 rate=-";
  // An empty expected text means an empty list was read without error, which differs from "fails".
  QTest::newRow("data null") << QByteArray(R"({"data":null})") << "";
  QTest::newRow("no data") << QByteArray(R"({"items":[{"id":"c"}]})") << "";
  // A single object under data is refused, not treated as a list of one.
  QTest::newRow("data an object") << QByteArray(R"({"data":{"id":"d"}})") << "fails";
  QTest::newRow("body text") << QByteArray(R"("markets")") << "fails";
}

void ExchangeFuturesTest::answerShapes() {
  QFETCH(QByteArray, body);
  QFETCH(QString, read);
  QCOMPARE(readRows(json::parse(body)), read);
}

void ExchangeFuturesTest::marketsComeFromTheBackendThroughTheRegistry() {
  test::StartUpRig rig;
  // The reply must be registered before the use case runs. The first market sends a numeric id and
  // no isHot or status, so it covers conversion and defaults over the whole path.
  rig.server.on("GET", kFuturesPath,
                Reply::json(Json::parse(R"({"data":[{"id":1,"currency":"btc","pair":"usdt","price":65000.5,
                  "change":120,"changePercent":0.2,"baseVolume":10,"isTrending":true,
                  "metadata":{"taker":0.0005,"maker":0.0002,"limits":{"leverage":{"max":100}}}},
                  {"id":"2","symbol":"ETH/USDT","price":3000}]})")));
  const auto markets = test::await(rig.registry.get<GetFuturesMarketsUseCase>()->call(NoParams()));
  // This check has to precede the uses of the arrow operator below, since a failed result holds no
  // list.
  QVERIFY2(markets.has_value(), qPrintable(test::failureText(markets)));
  QCOMPARE(markets->size(), 2);
  // The values are positional, so they must follow the entity's field order. The last three are
  // trending, hot and status; the funding rate was not sent and takes the default.
  const FuturesMarketEntity first{"1",
                                  "BTC/USDT",
                                  65000.5,
                                  120,
                                  0.2,
                                  10,
                                  FuturesMarketMetadataEntity{std::nullopt, Json::parse(R"({"leverage":{"max":100}})"),
                                                              0.0005, 0.0002, kDefaultFundingRate},
                                  true,
                                  false,
                                  true};
  QCOMPARE(markets->at(0), first);
  QCOMPARE(markets->at(1).symbol, "ETH/USDT");
  QVERIFY(!markets->at(1).metadata);
  const QList<backend::RecordedRequest> requests = rig.server.requestsTo(kFuturesPath);
  QCOMPARE(requests.size(), 1);
  QVERIFY(requests.front().query.isEmpty());
}

void ExchangeFuturesTest::marketFailuresMapToServerOrUnknown() {
  struct Case {
    Reply reply;
    QString failure;
  };
  // The first two replies carry error statuses: the body's message is used when there is one, and
  // a fixed text otherwise. The last two replies arrive as successes but hold text where a number
  // belongs, so the failure comes from reading them.
  const QList<Case> cases = {
      {Reply::json(Json{{"message", "Futures desk closed"}}, 500), "Server: Futures desk closed"},
      {Reply::json(Json::object(), 502), "Server: Server error occurred"},
      {Reply::json(Json::parse(R"([{"price":"1"}])")), "Unknown: "},
      {Reply::json(Json::parse(R"([{"metadata":{"maker":"x"}}])")), "Unknown: "},
  };
  for (const Case& c : cases) {
    AppConfig::resetForTesting();  // each rig configures its own server
    test::StartUpRig rig;
    rig.server.on("GET", kFuturesPath, c.reply);
    const auto markets = test::await(rig.registry.get<GetFuturesMarketsUseCase>()->call(NoParams()));
    const QString text = test::failureText(markets);
    // A prefix is compared because the text after "Unknown: " is not fixed by this test.
    QVERIFY2(text.startsWith(c.failure), qPrintable(text));
  }
}

void ExchangeFuturesTest::orderPositionAndChartCallsAreNotAvailable() {
  test::StartUpRig rig;
  ServiceRegistry& r = rig.registry;
  // The expected text passes through the same failureText as the actual one, so the comparisons
  // depend on the failure and operation name, not on wording repeated here.
  const auto notAvailable = [](const QString& operation) { return test::failureText(notAvailableFailure(operation)); };
  const PlaceFuturesOrderParams order{"BTC/USDT", "market", "long", 1};
  const CancelFuturesOrderParams cancel{"o1"};
  const ClosePositionParams close{"p1"};
  const ChangeLeverageParams leverage{"BTC/USDT", 20};
  QCOMPARE(test::failureText(test::await(r.get<PlaceFuturesOrderUseCase>()->call(order))),
           notAvailable(FuturesOrderRemoteDataSourceImpl::kPlaceOperation));
  QCOMPARE(test::failureText(test::await(r.get<GetFuturesOrdersUseCase>()->call(GetFuturesOrdersParams()))),
           notAvailable(FuturesOrderRemoteDataSourceImpl::kListOperation));
  QCOMPARE(test::failureText(test::await(r.get<CancelFuturesOrderUseCase>()->call(cancel))),
           notAvailable(FuturesOrderRemoteDataSourceImpl::kCancelOperation));
  QCOMPARE(test::failureText(test::await(r.get<GetFuturesPositionsUseCase>()->call(GetFuturesPositionsParams()))),
           notAvailable(FuturesPositionRemoteDataSourceImpl::kListOperation));
  QCOMPARE(test::failureText(test::await(r.get<ClosePositionUseCase>()->call(close))),
           notAvailable(FuturesPositionRemoteDataSourceImpl::kCloseOperation));
  QCOMPARE(test::failureText(test::await(r.get<ChangeLeverageUseCase>()->call(leverage))),
           notAvailable(FuturesPositionRemoteDataSourceImpl::kLeverageOperation));
  QString chartFailure;
  try {
    const QString symbol = QStringLiteral("BTC/USDT");
    const QString timeframe = QStringLiteral("1h");
    // The data source is called directly, without a use case to turn the exception into a failure,
    // so the test catches it. If nothing were thrown, chartFailure would stay empty and the
    // comparison below would fail.
    test::await(r.get<FuturesChartRemoteDataSource>()->getChartData(symbol, timeframe));
  } catch (const NotAvailableException& e) {
    chartFailure = e.message();
  }
  QCOMPARE(chartFailure, NotAvailableException(FuturesChartRemoteDataSourceImpl::kChartOperation).message());
  // This stays last so that it covers all the calls above: they must be refused before any request
  // reaches the server.
  QVERIFY(rig.server.requests().isEmpty());
}
