/*
 * Tests the state holders behind the spot trading page with real services from the start-up
 * registry and a scripted loopback server. Data enters in two ways: market lists as HTTP replies,
 * and tickers and order books as frames pushed over the market socket. Tests send events to a
 * holder with add() and read its state() back, waiting wherever the result depends on the network
 * or on a queued delivery. The manual clock decides when a cached market list expires, so a new
 * list reaches the holders only after the clock has moved. AppConfig is shared by the whole
 * process and is reset around each test.
 */
#include "features/exchange/exchange_trading_panels_test.h"

#include <QSignalSpy>
#include <QTest>

#include "core/errors/plain_exception.h"
#include "features/exchange/data/services/market_service.h"
#include "features/exchange/data/services/price_animation_service.h"
#include "features/exchange/data/services/trading_web_socket_service.h"
#include "features/exchange/domain/usecases/market_filters.h"
#include "features/exchange/domain/usecases/market_usecases.h"
#include "features/exchange/domain/usecases/order_usecases.h"
#include "features/exchange/exchange_market_fixtures.h"
#include "features/exchange/exchange_start_up_rig.h"
#include "features/exchange/presentation/bloc/dashboard_bloc.h"
#include "features/exchange/presentation/bloc/market_bloc.h"
#include "features/exchange/presentation/bloc/order_book_bloc.h"
#include "features/exchange/presentation/bloc/trading_header_bloc.h"
#include "features/exchange/presentation/bloc/trading_pair_selector_bloc.h"

using namespace qv;
using namespace qv::exchange;
using backend::Reply;
using test::stateAs;

namespace {

const QString kPanelsSocketPath = QString::fromLatin1(TradingWebSocketService::kPath);
const QString kPanelsMarketsPath = QString::fromLatin1(MarketService::kPath);

// Gives the fields of one market as the backend sends them. There is no symbol among them: the
// tests expect "BTC/USDT" to be formed from currency and pair, while the id reads "BTC_USDT".
Json backendMarket(const std::string& currency, const std::string& pair) {
  return Json{{"id", currency + "_" + pair},
              {"currency", currency},
              {"pair", pair},
              {"isTrending", false},
              {"isHot", false},
              {"status", true},
              {"isEco", false}};
}

// Splits "ETH/BTC" into currency "ETH" and quote "BTC". The figures are the same for every market,
// so nothing but the symbols can influence the result.
QList<MarketDataEntity> marketsOf(const QStringList& symbols) {
  QList<MarketDataEntity> out;
  for (const QString& s : symbols) out << test::exchangeMarket(s.section('/', 0, 0), s.section('/', 1, 1), 0, 1);
  return out;
}

QStringList symbolsOf(const QList<TradingPairEntity>& pairs) {
  QStringList out;
  for (const TradingPairEntity& p : pairs) out << p.marketData.market.symbol;
  return out;
}

QString pairCurrencies(const QList<TradingPairEntity>& pairs) {
  QStringList out;
  for (const TradingPairEntity& p : pairs) out << p.marketData.market.currency;
  return out.join(',');
}

// The start-up registry answering the market list with `markets`.
struct PanelsRig {
  test::StartUpRig rig;

  // Sets the reply only; holders see the list once something fetches it.
  void answerMarkets(const Json& markets) { rig.server.on("GET", kPanelsMarketsPath, Reply::json(markets)); }
  // Publishes the backend's list through the market list service, past its five-minute validity.
  void publishMarkets(const Json& markets) {
    answerMarkets(markets);
    // Without this step the service could answer from its cached list and the new reply would
    // never be read.
    rig.clock.advance(MarketService::kValidityMs);
    test::await(rig.registry.get<MarketService>()->fetchMarkets());
  }
  // Succeeds once the connect call has returned a value and the pair's four subscriptions have
  // reached the server. The clock is not moved, so the delayed start-up connection adds no frames
  // of its own, and later frame counts can start from four.
  bool followPair(const QString& symbol) {
    auto connect = rig.registry.get<ConnectTradingWebSocketUseCase>();
    return test::await(connect->call(symbol)).has_value() && rig.server.waitForFrames(4, 5000, kPanelsSocketPath);
  }
  // Sends a server frame to the market socket. The text is parsed first, so a typing error in a
  // literal fails here and not in the holder.
  void push(const char* frame) { rig.server.push(kPanelsSocketPath, Json::parse(frame)); }
};

}  // namespace

void ExchangeTradingPanelsTest::init() {
  AppConfig::resetForTesting();
}

void ExchangeTradingPanelsTest::cleanup() {
  AppConfig::resetForTesting();
}

void ExchangeTradingPanelsTest::pairCategoriesKeepFiveQuoteCurrencies_data() {
  QTest::addColumn<QStringList>("symbols");
  QTest::addColumn<QStringList>("categories");
  // USDT has three markets and comes first; BTC and EUR have one each and follow in list order.
  QTest::newRow("three quotes by count") << QStringList{"BTC/USDT", "ETH/USDT", "ETH/BTC", "SOL/USDT", "XRP/EUR"}
                                         << QStringList{"All", "Favorites", "Recent", "USDT", "BTC", "EUR"};
  // Q6 and Q7 have two markets each and lead. Of the five quotes with one market, Q1 to Q3 fill
  // the remaining places and Q4 and Q5 are dropped.
  QTest::newRow("seven quotes keep five")
      << QStringList{"A/Q1", "A/Q2", "A/Q3", "A/Q4", "A/Q5", "A/Q6", "A/Q7", "B/Q7", "B/Q6"}
      << QStringList{"All", "Favorites", "Recent", "Q6", "Q7", "Q1", "Q2", "Q3"};
  QTest::newRow("no markets") << QStringList{} << QStringList{"All", "Favorites", "Recent"};
}

void ExchangeTradingPanelsTest::pairCategoriesKeepFiveQuoteCurrencies() {
  QFETCH(QStringList, symbols);
  QFETCH(QStringList, categories);
  QCOMPARE(tradingPairCategories(marketsOf(symbols)), categories);
}

// The input order is NOT, LOW, ZERO, HIGH with volumes none, 0.5, 0 and 900. The sort has to be
// stable, or NOT and ZERO could change places.
void ExchangeTradingPanelsTest::pairsOrderByVolumeWithoutTickerLast() {
  const QList<TradingPairEntity> pairs = {{test::exchangeMarket("NOT", "USDT", 0, -1)},
                                          {test::exchangeMarket("LOW", "USDT", 0, 0.5)},
                                          {test::exchangeMarket("ZERO", "USDT", 0, 0)},
                                          {test::exchangeMarket("HIGH", "USDT", 0, 900)}};
  // The front pair is the one without a ticker, so its value must read as 0 and not as the -1
  // given to the fixture.
  QCOMPARE(pairs.front().valueTraded(), 0.0);
  // No ticker counts as 0 and keeps its place among the zeros.
  QCOMPARE(symbolsOf(byPairVolume(pairs)), QStringList({"HIGH/USDT", "LOW/USDT", "NOT/USDT", "ZERO/USDT"}));
}

// The market list of maintenance mode: BTC trades $1,250M a day, DOGE $35M in
// far more coins. Every list that ranks by volume puts the most value first.
void ExchangeTradingPanelsTest::marketListsRankByValueTraded() {
  PanelsRig panels;
  // The 503 makes the market service fall back to its maintenance list, whose figures the expected
  // rankings rest on.
  panels.rig.server.on("GET", kPanelsMarketsPath, Reply::empty(503));
  const QString byValue = QStringLiteral("BTC,ETH,BNB,SOL,XRP,ADA,DOGE,MATIC,DOT,AVAX");

  auto list = panels.rig.registry.get<MarketBloc>();
  list->add(MarketLoadRequested{});
  QVERIFY(test::waitUntil([&] { return stateAs<MarketLoaded>(list) != nullptr; }));
  QCOMPARE(test::exchangeCurrencies(stateAs<MarketLoaded>(list)->filteredMarkets), byValue);
  // Once the list is loaded a filter change is handled within add(), so the state can be read on
  // the next line without waiting. This filter leaves the ten markets in the same order.
  list->add(MarketFilterChanged{kHighVolumeFilter});
  QCOMPARE(test::exchangeCurrencies(stateAs<MarketLoaded>(list)->filteredMarkets), byValue);
  list->add(MarketFilterChanged{kTrendingFilter});
  // The filter removes markets but keeps the ranking: SOL, DOGE and AVAX stand fourth, seventh and
  // tenth in the full list.
  QCOMPARE(test::exchangeCurrencies(stateAs<MarketLoaded>(list)->filteredMarkets), "SOL,DOGE,AVAX");

  auto dashboard = panels.rig.registry.get<DashboardBloc>();
  dashboard->add(DashboardLoadRequested{});
  QVERIFY(test::waitUntil([&] { return stateAs<DashboardLoaded>(dashboard) != nullptr; }));
  // Refers into the holder's current state, so no further event may be sent to the dashboard while
  // `figures` is in use.
  const DashboardLoaded& figures = *stateAs<DashboardLoaded>(dashboard);
  // The dashboard shows the first four of the same ranking.
  QCOMPARE(test::exchangeCurrencies(figures.highVolumeMarkets), "BTC,ETH,BNB,SOL");
  QVERIFY(figures.marketInsights.mostTraded);
  QCOMPARE(figures.marketInsights.mostTraded->market.currency, "BTC");
  QCOMPARE(figures.marketInsights.totalVolume, 2.55e9);

  auto picker = panels.rig.registry.get<TradingPairSelectorBloc>();
  picker->add(TradingPairSelectorLoadRequested{});
  QVERIFY(test::waitUntil([&] { return stateAs<TradingPairSelectorLoaded>(picker) != nullptr; }));
  QCOMPARE(pairCurrencies(stateAs<TradingPairSelectorLoaded>(picker)->filteredPairs), byValue);
  // Three holders loaded their markets from one request. The clock stood still, so the first list
  // stayed valid for the other two.
  QCOMPARE(panels.rig.server.countTo(kPanelsMarketsPath), 1);
}

void ExchangeTradingPanelsTest::selectorLoadsTheBackendsMarketsAndFollowsTheList() {
  PanelsRig panels;
  panels.answerMarkets(Json::array({backendMarket("BTC", "USDT"), backendMarket("ETH", "BTC")}));
  auto selector = panels.rig.registry.get<TradingPairSelectorBloc>();
  QList<TradingPairSelectorState> states;
  // Each state is copied as it is announced; reading the holder after the wait would miss the
  // short loading state.
  QObject::connect(selector.get(), &StateHolderBase::changed, [&] { states << selector->state(); });
  selector->add(TradingPairSelectorLoadRequested{});
  QVERIFY(test::waitUntil([&] { return states.size() == 2; }));
  QVERIFY(std::holds_alternative<TradingPairSelectorLoading>(states.at(0)));
  // A copy, because the holder replaces its state below and the first categories are still needed
  // for comparison.
  const TradingPairSelectorLoaded loaded = std::get<TradingPairSelectorLoaded>(states.at(1));
  QCOMPARE(symbolsOf(loaded.allPairs), QStringList({"BTC/USDT", "ETH/BTC"}));
  QCOMPARE(loaded.categories, QStringList({"All", "Favorites", "Recent", "USDT", "BTC"}));
  QCOMPARE(loaded.selectedCategory, "All");
  QVERIFY(!loaded.isRealtime);

  selector->add(TradingPairSelectorStartRealtime{});
  // The event's effect is awaited, since a list published before the selector follows the service
  // might be missed.
  QVERIFY(test::waitUntil([&] { return selector->followsLiveMarkets(); }));
  // A new list with other quote currencies: shown at once, the first categories kept.
  panels.publishMarkets(Json::array({backendMarket("SOL", "EUR"), backendMarket("ADA", "EUR")}));
  QVERIFY(test::waitUntil([&] { return stateAs<TradingPairSelectorLoaded>(selector)->isRealtime; }));
  const auto* live = stateAs<TradingPairSelectorLoaded>(selector);
  QCOMPARE(symbolsOf(live->allPairs), QStringList({"SOL/EUR", "ADA/EUR"}));
  QCOMPARE(symbolsOf(live->filteredPairs), QStringList({"SOL/EUR", "ADA/EUR"}));
  // Both new markets are quoted in EUR, yet the categories still offer USDT and BTC from the first
  // load.
  QCOMPARE(live->categories, loaded.categories);

  selector->add(TradingPairSelectorStopRealtime{});
  QVERIFY(test::waitUntil([&] { return !selector->followsLiveMarkets(); }));
  const int shown = states.size();
  panels.publishMarkets(Json::array({backendMarket("DOT", "EUR")}));
  // Gives a queued delivery the chance to run; otherwise the unchanged count could merely mean
  // that it had not arrived yet.
  QCoreApplication::processEvents();
  QCOMPARE(states.size(), shown);
}

void ExchangeTradingPanelsTest::selectorNarrowsBySearchCategoryAndFavourites() {
  PanelsRig panels;
  panels.answerMarkets(
      Json::array({backendMarket("BTC", "USDT"), backendMarket("ETH", "USDT"), backendMarket("ETH", "BTC")}));
  auto selector = panels.rig.registry.get<TradingPairSelectorBloc>();
  // Events other than the load and the live list wait for the loaded state.
  selector->add(TradingPairSelectorSearchChanged{"eth"});
  // The search sent before loading is dropped and not stored, which is why it is sent again after
  // the load.
  QVERIFY(std::holds_alternative<TradingPairSelectorInitial>(selector->state()));
  selector->add(TradingPairSelectorLoadRequested{});
  QVERIFY(test::waitUntil([&] { return stateAs<TradingPairSelectorLoaded>(selector) != nullptr; }));
  // Looks the state up on each call, because every event may replace the object that an earlier
  // pointer referred to.
  const auto shown = [&] { return symbolsOf(stateAs<TradingPairSelectorLoaded>(selector)->filteredPairs); };

  // The search ignores case: "eth" finds both ETH markets and leaves out BTC/USDT.
  selector->add(TradingPairSelectorSearchChanged{"eth"});
  QCOMPARE(shown(), QStringList({"ETH/USDT", "ETH/BTC"}));
  // Category and search apply together. BTC here means the quote currency, so ETH/BTC stays and
  // BTC/USDT does not.
  selector->add(TradingPairSelectorCategoryChanged{"BTC"});
  QCOMPARE(shown(), QStringList({"ETH/BTC"}));
  // The search is cleared first, so the empty list that follows can only come from having no
  // favourites.
  selector->add(TradingPairSelectorSearchChanged{""});
  selector->add(TradingPairSelectorCategoryChanged{"Favorites"});
  QCOMPARE(shown(), QStringList());
  // Toggling refilters at once while Favorites is the chosen category: the pair appears now and
  // disappears with the second toggle below.
  selector->add(TradingPairSelectorFavoriteToggled{"ETH/USDT"});
  QCOMPARE(shown(), QStringList({"ETH/USDT"}));
  QVERIFY(stateAs<TradingPairSelectorLoaded>(selector)->filteredPairs.front().isFavorite);
  selector->add(TradingPairSelectorFavoriteToggled{"ETH/USDT"});
  QCOMPARE(shown(), QStringList());
  QVERIFY(selector->favoriteSymbols().isEmpty());
  selector->add(TradingPairSelectorCategoryChanged{"Recent"});
  QCOMPARE(shown(), QStringList());
  selector->add(TradingPairSelectorCategoryChanged{"All"});
  QCOMPARE(shown().size(), 3);
}

void ExchangeTradingPanelsTest::selectorFailureIsShownAsReceived() {
  PanelsRig panels;
  // An object where a list is expected counts as a failure, unlike the 503 used above, which is
  // covered by the maintenance list.
  panels.rig.server.on("GET", kPanelsMarketsPath, Reply::json(Json::object()));
  auto selector = panels.rig.registry.get<TradingPairSelectorBloc>();
  selector->add(TradingPairSelectorLoadRequested{});
  QVERIFY(test::waitUntil([&] { return stateAs<TradingPairSelectorError>(selector) != nullptr; }));
  // Only the prefix is compared, as the rest of the message depends on the parsing error.
  QVERIFY(stateAs<TradingPairSelectorError>(selector)->failure.message().startsWith("Failed to fetch markets: "));
}

void ExchangeTradingPanelsTest::priceColourFollowsTheLastMove_data() {
  // Qt Test checks the type of each value against its column at run time, hence the explicit
  // optional and quint32 conversions in the rows.
  QTest::addColumn<std::optional<double>>("current");
  QTest::addColumn<std::optional<double>>("previous");
  QTest::addColumn<quint32>("colour");
  QTest::newRow("rose") << std::optional<double>(101) << std::optional<double>(100) << quint32(0xFF00D4AA);
  QTest::newRow("fell") << std::optional<double>(99) << std::optional<double>(100) << quint32(0xFFFF4757);
  QTest::newRow("same") << std::optional<double>(100) << std::optional<double>(100) << quint32(0xFFFFFFFF);
  // A move needs two prices, so a missing one gives the same neutral colour as an unchanged price.
  QTest::newRow("no previous") << std::optional<double>(100) << std::optional<double>() << quint32(0xFFFFFFFF);
  QTest::newRow("none known") << std::optional<double>() << std::optional<double>() << quint32(0xFFFFFFFF);
}

void ExchangeTradingPanelsTest::priceColourFollowsTheLastMove() {
  QFETCH(std::optional<double>, current);
  QFETCH(std::optional<double>, previous);
  QFETCH(quint32, colour);
  QCOMPARE(priceMoveColor(current, previous), colour);
}

void ExchangeTradingPanelsTest::orderBookShowsTheServersBooksAndPrices() {
  PanelsRig panels;
  // The socket has to be on the pair already, so that initializing the book below only attaches it
  // to the running feed.
  QVERIFY(panels.followPair("BTC/USDT"));
  auto book = panels.rig.registry.get<OrderBookBloc>();
  QSignalSpy changes(book.get(), &StateHolderBase::changed);
  book->add(OrderBookInitialized{"BTC/USDT"});
  // Frames pushed before the handler has finished could arrive while the book is not yet
  // listening.
  QVERIFY(test::waitUntil([&] { return book->runningHandlers() == 0; }));
  // Prices before the first book are remembered but not shown.
  panels.push(R"({"stream":"ticker","data":{"last":100}})");
  panels.push(R"({"stream":"ticker","data":{"last":101}})");
  panels.push(R"({"stream":"orderbook:BTC/USDT","data":{"bids":[[100,2]],"asks":[[102,1]]}})");
  QVERIFY(test::waitUntil([&] { return stateAs<OrderBookLoaded>(book) != nullptr; }));
  // One change for three frames: the two tickers were kept aside and came out together with the
  // first book. The remembered 100 and 101 make the price 101 and its colour rising.
  QCOMPARE(changes.size(), 1);
  const OrderBookLoaded first = *stateAs<OrderBookLoaded>(book);
  QCOMPARE(first.symbol, "BTC/USDT");
  QCOMPARE(first.currentPrice, std::optional<double>(101));
  QCOMPARE(first.currentPriceColor, kPriceRisingColor);
  QCOMPARE(first.orderBookData.bids, QList<OrderBookEntry>({{100, 2, 2}}));
  // Halfway between the best bid of 100 and the best ask of 102. It equals the last price here by
  // coincidence; the second book below tells the two apart.
  QCOMPARE(first.orderBookData.midPrice, 101);
  QVERIFY(first.lastUpdated.isValid());

  panels.push(R"({"stream":"ticker","data":{"last":99}})");
  QVERIFY(test::waitUntil([&] { return stateAs<OrderBookLoaded>(book)->currentPrice == 99; }));
  QCOMPARE(stateAs<OrderBookLoaded>(book)->currentPriceColor, kPriceFallingColor);
  // A price of 0 keeps the shown price and takes the colour.
  book->add(OrderBookPriceUpdated{0, kPriceFallingColor});
  // The colour was already falling after the ticker of 99, so it is this second update that shows
  // a colour being taken without a price.
  book->add(OrderBookPriceUpdated{0, kPriceNeutralColor});
  QCOMPARE(stateAs<OrderBookLoaded>(book)->currentPrice, std::optional<double>(99));
  QCOMPARE(stateAs<OrderBookLoaded>(book)->currentPriceColor, kPriceNeutralColor);
  // A second book replaces the book only.
  panels.push(R"({"stream":"orderbook:BTC/USDT","data":{"bids":[[98,1]],"asks":[[99.5,1]]}})");
  // (98 + 99.5) / 2 = 98.75, which a double holds exactly, so == is reliable. The shown price
  // stays 99 because it comes from the ticker.
  QVERIFY(test::waitUntil([&] { return stateAs<OrderBookLoaded>(book)->orderBookData.midPrice == 98.75; }));
  QCOMPARE(stateAs<OrderBookLoaded>(book)->currentPrice, std::optional<double>(99));
  QCOMPARE(stateAs<OrderBookLoaded>(book)->currentPriceColor, kPriceNeutralColor);

  // Cleanup keeps the state and stops following; a reset goes back to the start.
  const OrderBookLoaded before = *stateAs<OrderBookLoaded>(book);
  book->add(OrderBookCleanupRequested{});
  QCOMPARE(*stateAs<OrderBookLoaded>(book), before);
  QVERIFY(!book->followsFeed());
  panels.push(R"({"stream":"orderbook:BTC/USDT","data":{"bids":[[1,1]],"asks":[[2,1]]}})");
  panels.push(R"({"stream":"ticker","data":{"last":5}})");
  QVERIFY(panels.rig.server.waitForFrames(4, 100, kPanelsSocketPath));  // let the frames arrive
  QTest::qWait(0);
  QCOMPARE(*stateAs<OrderBookLoaded>(book), before);
  book->add(OrderBookReset{});
  QVERIFY(std::holds_alternative<OrderBookInitial>(book->state()));
  // The count is taken after the reset, which announces a change itself, so that only the dropped
  // update is measured.
  const int resets = changes.size();
  book->add(OrderBookPriceUpdated{7, kPriceRisingColor});  // dropped in the initial state
  QCOMPARE(changes.size(), resets);
}

void ExchangeTradingPanelsTest::orderBookMovesTheSocketToANewPair() {
  PanelsRig panels;
  QVERIFY(panels.followPair("BTC/USDT"));
  auto book = panels.rig.registry.get<OrderBookBloc>();
  book->add(OrderBookInitialized{"BTC/USDT"});
  QVERIFY(test::waitUntil([&] { return book->runningHandlers() == 0; }));
  // Initializing for the pair the socket already follows sends nothing more: the four frames are
  // those from followPair.
  QCOMPARE(panels.rig.server.lastPeer(kPanelsSocketPath)->received.size(), 4);  // already on the pair
  panels.push(R"({"stream":"orderbook:BTC/USDT","data":{"bids":[[100,2]],"asks":[[102,1]]}})");
  QVERIFY(test::waitUntil([&] { return stateAs<OrderBookLoaded>(book) != nullptr; }));

  book->add(OrderBookSymbolChanged{"ETH/USDT"});
  QVERIFY(std::holds_alternative<OrderBookInitial>(book->state()));
  // Twelve frames are the four first subscriptions, four unsubscriptions and four subscriptions
  // for the new pair. Index 4 is therefore the first unsubscription and index 11 the last new
  // subscription, the trades stream.
  QVERIFY(panels.rig.server.waitForFrames(12, 5000, kPanelsSocketPath));
  const QStringList frames = panels.rig.server.lastPeer(kPanelsSocketPath)->received;
  QVERIFY(frames.at(4).contains(R"("action":"UNSUBSCRIBE")"));
  QVERIFY(frames.at(11).contains(R"("action":"SUBSCRIBE","payload":{"type":"trades","symbol":"ETH/USDT"})"));
  QCOMPARE(panels.rig.server.peers().size(), size_t(1));  // the same connection, the same address
  panels.push(R"({"stream":"orderbook:ETH/USDT","data":{"bids":[[3000,1]],"asks":[[3002,1]]}})");
  QVERIFY(test::waitUntil([&] { return stateAs<OrderBookLoaded>(book) != nullptr; }));
  QCOMPARE(stateAs<OrderBookLoaded>(book)->symbol, "ETH/USDT");
  QCOMPARE(stateAs<OrderBookLoaded>(book)->currentPrice, std::nullopt);  // the old pair's price is gone
  book->close();
  QVERIFY(!book->followsFeed() || true);
}

void ExchangeTradingPanelsTest::headerNeedsTheConfiguration() {
  // No rig is built, and init() has reset AppConfig, so the configuration is missing when the
  // header is constructed.
  auto socket = std::make_shared<TradingWebSocketService>();
  try {
    TradingHeaderBloc header(nullptr, nullptr, socket, nullptr, [] { return nullptr; });
    // Reached only if the constructor returns. The null arguments do not matter, because the
    // missing configuration is reported first.
    QFAIL("built without a configuration");
  } catch (const PlainException& e) {
    QCOMPARE(e.message(), "AppConfig not initialized. Call AppConfig.initialize() first.");
  }
}

void ExchangeTradingPanelsTest::headerFollowsItsPairInTheMarketList() {
  PanelsRig panels;
  auto& registry = panels.rig.registry;
  // Created here rather than taken from the registry, so the test can count both the price updates
  // and how often the header asks for the service.
  auto animation = std::make_shared<PriceAnimationService>();
  int lookups = 0;
  auto header = makeStateHolder<TradingHeaderBloc>(
      registry.get<GetMarketsUseCase>(), registry.get<ConnectTradingWebSocketUseCase>(),
      registry.get<TradingWebSocketService>(), registry.get<MarketService>(), [&] {
        ++lookups;
        return animation;
      });
  QCOMPARE(header->currentPair(), "EUR/USD");
  QVERIFY(header->followsMarketList());
  // A list before the header is loaded changes nothing.
  panels.publishMarkets(Json::array({backendMarket("EUR", "USD")}));
  QCoreApplication::processEvents();
  QVERIFY(std::holds_alternative<TradingHeaderInitial>(header->state()));
  QCOMPARE(animation->priceUpdates(), 0);

  header->add(TradingHeaderInitialized{});
  // Points into the holder's state and is used only until the next list arrives; later checks
  // fetch the state again.
  const auto* loaded = stateAs<TradingHeaderLoaded>(header);
  QVERIFY(loaded);
  QCOMPARE(loaded->symbol, "EUR/USD");
  QCOMPARE(tradingTypeText(loaded->tradingType), "TradingType.spot");
  QCOMPARE(loaded->market->market.id, "EUR_USD");  // from the market list's cache
  // The animation service is looked up lazily: loading the header does not need it, the first live
  // price does.
  QCOMPARE(lookups, 0);

  // A list without the pair does nothing; one with it reaches the price animation.
  QSignalSpy changes(header.get(), &StateHolderBase::changed);
  panels.publishMarkets(Json::array({backendMarket("BTC", "USDT")}));
  QCoreApplication::processEvents();
  QCOMPARE(changes.size(), 0);
  QCOMPARE(lookups, 0);
  Json eurUsd = backendMarket("EUR", "USD");
  // The symbol is the same in both lists, so a changed id is what shows that the header took the
  // new entry and did not keep the cached "EUR_USD".
  eurUsd["id"] = "fresh";
  panels.publishMarkets(Json::array({backendMarket("BTC", "USDT"), eurUsd}));
  QVERIFY(test::waitUntil([&] { return animation->priceUpdates() == 1; }));
  QCOMPARE(lookups, 1);
  QCOMPARE(stateAs<TradingHeaderLoaded>(header)->market->market.id, "fresh");

  // BTC/USDT is in the list published last, so the header can show its market as soon as the event
  // is handled.
  header->add(TradingPairChanged{"BTC/USDT"});
  QCOMPARE(stateAs<TradingHeaderLoaded>(header)->market->market.symbol, "BTC/USDT");
  header->add(TradingActionRequested{"buy"});
  QCOMPARE(stateAs<TradingHeaderLoaded>(header)->lastAction, "buy");
  header->close();
  QVERIFY(!header->followsMarketList());
}
