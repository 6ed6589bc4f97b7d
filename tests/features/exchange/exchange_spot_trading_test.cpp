/*
 * Checks spot trading from the order use cases up to the order tabs and the trading form, all
 * taken from the start-up registry with a local backend behind it. The form loads wallet balances
 * over HTTP, then follows the last price that arrives through the trading socket, and its state is
 * read back after each event. Placing and listing orders end in a "not available" failure, so
 * those tests check how it travels from the use case into the visible error state. The final test
 * calls the percentage calculation directly, without a registry.
 */
#include "features/exchange/exchange_spot_trading_test.h"

#include <QSignalSpy>
#include <QTest>

#include "features/exchange/data/datasources/order_remote_data_source.h"
#include "features/exchange/data/services/trading_web_socket_service.h"
#include "features/exchange/domain/usecases/order_usecases.h"
#include "features/exchange/exchange_start_up_rig.h"
#include "features/exchange/presentation/bloc/order_tabs_bloc.h"
#include "features/exchange/presentation/bloc/trading_form_bloc.h"
#include "features/wallet/data/datasources/wallet_remote_data_source.h"
#include "features/wallet/wallet_fixtures.h"
#include "support/failure_text.h"

using namespace qv;
using namespace qv::exchange;
using backend::Reply;

namespace {

const QString kSpotSocketPath = QString::fromLatin1(TradingWebSocketService::kPath);

// The text differs between operations only in its beginning, so tests pass just the operation's
// name.
QString notAvailableText(const QString& operation) {
  return operation + QStringLiteral(" is not available: the backend call is not defined");
}

// The start-up registry with SPOT wallets of 0.5 BTC and 1,000 USDT, and the
// market socket following BTC/USDT.
struct SpotRig {
  test::StartUpRig rig;

  SpotRig() {
    // The wallets are registered before a form exists, because the form asks for its balances when
    // it is initialised.
    rig.server.on("GET", wallet::WalletRemoteDataSource::kPath,
                  Reply::json(test::walletsBody(Json::array(
                      {test::walletJson("w1", "SPOT", "BTC", 0.5), test::walletJson("w2", "SPOT", "USDT", 1000)}))));
  }
  bool followBtcUsdt() {
    // The use case reports failure as a value, not an exception, so has_value is checked; the four
    // awaited frames are the feed subscriptions, after which pushed tickers count for BTC/USDT.
    auto connect = rig.registry.get<ConnectTradingWebSocketUseCase>();
    return test::await(connect->call("BTC/USDT")).has_value() && rig.server.waitForFrames(4, 5000, kSpotSocketPath);
  }
  void pushTicker(double last) {
    // The frame names no symbol, so it applies to whichever pair the socket follows.
    rig.server.push(kSpotSocketPath, Json{{"stream", "ticker"}, {"data", Json{{"last", last}}}});
  }
  std::shared_ptr<TradingFormBloc> loadedForm(const QString& symbol = "BTC/USDT", double price = 0) {
    auto form = rig.registry.get<TradingFormBloc>();
    form->add(TradingFormInitialized{symbol, price});
    // Loading waits for the wallet answer. On a timeout the caller gets a null pointer and has to
    // check it before use.
    if (!test::waitUntil([&] { return std::holds_alternative<TradingFormLoaded>(form->state()); })) return nullptr;
    return form;
  }
};

const TradingFormLoaded& formOf(const std::shared_ptr<TradingFormBloc>& form) {
  // Throws std::bad_variant_access unless the form is loaded, so callers wait for that state
  // first.
  return std::get<TradingFormLoaded>(form->state());
}

}  // namespace

void ExchangeSpotTradingTest::init() {
  // Qt Test runs init before and cleanup after each test function, so a configuration left by one
  // test cannot reach the next, even when a test stops early.
  AppConfig::resetForTesting();
}

void ExchangeSpotTradingTest::cleanup() {
  AppConfig::resetForTesting();
}

void ExchangeSpotTradingTest::orderLayerAnswersNotAvailable() {
  SpotRig spot;
  auto& registry = spot.rig.registry;
  const auto placed = test::await(registry.get<PlaceOrderUseCase>()->call(PlaceOrderParams{"BTC/USDT"}));
  // failureText puts the failure's kind before its message; the two list calls below check kind
  // and message separately or the message alone.
  QCOMPARE(test::failureText(placed), "Unknown: " + notAvailableText("Spot order placing"));
  const auto open = test::await(registry.get<GetOpenOrdersUseCase>()->call({}));
  QCOMPARE(open.error().message(), notAvailableText("Open spot orders"));
  QCOMPARE(open.error().kind(), Failure::Kind::Unknown);
  const auto history = test::await(registry.get<GetOrderHistoryUseCase>()->call({"BTC/USDT"}));
  QCOMPARE(history.error().message(), notAvailableText("Spot order history"));
  // The two list use cases are one instance each; the rest are built anew.
  QCOMPARE(registry.get<GetOpenOrdersUseCase>(), registry.get<GetOpenOrdersUseCase>());
  QCOMPARE(registry.get<GetOrderHistoryUseCase>(), registry.get<GetOrderHistoryUseCase>());
  QVERIFY(registry.get<PlaceOrderUseCase>() != registry.get<PlaceOrderUseCase>());
  QCOMPARE(spot.rig.server.requests().size(), 0);  // nothing reached the backend
}

void ExchangeSpotTradingTest::orderTabsEndInTheirErrorState() {
  SpotRig spot;
  for (const OrderTabsEvent& event :
       {OrderTabsEvent(FetchOpenOrders{}), OrderTabsEvent(FetchOrderHistory{"BTC/USDT"})}) {
    // Each event gets its own bloc, so the second run starts from the initial state and not from
    // the first run's error.
    auto tabs = spot.rig.registry.get<OrderTabsBloc>();
    QList<OrderTabsState> states;
    // The signal carries no state, so the handler reads the current one at each change and builds
    // the sequence to compare.
    QObject::connect(tabs.get(), &StateHolderBase::changed, [&] { states << tabs->state(); });
    tabs->add(event);
    QVERIFY(test::waitUntil([&] { return states.size() == 2; }));
    const QString operation =
        std::holds_alternative<FetchOpenOrders>(event) ? "Open spot orders" : "Spot order history";
    QCOMPARE(states, QList<OrderTabsState>({OrderTabsLoading{}, OrderTabsError{notAvailableText(operation)}}));
  }
}

void ExchangeSpotTradingTest::formLoadsBalancesAndFollowsThePairsPrice() {
  SpotRig spot;
  QVERIFY(spot.followBtcUsdt());
  auto form = spot.rig.registry.get<TradingFormBloc>();
  QList<TradingFormState> states;
  // Connected before the event is added, because the loading state is the first change and would
  // otherwise be missed.
  QObject::connect(form.get(), &StateHolderBase::changed, [&] { states << form->state(); });
  form->add(TradingFormInitialized{"BTC/USDT", 19'000});
  QVERIFY(test::waitUntil([&] { return states.size() == 2; }));
  QVERIFY(std::holds_alternative<TradingFormLoading>(states.at(0)));
  TradingFormLoaded expected;
  expected.symbol = "BTC/USDT";
  expected.price = 19'000;
  // Until a ticker arrives, the price given at initialisation serves as both the order price and
  // the current price.
  expected.currentPrice = 19'000;
  expected.baseCurrency = "BTC";
  expected.baseBalance = 0.5;
  expected.quoteCurrency = "USDT";
  expected.quoteBalance = 1000;
  QCOMPARE(std::get<TradingFormLoaded>(states.at(1)), expected);

  // A market order's price follows the pair's last price; a limit price stays the trader's.
  spot.pushTicker(20'000);
  QVERIFY(test::waitUntil([&] { return formOf(form).currentPrice == 20'000; }));
  QCOMPARE(formOf(form).price, 20'000);
  form->add(TradingFormPercentageSelected{50});
  // Half of 1,000 USDT is 500, and 500 / 20,000 = 0.025 BTC. This event is handled while it is
  // being added, so the result can be read without waiting.
  QCOMPARE(formOf(form).quantity, 0.025);
  form->add(TradingFormOrderTypeChanged{OrderType::limit});
  // From here the two prices part: the ticker moves currentPrice to 20,100, but the limit price
  // stays at 19,500.
  form->add(TradingFormPriceChanged{19'500});
  spot.pushTicker(20'100);
  QVERIFY(test::waitUntil([&] { return formOf(form).currentPrice == 20'100; }));
  QCOMPARE(formOf(form).price, 19'500);
  // Counts the two pushed tickers; the price given at initialisation is not one of them.
  QCOMPARE(form->livePricesReceived(), 2);

  // Closing must end the price subscription, or the socket's tickers would still reach a form that
  // is finished.
  form->close();
  QVERIFY(!form->followsLivePrice());
}

void ExchangeSpotTradingTest::formPlacesOrdersAfterChecking() {
  SpotRig spot;
  auto form = spot.loadedForm("BTC/USDT", 20'000);
  QVERIFY(form);
  QCOMPARE(formOf(form).errorMessage, "");
  // The checks run in a fixed order and stop at the first problem: amount, then price, then stop
  // price. Each step below repairs one value to bring out the next message.
  form->add(TradingFormOrderPlaced{});
  QCOMPARE(formOf(form).errorMessage, "Enter an amount greater than zero");
  form->add(TradingFormQuantityChanged{0.01});
  // A stop order needs both a price and a stop price, so it passes through all three checks.
  form->add(TradingFormOrderTypeChanged{OrderType::stop});
  form->add(TradingFormPriceChanged{0});
  form->add(TradingFormOrderPlaced{});
  QCOMPARE(formOf(form).errorMessage, "Enter a price greater than zero");
  form->add(TradingFormPriceChanged{21'000});
  form->add(TradingFormOrderPlaced{});
  QCOMPARE(formOf(form).errorMessage, "Enter a stop price greater than zero");
  form->add(TradingFormStopPriceChanged{20'500});
  // Changing the tab clears the message but keeps the quantity and prices entered, so the next
  // placing gets past the checks and reaches the use case.
  form->add(TradingFormTabChanged{OrderSide::sell});
  QCOMPARE(formOf(form).errorMessage, "");  // a new tab starts clean
  form->add(TradingFormOrderPlaced{});
  // Both conditions are needed: before placing starts, isPlacing is already false, and the message
  // alone could be seen while the order is still under way.
  QVERIFY(test::waitUntil([&] { return !formOf(form).isPlacing && !formOf(form).errorMessage.isEmpty(); }));
  const TradingFormLoaded& placed = formOf(form);
  QCOMPARE(placed.errorMessage, notAvailableText("Spot order placing"));
  QCOMPARE(placed.quantity, 0.01);  // nothing was placed: the form keeps the order
  QCOMPARE(placed.tab, OrderSide::sell);
  QCOMPARE(placed.stopPrice, 20'500);
}

void ExchangeSpotTradingTest::formIgnoresEventsUntilLoaded() {
  SpotRig spot;
  // Until the balances arrive the form stays in TradingFormLoading.
  auto form = spot.rig.registry.get<TradingFormBloc>();
  QSignalSpy changes(form.get(), &StateHolderBase::changed);
  // One event of each kind that changes a loaded form, sent once before initialisation and again
  // during loading.
  const QList<TradingFormEvent> events = {TradingFormTabChanged{OrderSide::sell},
                                          TradingFormOrderTypeChanged{OrderType::limit},
                                          TradingFormPriceChanged{1},
                                          TradingFormQuantityChanged{1},
                                          TradingFormPercentageSelected{50},
                                          TradingFormOrderPlaced{},
                                          TradingFormStopPriceChanged{1},
                                          TradingFormCurrentPriceUpdated{1}};
  for (const TradingFormEvent& e : events) form->add(e);
  QCOMPARE(changes.size(), 0);  // TradingFormInitial
  form->add(TradingFormInitialized{"BTC/USDT"});
  // The form enters the loading state while the event is being added, and the event loop has not
  // run since, so the balances cannot have arrived yet.
  QVERIFY(std::holds_alternative<TradingFormLoading>(form->state()));
  for (const TradingFormEvent& e : events) form->add(e);
  QCOMPARE(changes.size(), 1);  // still TradingFormLoading
  QVERIFY(test::waitUntil([&] { return std::holds_alternative<TradingFormLoaded>(form->state()); }));
  // Default values after loading show that the early events were dropped and not kept for later.
  QCOMPARE(formOf(form).tab, OrderSide::buy);
  QCOMPARE(formOf(form).quantity, 0);
}

void ExchangeSpotTradingTest::initializingTwiceKeepsOneSubscription() {
  SpotRig spot;
  QVERIFY(spot.followBtcUsdt());
  auto form = spot.rig.registry.get<TradingFormBloc>();
  form->add(TradingFormInitialized{"BTC/USDT"});
  // Sent while the first initialisation is still loading, so two handlers overlap; the test waits
  // until neither is running.
  form->add(TradingFormInitialized{"BTC/USDT"});
  QVERIFY(test::waitUntil([&] { return form->runningHandlers() == 0; }));
  QVERIFY(std::holds_alternative<TradingFormLoaded>(form->state()));
  spot.pushTicker(20'000);
  QVERIFY(test::waitUntil([&] { return formOf(form).currentPrice == 20'000; }));
  // A different price lets the wait tell the second ticker from the first. With two subscriptions
  // the count below would reach 4.
  spot.pushTicker(20'001);
  QVERIFY(test::waitUntil([&] { return formOf(form).currentPrice == 20'001; }));
  QCOMPARE(form->livePricesReceived(), 2);  // one per ticker, not two
}

void ExchangeSpotTradingTest::percentageSpendsTheTabsBalance_data() {
  // Side and type travel as int and are cast back to their enums in the test, so the enums need no
  // meta-type registration for the data table.
  QTest::addColumn<int>("side");
  QTest::addColumn<int>("type");
  QTest::addColumn<double>("price");
  QTest::addColumn<double>("percentage");
  QTest::addColumn<double>("quantity");
  // A form with 0.5 BTC and 1,000 USDT; the last price is 20,000.
  QTest::newRow("buy market half") << int(OrderSide::buy) << int(OrderType::market) << 0.0 << 50.0 << 0.025;
  // A limit order divides by its own price instead of the last one: 1,000 / 10,000 = 0.1.
  QTest::newRow("buy limit at its own price")
      << int(OrderSide::buy) << int(OrderType::limit) << 10'000.0 << 100.0 << 0.1;
  // Selling spends the base balance, so no price is involved: 25 % of 0.5 is 0.125.
  QTest::newRow("sell quarter of the base") << int(OrderSide::sell) << int(OrderType::market) << 0.0 << 25.0 << 0.125;
  // 150 % is held to 100 %, which gives the whole 0.5 and not 0.75.
  QTest::newRow("above 100 spends all") << int(OrderSide::sell) << int(OrderType::market) << 0.0 << 150.0 << 0.5;
}

void ExchangeSpotTradingTest::percentageSpendsTheTabsBalance() {
  QFETCH(int, side);
  QFETCH(int, type);
  QFETCH(double, price);
  QFETCH(double, percentage);
  QFETCH(double, quantity);
  TradingFormLoaded form;
  form.tab = OrderSide(side);
  form.orderType = OrderType(type);
  form.price = price;
  form.currentPrice = 20'000;
  form.baseBalance = 0.5;
  form.quoteBalance = 1000;
  QCOMPARE(quantityForPercentage(form, percentage), quantity);
  // Buying divides by a price. With both prices at 0 the result must be 0 and not an infinite
  // quantity; selling does not depend on a price, so it is left out of this check.
  form.currentPrice = 0;
  form.price = 0;
  if (OrderSide(side) == OrderSide::buy) QCOMPARE(quantityForPercentage(form, percentage), 0.0);  // no price known
}
