/*
 * Runs the futures header, form, order book, chart, order and position holders as the start-up
 * registry builds them, against a loopback server and a clock moved by hand. A test adds events,
 * waits until the holder is idle and compares the states it went through, written as texts by a
 * describe function. Markets and wallets come over HTTP. Placing and listing orders, changing the
 * leverage, listing positions and connecting the socket end in a not-available failure, so their
 * tests check how a holder shows that and what it ignores afterwards.
 */
#include "features/exchange/exchange_futures_holders_test.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

#include "core/errors/repo_call.h"
#include "core/services/maintenance_service.h"
#include "features/exchange/data/datasources/futures_remote_data_sources.h"
#include "features/exchange/data/services/futures_web_socket_service.h"
#include "features/exchange/domain/usecases/futures_usecases.h"
#include "features/exchange/exchange_start_up_rig.h"
#include "features/exchange/presentation/bloc/futures_chart_bloc.h"
#include "features/exchange/presentation/bloc/futures_form_bloc.h"
#include "features/exchange/presentation/bloc/futures_header_bloc.h"
#include "features/exchange/presentation/bloc/futures_list_blocs.h"
#include "features/exchange/presentation/bloc/futures_order_book_bloc.h"
#include "features/wallet/data/datasources/wallet_remote_data_source.h"
#include "support/state_recorder.h"

using namespace qv;
using namespace qv::exchange;
using backend::Reply;
using test::stateAs;

namespace {

const QString kMarketsPath = FuturesMarketRemoteDataSourceImpl::kPath;

// The two markets name their pair in different ways: f1 by lower-case currency and pair, which
// becomes BTC/USDT, and f2 by a ready symbol. Only f1 carries a funding rate.
Json futuresMarkets() {
  return Json::parse(R"({"data":[
    {"id":"f1","currency":"btc","pair":"usdt","price":65000,"change":150,"metadata":{"fundingRate":0.0003}},
    {"id":"f2","symbol":"ETH/BTC","price":0.05,"change":-0.001}]})");
}

// The id joins type and currency, which keeps the wallets below distinct.
Json wallet(const std::string& type, const std::string& currency, double balance) {
  return Json{{"id", type + currency},
              {"userId", "u1"},
              {"type", type},
              {"currency", currency},
              {"balance", balance},
              {"inOrder", 0},
              {"address", nullptr},
              {"icon", nullptr},
              {"status", true},
              {"createdAt", "2024-01-02T03:04:05.006Z"},
              {"updatedAt", "2024-02-03T04:05:06.007Z"}};
}

void answerWallets(test::StartUpRig& rig) {
  // The SPOT wallet shares its currency with a FUTURES one, so a lookup by currency alone could
  // give 7 instead of 250. The BTC wallet serves the market quoted in BTC.
  rig.server.on("GET", wallet::WalletRemoteDataSource::kPath,
                Reply::json(Json{{"items", Json::array({wallet("SPOT", "USDT", 7), wallet("FUTURES", "USDT", 250),
                                                        wallet("FUTURES", "BTC", 2)})}}));
}

// A missing market or balance is written as "-", which keeps an unknown balance apart from a
// balance of 0.
QString describeHeader(const FuturesHeaderState& state) {
  if (std::holds_alternative<FuturesHeaderInitial>(state)) return "Initial";
  if (std::holds_alternative<FuturesHeaderLoading>(state)) return "Loading";
  if (std::holds_alternative<FuturesHeaderNoMarket>(state)) return "NoMarket";
  if (const auto* e = std::get_if<FuturesHeaderError>(&state)) return "Error(" + e->message + ")";
  // Reached only when the state is none of those above. A new alternative needs its own line
  // before this one, or std::get throws.
  const auto& l = std::get<FuturesHeaderLoaded>(state);
  return QStringLiteral("Loaded(%1 %2 %3 %4 balance=%5)")
      .arg(l.market ? l.market->symbol : QStringLiteral("-"))
      .arg(l.price)
      .arg(l.change)
      .arg(l.lastPrice)
      .arg(l.balance ? QString::number(*l.balance) : QStringLiteral("-"));
}

// Waits for the holder to leave its handlers and gives the states it went through.
template <class Holder>
QStringList statesAfter(test::StateRecorder<Holder>& recorder) {
  // take() also empties the record, so each call gives the states since the one before. An empty
  // list therefore means that the latest events changed nothing.
  recorder.waitIdle();
  return recorder.take();
}

}  // namespace

// The configuration is shared by the whole process, so it is reset both before and after each test
// function.
void ExchangeFuturesHoldersTest::init() {
  AppConfig::resetForTesting();
}

void ExchangeFuturesHoldersTest::cleanup() {
  AppConfig::resetForTesting();
}

// The countdown runs to the next of 00:00, 08:00 and 16:00. Exactly on such a time it starts over
// at eight hours instead of showing zero; 23:15 leaves 45 minutes to midnight.
void ExchangeFuturesHoldersTest::fundingCountdown_data() {
  QTest::addColumn<QTime>("now");
  QTest::addColumn<QString>("countdown");
  QTest::newRow("just before eight") << QTime(7, 59, 30) << "00:00:30";
  QTest::newRow("at eight") << QTime(8, 0, 0) << "08:00:00";
  QTest::newRow("late evening") << QTime(23, 15, 0) << "00:45:00";
  QTest::newRow("midnight") << QTime(0, 0, 0) << "08:00:00";
  QTest::newRow("before sixteen") << QTime(15, 59, 59) << "00:00:01";
  QTest::newRow("after sixteen") << QTime(16, 0, 1) << "07:59:59";
}

void ExchangeFuturesHoldersTest::fundingCountdown() {
  QFETCH(QTime, now);
  QFETCH(QString, countdown);
  // The namespace has to be written out: inside this class the plain name means the test function,
  // which hides the free function.
  QCOMPARE(exchange::fundingCountdown(QDateTime(QDate(2026, 3, 10), now)), countdown);
}

void ExchangeFuturesHoldersTest::headerLoadsTheFirstMarketWithItsFuturesBalanceAndTicks() {
  test::StartUpRig rig;
  rig.server.on("GET", kMarketsPath, Reply::json(futuresMarkets()));
  answerWallets(rig);
  // The rig may hold timers of its own, so the test compares against this count. The header starts
  // its one timer when it is created, before any event.
  const int timersBefore = rig.clock.activeTimers();
  auto header = rig.registry.get<FuturesHeaderBloc>();
  QCOMPARE(rig.clock.activeTimers(), timersBefore + 1);
  test::StateRecorder<FuturesHeaderBloc> states(*header, describeHeader);
  header->add(FuturesHeaderInitialized{});
  // The first listed market is chosen. The balance is that of the FUTURES wallet in the quote
  // currency, so 250 and not the 7 of the SPOT wallet.
  QCOMPARE(statesAfter(states), QStringList({"Loading", "Loaded(BTC/USDT 65000 150 65000 balance=250)"}));
  // A copy, because the ticks below replace the header's state and the old countdown is compared
  // at the end.
  const FuturesHeaderLoaded loaded = *stateAs<FuturesHeaderLoaded>(header);
  QCOMPARE(loaded.market->id, "f1");
  QCOMPARE(loaded.fundingRate, 0.0003);
  // The market answer has neither a mark price nor a leverage, so this and the next line check the
  // values used in their absence.
  QCOMPARE(loaded.markPrice, 0.0);
  QCOMPARE(loaded.leverage, 100);
  QCOMPARE(loaded.quoteCurrency, QString("USDT"));
  QCOMPARE(loaded.fundingCountdown, exchange::fundingCountdown(rig.clock.now()));
  // The futures socket has no connection to offer: the header keeps its REST figures.
  QVERIFY(!header->followsTicker());

  // Each second re-emits the header with a fresh countdown.
  for (int second = 1; second <= 3; ++second) {
    rig.clock.advance(1000);
    // Exactly one state per 1000 ms; take() clears it before the next round.
    QCOMPARE(states.take().size(), 1);
    QCOMPARE(stateAs<FuturesHeaderLoaded>(header)->fundingCountdown, exchange::fundingCountdown(rig.clock.now()));
  }
  QVERIFY(stateAs<FuturesHeaderLoaded>(header)->fundingCountdown != loaded.fundingCountdown);

  header->add(FuturesHeaderSymbolChanged{"ETH/BTC"});
  // No "Loading" appears between the two markets, as the new one is picked from the list already
  // held. The quote currency is now BTC, so the balance is 2.
  QCOMPARE(statesAfter(states), QStringList({"Loaded(ETH/BTC 0.05 -0.001 0.05 balance=2)"}));
  header->add(FuturesHeaderSymbolChanged{"XRP/USDT"});  // not listed
  QCOMPARE(statesAfter(states), QStringList());

  header->close();
  // Closing ends the header's timer. The five seconds that follow would otherwise bring five more
  // states.
  QCOMPARE(rig.clock.activeTimers(), timersBefore);
  rig.clock.advance(5000);
  QCOMPARE(states.take(), QStringList());
}

void ExchangeFuturesHoldersTest::headerServerMaintenanceEndsWithoutError() {
  test::StartUpRig rig;
  // Through ApiClient a bare 503 reads "Server error occurred"; the server's own message names it.
  rig.server.on("GET", kMarketsPath, Reply::json(Json{{"message", "Upstream 503: futures desk offline"}}, 503));
  auto maintenance = rig.registry.get<MaintenanceService>();
  // The spy is attached before the header loads, so it catches the one change to maintenance mode
  // that the failed fetch causes.
  QSignalSpy published(maintenance.get(), &MaintenanceService::maintenanceStream);
  auto header = rig.registry.get<FuturesHeaderBloc>();
  test::StateRecorder<FuturesHeaderBloc> states(*header, describeHeader);
  header->add(FuturesHeaderInitialized{});
  // The failure becomes a loaded header without a market, price or balance instead of an error
  // state.
  QCOMPARE(statesAfter(states), QStringList({"Loading", "Loaded(- 0 0 0 balance=-)"}));
  QVERIFY(maintenance->isMaintenanceMode());
  QCOMPARE(published.size(), 1);
  QCOMPARE(published.front().front().toBool(), true);
  // With no market to read a rate from, the default is used.
  QCOMPARE(stateAs<FuturesHeaderLoaded>(header)->fundingRate, kDefaultFundingRate);
}

void ExchangeFuturesHoldersTest::headerEdgeCases() {
  {  // a ticker during the load is remembered, not shown
    test::StartUpRig rig;
    rig.server.on("GET", kMarketsPath, Reply::json(futuresMarkets()));
    answerWallets(rig);
    auto header = rig.registry.get<FuturesHeaderBloc>();
    test::StateRecorder<FuturesHeaderBloc> states(*header, describeHeader);
    header->add(FuturesHeaderInitialized{});
    // add() runs the handler up to its first wait, so the loading state can be seen without any
    // waiting in the test.
    QVERIFY(stateAs<FuturesHeaderLoading>(header));
    header->add(FuturesTickerUpdated{64000, -1});
    // Reads the record without emptying it, which is why "Loading" appears again in the list
    // below.
    QCOMPARE(states.states, QStringList({"Loading"}));
    QCOMPARE(header->lastPrice(), 64000.0);
    // The price and the change are those of the market list, 65000 and 150; only the last price
    // keeps the 64000 that arrived during the load.
    QCOMPARE(statesAfter(states), QStringList({"Loading", "Loaded(BTC/USDT 65000 150 64000 balance=250)"}));
    header->add(FuturesTickerUpdated{66000, 2});
    // Once the header is loaded, a ticker replaces the price, the change and the last price
    // together, and the balance stays.
    QCOMPARE(statesAfter(states), QStringList({"Loaded(BTC/USDT 66000 2 66000 balance=250)"}));
  }
  {  // an empty list
    // init() runs once per test function, so each further block resets the configuration itself
    // before it builds its rig.
    AppConfig::resetForTesting();
    test::StartUpRig rig;
    rig.server.on("GET", kMarketsPath, Reply::json(Json::array()));
    auto header = rig.registry.get<FuturesHeaderBloc>();
    test::StateRecorder<FuturesHeaderBloc> states(*header, describeHeader);
    header->add(FuturesHeaderInitialized{});
    QCOMPARE(statesAfter(states), QStringList({"Loading", "NoMarket"}));
    rig.clock.advance(1000);  // the tick re-emits only a loaded header
    QCOMPARE(states.take(), QStringList());
  }
  {  // a failure without a sign of maintenance
    AppConfig::resetForTesting();
    test::StartUpRig rig;
    // Unlike the maintenance test's message, this one does not mention 503, so the failure is
    // shown as an error and the mode stays off.
    rig.server.on("GET", kMarketsPath, Reply::json(Json{{"message", "Futures desk closed"}}, 500));
    auto header = rig.registry.get<FuturesHeaderBloc>();
    test::StateRecorder<FuturesHeaderBloc> states(*header, describeHeader);
    header->add(FuturesHeaderInitialized{});
    QCOMPARE(statesAfter(states), QStringList({"Loading", "Error(Futures desk closed)"}));
    QVERIFY(!rig.registry.get<MaintenanceService>()->isMaintenanceMode());
  }
  {  // maintenance already on: no fetch
    AppConfig::resetForTesting();
    test::StartUpRig rig;
    // Set before the header is asked to load. The request count of 0 proves that the header looks
    // at the mode before it fetches.
    rig.registry.get<MaintenanceService>()->setMaintenanceMode(true);
    auto header = rig.registry.get<FuturesHeaderBloc>();
    test::StateRecorder<FuturesHeaderBloc> states(*header, describeHeader);
    header->add(FuturesHeaderInitialized{});
    QCOMPARE(statesAfter(states), QStringList({"Loading", "Loaded(- 0 0 0 balance=-)"}));
    QCOMPARE(rig.server.countTo(kMarketsPath), 0);
  }
  {  // a balance that cannot be read
    AppConfig::resetForTesting();
    test::StartUpRig rig;
    rig.server.on("GET", kMarketsPath, Reply::json(futuresMarkets()));
    // Only the wallets fail. The header still loads, the balance stays unknown, and the quote
    // currency is taken from the market.
    rig.server.on("GET", wallet::WalletRemoteDataSource::kPath, Reply::json(Json{{"message", "Wallets down"}}, 500));
    auto header = rig.registry.get<FuturesHeaderBloc>();
    test::StateRecorder<FuturesHeaderBloc> states(*header, describeHeader);
    header->add(FuturesHeaderInitialized{});
    QCOMPARE(statesAfter(states), QStringList({"Loading", "Loaded(BTC/USDT 65000 150 65000 balance=-)"}));
    QCOMPARE(stateAs<FuturesHeaderLoaded>(header)->quoteCurrency, QString("USDT"));
  }
}

namespace {

// Orders that wait for the clock before failing, so the form stays loading meanwhile.
class SlowFuturesOrders : public FuturesOrderRepository {
 public:
  // Keeps a reference, so the clock has to outlive the repository and any order still waiting on
  // it.
  explicit SlowFuturesOrders(Clock& clock) : clock_(clock) {}
  QCoro::Task<Result<FuturesOrderEntity>> placeOrder(PlaceFuturesOrderParams params) override {
    // Recorded before the wait, so a call counts from the moment it is made, even while its answer
    // is pending.
    placed.append(params);
    Clock& clock = clock_;
    // Ends when the test moves its clock forward by 1000 ms; until then the form stays in its
    // loading state.
    co_await clock.delay(1000);
    co_return fail(ServerFailure("Margin too low"));
  }
  QCoro::Task<Result<QList<FuturesOrderEntity>>> getOrders(GetFuturesOrdersParams) override {
    co_return QList<FuturesOrderEntity>();
  }
  QCoro::Task<Result<void>> cancelOrder(CancelFuturesOrderParams) override { co_return Result<void>(); }

  QList<PlaceFuturesOrderParams> placed;

 private:
  Clock& clock_;
};

// The price is not part of the text, so a change of price repeats the text before it. A message is
// added in brackets only when there is one.
QString describeForm(const FuturesFormState& state) {
  if (std::holds_alternative<FuturesFormLoading>(state)) return "Loading";
  const auto& f = std::get<FuturesFormLoaded>(state);
  return QStringLiteral("%1 %2 %3 %4%5")
      .arg(f.orderType, f.side)
      .arg(f.amount)
      .arg(f.leverage)
      .arg(f.message ? " (" + *f.message + ")" : QString());
}

}  // namespace

void ExchangeFuturesHoldersTest::formDefaultsFieldsAndSubmission() {
  test::StartUpRig rig;
  auto form = rig.registry.get<FuturesFormBloc>();
  // The state before any initialization: side BUY and amount 100. Initializing for a symbol turns
  // this into side long and amount 0, and the leverage stays 10.
  QCOMPARE(describeForm(form->state()), "market BUY 100 10");
  QVERIFY(!stateAs<FuturesFormLoaded>(form)->price && !stateAs<FuturesFormLoaded>(form)->stopLoss &&
          !stateAs<FuturesFormLoaded>(form)->takeProfit);
  test::StateRecorder<FuturesFormBloc> states(*form, describeForm);
  form->add(FuturesFormInitialized{"BTC/USDT"});
  form->add(FuturesFormAmountChanged{2.5});
  form->add(FuturesFormSideChanged{"short"});
  form->add(FuturesFormLeverageChanged{25});
  form->add(FuturesFormPriceChanged{64000});
  // Five events give five states. The last two read the same because the price, checked on the
  // next line, is not in the text.
  QCOMPARE(statesAfter(states), QStringList({"market long 0 10", "market long 2.5 10", "market short 2.5 10",
                                             "market short 2.5 25", "market short 2.5 25"}));
  QCOMPARE(stateAs<FuturesFormLoaded>(form)->price, 64000.0);
  // Placing and changing the leverage answer the not-available failure, shown in the form.
  form->add(FuturesFormOrderSubmitted{});
  form->add(FuturesFormLeverageUpdated{});
  const QString placing = notAvailableFailure(FuturesOrderRemoteDataSourceImpl::kPlaceOperation).message();
  const QString leverage = notAvailableFailure(FuturesPositionRemoteDataSourceImpl::kLeverageOperation).message();
  // Each attempt goes through "Loading" and returns to the fields as they were, with the failure's
  // text attached. A failed order therefore does not cost the user the input.
  QCOMPARE(statesAfter(states), QStringList({"Loading", "market short 2.5 25 (" + placing + ")", "Loading",
                                             "market short 2.5 25 (" + leverage + ")"}));

  // While an order is under way the fields stay as they are.
  auto orders = std::make_shared<SlowFuturesOrders>(rig.clock);
  // Built by hand so that placing goes through the slow repository; the use case for the leverage
  // is the registry's own.
  auto slowForm = makeStateHolder<FuturesFormBloc>(std::make_shared<PlaceFuturesOrderUseCase>(orders),
                                                   rig.registry.get<ChangeLeverageUseCase>());
  test::StateRecorder<FuturesFormBloc> slowStates(*slowForm, describeForm);
  slowForm->add(FuturesFormInitialized{"ETH/USDT"});
  slowForm->add(FuturesFormAmountChanged{3});
  slowForm->add(FuturesFormSubmitted{});
  // The order is now waiting on the clock, which gives the next two events a loading form to meet.
  QVERIFY(stateAs<FuturesFormLoading>(slowForm));
  slowForm->add(FuturesFormAmountChanged{9});
  slowForm->add(FuturesFormOrderSubmitted{});  // taken while loading: stops after the loading state
  // One "Loading" is recorded for both submissions, and the amount of 9 leaves no trace.
  QCOMPARE(slowStates.take(), QStringList({"market long 0 10", "market long 3 10", "Loading"}));
  rig.clock.advance(1000);
  // The amount is 3 again after the failure, so the fields from before the submission are
  // restored.
  QCOMPARE(statesAfter(slowStates), QStringList({"market long 3 10 (Margin too low)"}));
  // The second submission did not reach the repository, so no order is placed twice.
  QCOMPARE(orders->placed.size(), 1);
  // The order carries the amount from before the submission, no price, and the form's default
  // leverage of 10.
  QCOMPARE(orders->placed.front(), (PlaceFuturesOrderParams{"ETH/USDT", "market", "long", 3, std::nullopt, 10}));
}

void ExchangeFuturesHoldersTest::orderBookSharesTheOneFuturesSocket() {
  test::StartUpRig rig;
  const auto describe = [](const FuturesOrderBookState& state) -> QString {
    if (std::holds_alternative<FuturesOrderBookInitial>(state)) return "Initial";
    if (std::holds_alternative<FuturesOrderBookLoading>(state)) return "Loading";
    if (const auto* l = std::get_if<FuturesOrderBookLoaded>(&state)) return QString("Loaded(%1)").arg(l->data.spread);
    if (const auto* e = std::get_if<FuturesOrderBookError>(&state)) return "Error(" + e->message + ")";
    return "Disconnected";
  };
  // The registry gives two separate holders here, while the socket service behind them is one
  // shared object.
  auto first = rig.registry.get<FuturesOrderBookBloc>();
  auto second = rig.registry.get<FuturesOrderBookBloc>();
  test::StateRecorder<FuturesOrderBookBloc> firstStates(*first, describe);
  test::StateRecorder<FuturesOrderBookBloc> secondStates(*second, describe);
  first->add(FuturesOrderBookConnectRequested{});
  const QString notAvailable = NotAvailableException(FuturesWebSocketService::kConnectOperation).message();
  QCOMPARE(statesAfter(firstStates), QStringList({"Loading", "Error(" + notAvailable + ")"}));
  // After the failed connection the holder is not subscribed to the socket's books. The next event
  // is therefore added by hand.
  QVERIFY(!first->followsBooks());
  OrderBookData book;
  book.spread = 1.5;
  first->add(FuturesOrderBookDataReceived{book});
  // A book that arrives is shown even though the state before it was an error.
  QCOMPARE(statesAfter(firstStates), QStringList({"Loaded(1.5)"}));

  // A holder that never connected still ends disconnected.
  second->add(FuturesOrderBookDisconnectRequested{});
  QCOMPARE(statesAfter(secondStates), QStringList({"Disconnected"}));

  // Closing one holder disconnects the one shared socket: its channel unsubscribes and closes.
  const QString path = QStringLiteral("/futures-shared");
  QWebSocket channel;
  // A real connection to the loopback server, on a path of its own so that its frames can be
  // counted apart.
  channel.open(QUrl(rig.server.wsBaseUrl() + path));
  QVERIFY(test::waitUntil([&] { return channel.state() == QAbstractSocket::ConnectedState; }));
  auto socket = rig.registry.get<FuturesWebSocketService>();
  // Connecting through the service ends in a failure here, so the open channel is put in place
  // directly, with the symbol it is meant to serve.
  socket->attachChannelForTesting(&channel, "BTC/USDT");
  QVERIFY(socket->isConnected());
  // The second holder is still alive, yet the socket closes. Holders are not counted, so whichever
  // one closes first ends the connection for all.
  first->close();
  // Two ends are watched: the frames as they reach the server, and then the client's channel until
  // it is closed.
  QVERIFY(rig.server.waitForFrames(3, 5000, path));
  QVERIFY(test::waitUntil([&] { return channel.state() == QAbstractSocket::UnconnectedState; }));
  QVERIFY(!socket->isConnected());
  // Disconnecting also clears the symbol.
  QCOMPARE(socket->currentSymbol(), QString());
}

void ExchangeFuturesHoldersTest::chartLoadsTheMarketAndResets() {
  test::StartUpRig rig;
  rig.server.on("GET", kMarketsPath, Reply::json(futuresMarkets()));
  const auto describe = [](const FuturesChartState& state) -> QString {
    if (std::holds_alternative<FuturesChartInitial>(state)) return "Initial";
    if (std::holds_alternative<FuturesChartLoading>(state)) return "Loading";
    if (const auto* e = std::get_if<FuturesChartError>(&state)) return "Error(" + e->message + ")";
    const auto& l = std::get<FuturesChartLoaded>(state);
    return QString("Loaded(%1 %2 %3 %4 %5 points=%6)")
        .arg(l.symbol)
        .arg(l.price)
        .arg(l.change)
        .arg(l.timeframe)
        .arg(l.isExpanded ? "expanded" : "compact")
        .arg(l.points.size());
  };
  auto chart = rig.registry.get<FuturesChartBloc>();
  test::StateRecorder<FuturesChartBloc> states(*chart, describe);
  // Neither event is kept for later: after the load below the chart is compact and on "1h", not
  // expanded and on "4h".
  chart->add(FuturesChartExpansionToggled{});  // nothing shown yet
  chart->add(FuturesChartTimeframeChanged{"4h"});
  QCOMPARE(statesAfter(states), QStringList());
  chart->add(FuturesChartInitialized{});
  // The chart is already loading when add() returns, so the toggle on the next line meets the
  // loading state and is dropped.
  QVERIFY(stateAs<FuturesChartLoading>(chart));
  chart->add(FuturesChartExpansionToggled{});  // still loading
  // Loading fetches the market but no history, so the chart starts with no points.
  QCOMPARE(statesAfter(states), QStringList({"Loading", "Loaded(BTC/USDT 65000 150 1h compact points=0)"}));
  QVERIFY(chart->followsLiveData());
  chart->add(FuturesChartExpansionToggled{});
  chart->add(FuturesChartTimeframeChanged{"4h"});
  TickerEntity ticker;
  ticker.symbol = "BTC/USDT";
  ticker.last = 1;
  chart->add(FuturesChartDataReceived{ticker});
  // Three events give two states. The ticker with a last price of 1 emits nothing, and the price
  // stays 65000.
  QCOMPARE(statesAfter(states), QStringList({"Loaded(BTC/USDT 65000 150 1h expanded points=0)",
                                             "Loaded(BTC/USDT 65000 150 4h expanded points=0)"}));
  chart->add(FuturesChartReset{});
  QCOMPARE(statesAfter(states), QStringList({"Initial"}));
  QVERIFY(chart->points().isEmpty());
  // Resetting also ends the subscription to live data, so a late ticker cannot reach a chart that
  // was cleared.
  QVERIFY(!chart->followsLiveData());

  // Replaces the earlier market answer. Where the header has a state of its own for an empty list,
  // the chart reports an error.
  rig.server.on("GET", kMarketsPath, Reply::json(Json::array()));
  chart->add(FuturesChartInitialized{});
  QCOMPARE(statesAfter(states), QStringList({"Loading", "Error(" + FuturesChartBloc::kNoMarketMessage + ")"}));
}

void ExchangeFuturesHoldersTest::ordersAndPositionsEndInTheirErrorStates() {
  test::StartUpRig rig;
  auto orders = rig.registry.get<FuturesOrdersBloc>();
  QCOMPARE(orders->statusFilter(), OrderStatusFilter::all);
  // Checks the number behind the filter as well, so "all" has to stay at 0 if values are added or
  // reordered.
  QCOMPARE(static_cast<int>(OrderStatusFilter::all), 0);
  const auto describeOrders = [](const FuturesOrdersState& state) -> QString {
    if (std::holds_alternative<FuturesOrdersInitial>(state)) return "Initial";
    if (std::holds_alternative<FuturesOrdersLoading>(state)) return "Loading";
    if (const auto* e = std::get_if<FuturesOrdersError>(&state)) return "Error(" + e->message + ")";
    return QString("Loaded(%1)").arg(std::get<FuturesOrdersLoaded>(state).orders.size());
  };
  test::StateRecorder<FuturesOrdersBloc> orderStates(*orders, describeOrders);
  orders->add(FuturesOrderCancelRequested{"o1"});  // nothing loaded: ignored
  QCOMPARE(statesAfter(orderStates), QStringList());
  orders->add(FuturesOrdersLoadRequested{});
  const QString ordersText = notAvailableFailure(FuturesOrderRemoteDataSourceImpl::kListOperation).message();
  QCOMPARE(statesAfter(orderStates), QStringList({"Loading", "Error(" + ordersText + ")"}));
  // The filter is remembered even while no list is loaded, but emits no state. The cancel request
  // after it is ignored, as there is no order to cancel.
  orders->add(FuturesOrdersFilterChanged{OrderStatusFilter::filled});
  orders->add(FuturesOrderCancelRequested{"o1"});
  QCOMPARE(statesAfter(orderStates), QStringList());
  QCOMPARE(orders->statusFilter(), OrderStatusFilter::filled);

  // The statuses are written in different cases on purpose of the checks below: "OPEN", "filled"
  // and "Cancelled" each have to match their filter.
  const QList<FuturesOrderEntity> list = {{"1", "BTC/USDT", "long", "limit", "OPEN"},
                                          {"2", "BTC/USDT", "short", "limit", "filled"},
                                          {"3", "ETH/USDT", "long", "market", "Cancelled"}};
  QCOMPARE(ordersMatching(list, OrderStatusFilter::all).size(), 3);
  QCOMPARE(ordersMatching(list, OrderStatusFilter::open).front().id, "1");
  QCOMPARE(ordersMatching(list, OrderStatusFilter::filled).front().id, "2");
  QCOMPARE(ordersMatching(list, OrderStatusFilter::cancelled).front().id, "3");

  auto positions = rig.registry.get<FuturesPositionsBloc>();
  const auto describePositions = [](const FuturesPositionsState& state) -> QString {
    if (std::holds_alternative<FuturesPositionsInitial>(state)) return "Initial";
    if (std::holds_alternative<FuturesPositionsLoading>(state)) return "Loading";
    if (const auto* e = std::get_if<FuturesPositionsError>(&state)) return "Error(" + e->message + ")";
    return QString("Loaded(%1)").arg(std::get<FuturesPositionsLoaded>(state).positions.size());
  };
  test::StateRecorder<FuturesPositionsBloc> positionStates(*positions, describePositions);
  // Nothing is loaded, so there is no position to close and no state follows.
  positions->add(FuturesPositionCloseRequested{"p1"});
  QCOMPARE(statesAfter(positionStates), QStringList());
  // A refresh works without an earlier load and passes through "Loading" like one.
  positions->add(FuturesPositionsRefreshRequested{});
  const QString positionsText = notAvailableFailure(FuturesPositionRemoteDataSourceImpl::kListOperation).message();
  QCOMPARE(statesAfter(positionStates), QStringList({"Loading", "Error(" + positionsText + ")"}));
  positions->add(FuturesPositionCloseRequested{"p1"});
  QCOMPARE(statesAfter(positionStates), QStringList());
  // Not one request reached the server, so the not-available failures are decided on the client's
  // side.
  QVERIFY(rig.server.requests().isEmpty());
}
