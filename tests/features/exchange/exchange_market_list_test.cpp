/*
 * Exercises the market list on its way from the backend's JSON to the states a MarketBloc shows.
 * Some cases send requests to a loopback backend through service, repository and use case; others
 * hand fixed lists to the filters and use cases and compare the symbols that come back. The bloc
 * cases record states as short texts, so a run of events reads as a run of strings. Requests are
 * counted at the backend, which shows when a list came from the cache. Event order matters there,
 * because a fetched list also returns through the list stream.
 */
#include "features/exchange/exchange_market_list_test.h"

#include <QNetworkAccessManager>
#include <QTest>

#include "core/network/plain_http_client.h"
#include "core/network/running_task.h"
#include "core/services/maintenance_service.h"
#include "features/auth/backend_fixture.h"
#include "features/exchange/data/datasources/market_realtime_data_source.h"
#include "features/exchange/data/datasources/market_remote_data_source.h"
#include "features/exchange/data/models/ticker_model.h"
#include "features/exchange/data/repositories/market_repository_impl.h"
#include "features/exchange/data/services/chart_service.h"
#include "features/exchange/data/services/market_service.h"
#include "features/exchange/domain/usecases/market_filters.h"
#include "features/exchange/domain/usecases/market_usecases.h"
#include "features/exchange/exchange_market_fixtures.h"
#include "features/exchange/presentation/bloc/market_bloc.h"
#include "support/state_recorder.h"

using namespace qv;
using namespace qv::exchange;
using backend::Reply;

namespace {

// Taken from the service's own constant, so the stubbed path and the request counter follow it if
// it changes.
const QString kListTestMarketsPath = QString::fromLatin1(MarketService::kPath);

// One joined string checks membership and order together, and a failing comparison prints both
// lists in full.
QString listTestSymbols(const QList<MarketDataEntity>& markets) {
  QStringList symbols;
  for (const MarketDataEntity& m : markets) symbols << m.market.symbol;
  return symbols.join(',');
}

// The five markets of the filter tables.
QList<MarketDataEntity> listTestFive() {
  // After the pair come the change in percent, the volume, then the trending and hot flags. The
  // rows sit on the edges: SOL has change 0 and both flags, ETH has exactly 1,000,000, and XRP's
  // volume of -1 asks the fixture for no ticker.
  return {test::exchangeMarket("BTC", "USDT", 2.5, 5'000'000, true, false),
          test::exchangeMarket("ETH", "USDT", -1.5, 1'000'000, false, true),
          test::exchangeMarket("SOL", "BTC", 0, 2'000'000, true, true),
          test::exchangeMarket("DOGE", "ETH", -7, 300, false, true),
          test::exchangeMarket("XRP", "USDT", 0, -1)};  // no ticker
}

// The backend's shape of a market (without ticker).
Json listTestMarketJson(const char* currency, const char* pair) {
  // The id is written BTC_USDT while the expected symbols read BTC/USDT, so a symbol check can't
  // be met by the id.
  return Json{{"id", std::string(currency) + "_" + pair},
              {"currency", currency},
              {"pair", pair},
              {"isTrending", false},
              {"isHot", false},
              {"status", true},
              {"isEco", false}};
}

// A repository answering a fixed list, for the rules that pick on the client.
class FixedMarketRepository : public MarketRepository {
 public:
  // Taking a Result lets the one class play both outcomes: a plain list converts to a success, and
  // fail(...) to a failure.
  explicit FixedMarketRepository(Result<QList<MarketDataEntity>> answer) : answer_(std::move(answer)) {}
  // A copy: QCoro's co_return moves from an lvalue it is given.
  QCoro::Task<Result<QList<MarketDataEntity>>> getMarkets() override {
    Result<QList<MarketDataEntity>> copy = answer_;
    co_return copy;
  }
  // There is no stream behind this, so the class suits use cases that ask for the list once and
  // don't subscribe.
  MarketListStream getRealtimeMarkets() override { return MarketListStream(nullptr); }
  QCoro::Task<Result<void>> startRealtimeUpdates() override { co_return Result<void>(); }
  QCoro::Task<Result<void>> stopRealtimeUpdates() override { co_return Result<void>(); }

 private:
  Result<QList<MarketDataEntity>> answer_;
};

// The market list service and price series on the app's plain client, against the
// loopback backend, with the repository, the use case and a market list holder.
struct MarketListRig {
  // Members are built from top to bottom and the later ones use the earlier ones in their
  // initialisers, so their order must stay. The backend is also destroyed last, after the rig has
  // let go of its services.
  test::BackendFixture backend;
  std::shared_ptr<MaintenanceService> maintenance = std::make_shared<MaintenanceService>();
  // The callback reads maintenance through this, so a rig must stay where it was built: a copy's
  // service would still ask the first rig.
  std::shared_ptr<MarketService> markets = std::make_shared<MarketService>(
      std::make_shared<PlainHttpClient>(backend.connection, backend.clock), [this] { return maintenance; },
      backend.clock);
  std::shared_ptr<ChartService> charts = std::make_shared<ChartService>(*markets, backend.clock);
  // The repository and the holders in the bloc cases share this one MarketService, which is why a
  // list fetched through one is in the cache for the other.
  std::shared_ptr<MarketRepositoryImpl> repository = std::make_shared<MarketRepositoryImpl>(charts, markets);
  std::shared_ptr<GetMarketsUseCase> getMarkets = std::make_shared<GetMarketsUseCase>(repository);

  backend::LoopbackBackend& server() { return backend.server; }
  // The cache cases rest on this number: an answer that came without the network leaves it as it
  // was.
  int listRequests() { return server().countTo(kListTestMarketsPath); }
  void serve(const Json& list) { server().on("GET", kListTestMarketsPath, Reply::json(list)); }
};

// Gives a state as text, for example "Loaded(BTC/USDT,ETH/BTC | All,USDT,BTC)": the filtered
// symbols, then the categories. The refreshing, realtime and connection fields are left out, so
// cases that care about them must read the state itself. A new state type would come out as
// "Initial" until it gets a branch here.
QString describeMarkets(const MarketState& s) {
  if (const auto* loaded = std::get_if<MarketLoaded>(&s)) {
    return QStringLiteral("Loaded(%1 | %2)")
        .arg(listTestSymbols(loaded->filteredMarkets), loaded->availableCategories.join(','));
  }
  if (const auto* error = std::get_if<MarketError>(&s)) return "Error(" + error->failure.message() + ")";
  return std::holds_alternative<MarketLoading>(s) ? QStringLiteral("Loading") : QStringLiteral("Initial");
}

}  // namespace

void ExchangeMarketListTest::init() {
  // QTest runs this before each test function and each data row, so configuration set by one case
  // does not reach the next.
  AppConfig::resetForTesting();
}

void ExchangeMarketListTest::repositoryFailsWhenNothingIsCached() {
  MarketListRig rig;
  rig.server().on("GET", kListTestMarketsPath, Reply::empty(500));
  const auto answer = test::await(rig.getMarkets->call(NoParams{}));
  // QVERIFY leaves the function when it fails, so error() below is read only from a failed result.
  QVERIFY(!answer);
  QCOMPARE(answer.error().kind(), Failure::Kind::Server);
  // The prefix is checked first and prints the message it got; the next line then fixes the whole
  // text, status code included.
  QVERIFY2(answer.error().message().startsWith("Failed to fetch markets: "), qPrintable(answer.error().message()));
  QCOMPARE(answer.error().message(), "Failed to fetch markets: Exception: Server error: 500");
  // A plain 500 is an ordinary server failure and must not switch the app into maintenance.
  QVERIFY(!rig.maintenance->isMaintenanceMode());
}

void ExchangeMarketListTest::aCachedListIsAnsweredWithoutARequest() {
  MarketListRig rig;
  rig.serve(Json::array({listTestMarketJson("BTC", "USDT"), listTestMarketJson("ETH", "BTC")}));
  const auto first = test::await(rig.getMarkets->call(NoParams{}));
  QCOMPARE(listTestSymbols(*first), "BTC/USDT,ETH/BTC");
  QCOMPARE(rig.listRequests(), 1);
  // Every symbol's price series is seeded, from the price 0 (no tickers).
  const auto series = rig.charts->series();
  // Two markets were served, so two series exist although no chart was asked for.
  QCOMPARE(series.size(), 2);
  QCOMPARE(series.value("ETH/BTC").dataPoints.back().price, 0.0);

  // The fixture's clock is moved by 301 s instead of waiting. Age alone must not cause a fetch
  // here: the old list is still the answer.
  rig.backend.clock.advance(MarketService::kValidityMs + 1'000);  // older than 300 s
  const auto again = test::await(rig.getMarkets->call(NoParams{}));
  // Compares whole entities, not just symbols, so a changed field would show as well.
  QCOMPARE(*again, *first);
  QCOMPARE(rig.listRequests(), 1);
}

void ExchangeMarketListTest::filterUseCasesPickFromTheList() {
  // The repository answers with a copy, so the use cases below all start from the same five
  // markets.
  const auto repository = std::make_shared<FixedMarketRepository>(listTestFive());
  const QString usdtQuery = QStringLiteral("usdt");
  const QString btc = QStringLiteral("BTC");
  const QString all = QStringLiteral("All");
  QCOMPARE(listTestSymbols(*test::await(GetTrendingMarketsUseCase(repository).call({}))), "BTC/USDT,SOL/BTC");
  // Hot markets are ordered by the size of the change with its sign ignored: 7, then 1.5, then 0.
  QCOMPARE(listTestSymbols(*test::await(GetHotMarketsUseCase(repository).call({}))), "DOGE/ETH,ETH/USDT,SOL/BTC");
  // Change 0 is a gainer; a market without a ticker is neither.
  QCOMPARE(listTestSymbols(*test::await(GetGainersMarketsUseCase(repository).call({}))), "BTC/USDT,SOL/BTC");
  // The steepest fall comes first, -7 before -1.5.
  QCOMPARE(listTestSymbols(*test::await(GetLosersMarketsUseCase(repository).call({}))), "DOGE/ETH,ETH/USDT");
  // Exactly 1,000,000 is not high volume.
  QCOMPARE(listTestSymbols(*test::await(GetHighVolumeMarketsUseCase(repository).call({}))), "BTC/USDT,SOL/BTC");
  // Lower-case text finds upper-case symbols, and XRP is found although it has no ticker.
  QCOMPARE(listTestSymbols(*test::await(SearchMarketsUseCase(repository).call(usdtQuery))),
           "BTC/USDT,ETH/USDT,XRP/USDT");
  QCOMPARE(listTestSymbols(*test::await(SearchMarketsUseCase(repository).call(QStringLiteral("Do")))), "DOGE/ETH");
  // A category is the quote side of the symbol: BTC/USDT has BTC as its currency and is left out.
  QCOMPARE(listTestSymbols(*test::await(GetMarketsByCategoryUseCase(repository).call(btc))), "SOL/BTC");
  // "All" is no currency but keeps the whole list, the market without a ticker included.
  QCOMPARE(test::await(GetMarketsByCategoryUseCase(repository).call(all))->size(), 5);

  // The repository's failure passes through.
  const auto failing = std::make_shared<FixedMarketRepository>(fail(ServerFailure("No market data available")));
  QCOMPARE(test::await(GetHotMarketsUseCase(failing).call({})).error().message(), "No market data available");
}

void ExchangeMarketListTest::remoteSourceReadsTheListAndRealtimeIsNotAvailable() {
  test::BackendFixture backend;
  // Three answers are queued, and the three getMarkets() calls below use them up in this order.
  // This first one holds one readable market, an object without the needed fields and a bare
  // string.
  backend.server.enqueue("GET", kListTestMarketsPath,
                         Reply::json(Json::array({listTestMarketJson("BTC", "USDT"), Json{{"id", 3}}, "x"})));
  backend.server.enqueue("GET", kListTestMarketsPath,
                         Reply::json(Json{{"data", Json::array({listTestMarketJson("ETH", "BTC")})}}));
  // An object that carries no list under "data" is refused as a whole, whereas one bad item in a
  // list is dropped by itself.
  backend.server.enqueue("GET", kListTestMarketsPath, Reply::json(Json{{"markets", 1}}));
  MarketRemoteDataSourceImpl remote(backend.api);
  // Markets that do not read are skipped; a wrapped list reads too.
  const auto bare = test::await(remote.getMarkets());
  QCOMPARE(bare.size(), 1);
  QCOMPARE(bare.at(0).toEntity().symbol, "BTC/USDT");
  QCOMPARE(test::await(remote.getMarkets()).at(0).currency, "ETH");
  bool formatError = false;
  // Only FormatException sets the flag, so a normal return or another exception type does not pass
  // for the expected refusal.
  try {
    test::await(remote.getMarkets());
  } catch (const FormatException&) {
    formatError = true;
  }
  QVERIFY(formatError);

  MarketRealtimeDataSourceImpl realtime;
  QString message;
  // If connect() returned normally, message would stay empty and the comparison after the block
  // would fail.
  try {
    test::await(realtime.connect());
  } catch (const NotAvailableException& e) {
    message = e.message();
  }
  QCOMPARE(message, "Live market tickers is not available: the backend call is not defined");
  QVERIFY(realtime.tickers().isEmpty());
}

void ExchangeMarketListTest::tickersReadStrictlyAndRoundTrip() {
  const Json sent{{"symbol", "BTC/USDT"}, {"close", 100.5}, {"percentage", 2.5}, {"baseVolume", 7}, {"bid", 100}};
  // The second argument is a fallback symbol. The JSON names BTC/USDT, so ETH/USDT must not appear
  // here; it does in the empty-object check further down.
  const TickerModel model = TickerModel::fromJson(sent, QStringLiteral("ETH/USDT"));
  QCOMPARE(model.last, 100.5);  // "close" stands in for "last"
  QCOMPARE(model.open, std::optional<double>());
  const TickerEntity entity = model.toEntity();
  // The percentage is turned into a fraction on the way to the entity: 2.5 / 100 = 0.025.
  QCOMPARE(entity.change, 0.025);
  QCOMPARE(entity.bid, std::optional<double>(100));
  // No "high" was sent, and the entity shows 0 for it rather than an empty optional, while the
  // model's open above stays empty.
  QCOMPARE(entity.high, std::optional<double>(0));
  // No fallback symbol is given this time, so the written JSON has to carry the symbol itself.
  QCOMPARE(TickerModel::fromJson(model.toJson()), model);
  // The keys and their order are fixed, and "open" is written even though it has no value here.
  QCOMPARE(test::jsonKeys(model.toJson()),
           (std::vector<std::string>{"symbol", "last", "high", "low", "bid", "ask", "baseVolume", "quoteVolume",
                                     "percentage", "open", "close"}));
  QCOMPARE(TickerModel::fromJson(Json::object(), QStringLiteral("ETH/USDT")).symbol, "ETH/USDT");
  bool refused = false;
  try {
    // A number sent as text is refused, not converted.
    TickerModel::fromJson(Json{{"last", "100"}});
  } catch (const json::TypeError&) {
    refused = true;
  }
  QVERIFY(refused);
}

void ExchangeMarketListTest::categoriesCountQuoteCurrencies_data() {
  // The categories follow from the pairs alone: "All", then the quote currencies by falling count,
  // at most six of them.
  QTest::addColumn<QStringList>("pairs");
  QTest::addColumn<QStringList>("categories");
  QTest::newRow("ties keep first occurrence")
      << QStringList{"USDT", "BTC", "USDT", "ETH"} << QStringList{"All", "USDT", "BTC", "ETH"};
  // ETH occurs three times, USDT twice and BTC once, so BTC moves from first place to last.
  QTest::newRow("most markets first") << QStringList{"BTC", "ETH", "ETH", "USDT", "ETH", "USDT"}
                                      << QStringList{"All", "ETH", "USDT", "BTC"};
  // With one market each, the first six stay in order and G and H fall away; "All" is not counted
  // among the six.
  QTest::newRow("eight currencies give six")
      << QStringList{"A", "B", "C", "D", "E", "F", "G", "H"} << QStringList{"All", "A", "B", "C", "D", "E", "F"};
  // "All" is there even for an empty list.
  QTest::newRow("none") << QStringList{} << QStringList{"All"};
}

void ExchangeMarketListTest::categoriesCountQuoteCurrencies() {
  QFETCH(QStringList, pairs);
  QFETCH(QStringList, categories);
  QList<MarketDataEntity> markets;
  // The currencies C0, C1 and so on differ from row to row, so only the pair can affect the count.
  for (int i = 0; i < pairs.size(); ++i) markets << test::exchangeMarket("C" + QString::number(i), pairs[i], 0, 1);
  QCOMPARE(marketCategories(markets), categories);
}

void ExchangeMarketListTest::filtersKeepAndOrderMarkets() {
  const QList<MarketDataEntity> five = listTestFive();
  // The order follows the volumes 5,000,000, 2,000,000, 1,000,000 and 300, with the market without
  // a ticker last.
  QCOMPARE(listTestSymbols(applyMarketFilter(five, kAllMarketsFilter)), "BTC/USDT,SOL/BTC,ETH/USDT,DOGE/ETH,XRP/USDT");
  // An unknown filter name acts like the filter for all markets instead of giving an empty list.
  QCOMPARE(listTestSymbols(applyMarketFilter(five, "Something else")), "BTC/USDT,SOL/BTC,ETH/USDT,DOGE/ETH,XRP/USDT");
  QCOMPARE(listTestSymbols(applyMarketFilter(five, kHighVolumeFilter)), "BTC/USDT,SOL/BTC");
  // Hot: -5 % comes before +3 %.
  const QList<MarketDataEntity> hot = {test::exchangeMarket("UP", "USDT", 3, 1, false, true),
                                       test::exchangeMarket("DOWN", "USDT", -5, 1, false, true)};
  QCOMPARE(listTestSymbols(applyMarketFilter(hot, kHotFilter)), "DOWN/USDT,UP/USDT");
  // Negative zero sorts below zero; NaN above every number.
  const QList<MarketDataEntity> odd = {test::exchangeMarket("Z", "USDT", 0, 0),
                                       test::exchangeMarket("N", "USDT", 0, -0.0),
                                       test::exchangeMarket("Q", "USDT", 0, test::kNaN)};
  // Sorting needs a full order of the values. A plain less-than is false for any comparison with
  // NaN, so NaN and negative zero need fixed places.
  QCOMPARE(listTestSymbols(byValueTradedHighestFirst(odd)), "Q/USDT,Z/USDT,N/USDT");
}

// A record without a quote volume (the socket's and the ticker reader's 0) is
// worth its coins at the last price; one without a ticker traded nothing.
void ExchangeMarketListTest::valueTradedIsTheQuoteVolumeElseBaseVolumeTimesPrice() {
  // Sets ticker fields after the market is built, so baseVolume must not be -1: that gives no
  // ticker to write into.
  auto market = [](const char* currency, double quoteVolume, double baseVolume, double last) {
    MarketDataEntity m = test::exchangeMarket(currency, "USDT", 1, baseVolume);
    m.ticker->quoteVolume = quoteVolume;
    m.ticker->last = last;
    return m;
  };
  // BIG: 10 coins at 100; QUOTE: many cheap coins, but its quote volume says 500.
  const QList<MarketDataEntity> markets = {test::exchangeMarket("NONE", "USDT", 0, -1),
                                           market("QUOTE", 500, 1'000'000, 0.5), market("BIG", 0, 10, 100),
                                           market("SMALL", 0, 3, 100)};
  // BIG is worth 10 x 100 = 1,000, QUOTE 500 and SMALL 3 x 100 = 300. Had QUOTE been valued by its
  // coins, it would come to 500,000 and lead.
  QCOMPARE(test::exchangeCurrencies(applyMarketFilter(markets, kAllMarketsFilter)), "BIG,QUOTE,SMALL,NONE");
  // High volume is over 1,000,000 of value, whatever the count of coins.
  const QList<MarketDataEntity> high = {market("COINS", 0, 5'000'000, 0.1), market("VALUE", 0, 20, 60'000),
                                        market("EDGE", 1'000'000, 9'000'000, 1)};
  // COINS is worth 5,000,000 x 0.1 = 500,000 and VALUE 20 x 60,000 = 1,200,000. EDGE has a quote
  // volume of exactly 1,000,000, which is not over the limit, and its 9,000,000 coins don't count.
  QCOMPARE(test::exchangeCurrencies(applyMarketFilter(high, kHighVolumeFilter)), "VALUE");
}

void ExchangeMarketListTest::loadWithAnEmptyCacheFetchesThenShows() {
  MarketListRig rig;
  rig.serve(Json::array({listTestMarketJson("BTC", "USDT"), listTestMarketJson("ETH", "BTC")}));
  auto bloc = makeStateHolder<MarketBloc>(rig.getMarkets, rig.markets);
  test::StateRecorder<MarketBloc> states(*bloc, describeMarkets);
  bool shownLoaded = false;
  // The first loaded state is soon replaced by the one from the stream, so its flags are checked
  // at the moment it is announced. QVERIFY here returns from the lambda, not from the test, but
  // still records a failure.
  QObject::connect(bloc.get(), &StateHolderBase::changed, [&] {
    if (const auto* loaded = std::get_if<MarketLoaded>(&bloc->state()); loaded && !shownLoaded) {
      shownLoaded = true;
      QVERIFY(!loaded->isRefreshing && !loaded->isRealtime && !loaded->connectionStatus);
    }
  });
  bloc->add(MarketLoadRequested{});
  // The fetch published the list: it comes back through the list stream as realtime data.
  QVERIFY(test::waitUntil([&] { return shownLoaded && std::get<MarketLoaded>(bloc->state()).isRealtime; }));
  // Only the first two states are compared, since the list coming back through the stream may add
  // more.
  QCOMPARE(states.take().mid(0, 2), QStringList({"Loading", "Loaded(BTC/USDT,ETH/BTC | All,USDT,BTC)"}));

  // A second holder loads from the cache at once; a refresh does not reach the backend.
  auto cached = makeStateHolder<MarketBloc>(rig.getMarkets, rig.markets);
  test::StateRecorder<MarketBloc> cachedStates(*cached, describeMarkets);
  cached->add(MarketLoadRequested{});
  // The states are read without waiting: with a filled cache the load finishes inside add(), and
  // "Loading" is not shown.
  QCOMPARE(cachedStates.take(), QStringList({"Loaded(BTC/USDT,ETH/BTC | All,USDT,BTC)"}));
  cached->add(MarketStartRealtimeRequested{});
  QCOMPARE(std::get<MarketLoaded>(cached->state()).connectionStatus,
           std::optional(WebSocketConnectionStatus::connected));
  // The new status replaces the old one inside the loaded state; the holder stays loaded while the
  // connection is being restored.
  cached->add(MarketConnectionStatusChanged{WebSocketConnectionStatus::reconnecting});
  QCOMPARE(std::get<MarketLoaded>(cached->state()).connectionStatus,
           std::optional(WebSocketConnectionStatus::reconnecting));
  cached->add(MarketRefreshRequested{});
  QVERIFY(cachedStates.waitIdle());
  // The one request is still the first holder's: neither the second load nor the refresh added
  // any.
  QCOMPARE(rig.listRequests(), 1);
  QVERIFY(!std::get<MarketLoaded>(cached->state()).isRefreshing);

  // A failure with nothing cached is shown as the use case's failure.
  MarketListRig failing;
  // A rig of its own is needed, because the first one already has a list cached.
  failing.server().on("GET", kListTestMarketsPath, Reply::empty(500));
  auto empty = makeStateHolder<MarketBloc>(failing.getMarkets, failing.markets);
  test::StateRecorder<MarketBloc> failedStates(*empty, describeMarkets);
  empty->add(MarketLoadRequested{});
  QVERIFY(failedStates.waitIdle());
  QCOMPARE(failedStates.take(),
           QStringList({"Loading", "Error(Failed to fetch markets: Exception: Server error: 500)"}));
}

void ExchangeMarketListTest::realtimeDataWhileLoadingOnlyChangesCategories() {
  MarketListRig rig;
  // The answer is held back for 200 ms, which keeps the holder in "Loading" while the test pushes
  // live data in.
  rig.server().on("GET", kListTestMarketsPath,
                  Reply::json(Json::array({listTestMarketJson("BTC", "USDT")})).after(200));
  auto bloc = makeStateHolder<MarketBloc>(rig.getMarkets, rig.markets);
  test::StateRecorder<MarketBloc> states(*bloc, describeMarkets);
  bloc->add(MarketLoadRequested{});
  QCOMPARE(states.take(), QStringList({"Loading"}));
  bloc->add(MarketRealtimeDataReceived{listTestFive()});
  // USDT is counted three times; BTC and ETH once each, in order of first occurrence. The
  // categories change although no state is emitted.
  QCOMPARE(bloc->categories(), QStringList({"All", "USDT", "BTC", "ETH"}));
  QVERIFY(states.states.isEmpty());
  QVERIFY(states.waitIdle());
  // The fetched list then sets the categories anew from its single market, so BTC and ETH are gone
  // again.
  QCOMPARE(states.take().value(0), "Loaded(BTC/USDT | All,USDT)");
}

void ExchangeMarketListTest::filterSearchAndCategoryNarrowTheLoadedList() {
  MarketListRig rig;
  rig.serve(Json::array({listTestMarketJson("BTC", "USDT")}));
  auto bloc = makeStateHolder<MarketBloc>(rig.getMarkets, rig.markets);
  test::StateRecorder<MarketBloc> states(*bloc, describeMarkets);
  // Before a list is shown the values are kept and nothing is emitted.
  bloc->add(MarketFilterChanged{kGainersFilter});
  QVERIFY(states.states.isEmpty());
  QCOMPARE(bloc->selectedFilter(), kGainersFilter);
  // Put back before loading, or the kept gainers filter would already narrow the first list.
  bloc->add(MarketFilterChanged{kAllMarketsFilter});
  bloc->add(MarketLoadRequested{});
  // The fetched list must have come back through the stream before the five markets are pushed;
  // arriving later, it would replace them.
  QVERIFY(test::waitUntil([&] {
    const auto* loaded = std::get_if<MarketLoaded>(&bloc->state());
    return loaded && loaded->isRealtime;  // the fetch's own list came back
  }));
  // Empties the record, so the next comparison sees just the states of the event before it.
  states.take();
  bloc->add(MarketRealtimeDataReceived{listTestFive()});
  QCOMPARE(states.take(), QStringList({"Loaded(BTC/USDT,SOL/BTC,ETH/USDT,DOGE/ETH,XRP/USDT | All,USDT,BTC,ETH)"}));
  bloc->add(MarketFilterChanged{kGainersFilter});
  QCOMPARE(states.take(), QStringList({"Loaded(BTC/USDT,SOL/BTC | All,USDT,BTC,ETH)"}));
  bloc->add(MarketCategoryChanged{"USDT"});
  // Filter and category apply together: SOL/BTC is a gainer but is quoted in BTC. The categories
  // still describe the unfiltered list.
  QCOMPARE(states.take(), QStringList({"Loaded(BTC/USDT | All,USDT,BTC,ETH)"}));
  bloc->add(MarketFilterChanged{kLosersFilter});
  QCOMPARE(states.take(), QStringList({"Loaded(ETH/USDT | All,USDT,BTC,ETH)"}));
  bloc->add(MarketCategoryChanged{"All"});
  bloc->add(MarketSearchRequested{"do"});
  // Two events give two states: "All" brings DOGE/ETH back among the losers, then the search for
  // "do" drops ETH/USDT.
  QCOMPARE(states.take(),
           QStringList({"Loaded(DOGE/ETH,ETH/USDT | All,USDT,BTC,ETH)", "Loaded(DOGE/ETH | All,USDT,BTC,ETH)"}));
  // The search stays when new data comes.
  bloc->add(MarketRealtimeDataReceived{
      {test::exchangeMarket("DOT", "USDT", -1, 1), test::exchangeMarket("ADA", "USDT", -2, 1)}});
  // ADA falls too, so the kept losers filter would let it through; it is the kept search that
  // drops it. The categories are counted from the new list.
  QCOMPARE(states.take(), QStringList({"Loaded(DOT/USDT | All,USDT)"}));
  // Stopping live updates keeps the load's own list subscription.
  bloc->add(MarketStartRealtimeRequested{});
  bloc->add(MarketStopRealtimeRequested{});
  QCOMPARE(bloc->searchText(), "do");
}
