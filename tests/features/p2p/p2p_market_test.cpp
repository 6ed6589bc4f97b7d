/*
 * Runs the P2P market code against a scripted backend, from reading single JSON records up to the
 * states a bloc shows. P2PMarketStack joins data sources, repository and use cases to that server
 * and to a network that can be switched off. A test scripts replies, adds an event to the bloc,
 * waits until the recorder is idle and compares the states as text, which describeMarket and
 * describeProfile produce. Dashboard, reviews and user profile are tested without data sources,
 * since their calls end in a "not available" failure. The last test takes the same kinds of
 * objects from the service registry.
 */
#include "features/p2p/p2p_market_test.h"

#include <QTest>

#include "core/errors/exceptions.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/user_data_cleaner.h"
#include "features/auth/backend_fixture.h"
#include "features/p2p/data/datasources/p2p_local_data_source.h"
#include "features/p2p/data/datasources/p2p_market_remote_data_source.h"
#include "features/p2p/data/datasources/p2p_remote_data_source.h"
#include "features/p2p/data/repositories/p2p_market_repository_impl.h"
#include "features/p2p/data/repositories/p2p_profile_repositories_impl.h"
#include "features/p2p/p2p_fixtures.h"
#include "features/p2p/p2p_registrations.h"
#include "features/p2p/p2p_registry_fixture.h"
#include "features/p2p/presentation/bloc/p2p_market_bloc.h"
#include "features/p2p/presentation/bloc/p2p_user_profile_bloc.h"
#include "injection/service_registry.h"
#include "support/failure_text.h"
#include "support/state_recorder.h"
#include "support/switchable_network_info.h"

using namespace qv;
using namespace qv::p2p;
using backend::Reply;
using test::with;
using test::without;

namespace {

// Complete statistics from which rows derive bad ones through `with` and `without`. Expected texts
// repeat its values, such as the 120 trades in marketRetryLoadsAgain, so change both together.
Json marketStatsJson() {
  return Json{{"totalTrades", 120},
              {"totalVolume", 1500.5},
              {"avgTradeSize", 12.5},
              {"activeTrades", 7},
              {"last24hTrades", 9},
              {"last24hVolume", 88.25},
              {"topCurrencies", Json::array({"BTC", "USDT"})}};
}

// The price is a whole number here while the write test expects 65000.0, which shows that an
// integer is accepted for a real field.
Json marketHighlightJson(const char* id) {
  return Json{{"id", id},          {"type", "BUY"},
              {"currency", "BTC"}, {"price", 65000},
              {"amount", 0.5},     {"paymentMethod", "Bank transfer"},
              {"country", "DE"},   {"createdAt", "2024-03-01T10:00:00Z"},
              {"views", 12},       {"matchScore", 0.9}};
}

// The name stays "Bitcoin" whatever the symbol, so the ETH record in the write test carries it
// too.
Json topCryptoJson(const char* symbol) {
  return Json{{"symbol", symbol}, {"name", "Bitcoin"}, {"volume24h", 1e6}, {"tradeCount", 42}, {"avgPrice", 65000.5}};
}

// "ok: <toJson>" or "fail: <error text>" of reading `input` as `kind`.
QString readMarketRecord(const QString& kind, const Json& input) {
  try {
    if (kind == "stats") return "ok: " + json::toQString(P2PMarketStatsModel::fromJson(input).toJson().dump());
    if (kind == "highlight") return "ok: " + json::toQString(P2PMarketHighlightModel::fromJson(input).toJson().dump());
    // Takes any kind other than the two above, which is "top" in the rows; a new kind needs its
    // own branch before this line.
    return "ok: " + json::toQString(P2PTopCryptoModel::fromJson(input).toJson().dump());
  } catch (const std::exception& e) {
    // Turning the exception into text lets one test slot check both good and refused input by the
    // prefix alone.
    return "fail: " + QString::fromUtf8(e.what());
  }
}

// Members are built in the order they are declared: the repository takes backend.api and network,
// so both must stay above it.
struct P2PMarketStack {
  test::BackendFixture backend;
  std::shared_ptr<test::SwitchableNetworkInfo> network = std::make_shared<test::SwitchableNetworkInfo>();
  std::shared_ptr<P2PMarketRepositoryImpl> repository = std::make_shared<P2PMarketRepositoryImpl>(
      std::make_shared<P2PRemoteDataSourceImpl>(backend.api),
      std::make_shared<P2PLocalDataSourceImpl>(std::make_shared<InMemoryPreferencesStore>()), network,
      std::make_shared<P2PMarketRemoteDataSourceImpl>(backend.api));

  // These are the standing answers. A reply given later through enqueue is used first and for one
  // request, after which these apply again.
  P2PMarketStack() {
    backend.server.on("GET", kP2PMarketStatsPath, Reply::json(marketStatsJson()));
    backend.server.on("GET", kP2PMarketHighlightsPath,
                      Reply::json(Json::array({marketHighlightJson("h1"), marketHighlightJson("h2")})));
    backend.server.on("GET", kP2PMarketTopPath, Reply::json(Json::array({topCryptoJson("BTC")})));
  }
  // Members are destroyed after this body, so waiting here lets open requests end while the server
  // and the api still exist.
  ~P2PMarketStack() {
    test::waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }
  // Each call builds a new bloc over the same repository, so a test that needs state to last, as a
  // retry does, must hold on to one.
  std::shared_ptr<P2PMarketBloc> bloc() {
    return makeStateHolder<P2PMarketBloc>(std::make_shared<GetP2PMarketStatsUseCase>(repository),
                                          std::make_shared<GetP2PMarketHighlightsUseCase>(repository),
                                          std::make_shared<GetP2PTopCryptosUseCase>(repository));
  }
};

// Picks the text by the type the variant holds. A new state needs a branch here, because the
// lambda returns a QString and must not run off its end.
QString describeMarket(const P2PMarketState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, P2PMarketInitial>) return "Initial";
        if constexpr (std::is_same_v<S, P2PMarketLoading>) return "Loading";
        // Shows counts instead of contents, so that an expected state stays short: 12 trades, one
        // highlight and an empty top list give "Loaded(12 trades, 1 highlights, 0 top)".
        if constexpr (std::is_same_v<S, P2PMarketLoaded>)
          return QStringLiteral("Loaded(%1 trades, %2 highlights, %3 top)")
              .arg(s.stats.totalTrades)
              .arg(s.highlights.size())
              .arg(s.topCryptos.size());
        if constexpr (std::is_same_v<S, P2PMarketError>) return "Error(" + test::failureText(s.failure) + ")";
      },
      state);
}

// The user id is part of each text but "Initial", which lets the test see that a retry keeps the
// id of the earlier request.
QString describeProfile(const P2PUserProfileState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, P2PUserProfileInitial>) return "Initial";
        if constexpr (std::is_same_v<S, P2PUserProfileLoading>) return "Loading(" + s.userId + ")";
        if constexpr (std::is_same_v<S, P2PUserProfileLoaded>) return "Loaded(" + s.userId + ")";
        if constexpr (std::is_same_v<S, P2PUserProfileError>)
          return "Error(" + s.userId + " | " + test::failureText(s.failure) + ")";
      },
      state);
}

// Follows the name of an operation, hence the leading space: "P2P reviews" gives "P2P reviews is
// not available: the backend call is not defined".
const QString kNotDefined = QStringLiteral(" is not available: the backend call is not defined");

}  // namespace

void P2PMarketTest::marketRecordsReadStrictly_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<Json>("input");
  QTest::addColumn<QString>("expected");  // the written JSON's fragment, or "fail"
  // Whole-number fields drop the fraction towards zero: 12.9 becomes 12 and -2.5 becomes -2, not
  // -3. The fragment spans neighbouring keys, so it fixes their order as well.
  QTest::newRow("stats truncated") << "stats"
                                   << with(with(marketStatsJson(), "totalTrades", 12.9), "activeTrades", -2.5)
                                   << R"("totalTrades":12,"totalVolume":1500.5,"avgTradeSize":12.5,"activeTrades":-2,)";
  // A missing list is refused, not read as an empty one.
  QTest::newRow("stats without topCurrencies") << "stats" << without(marketStatsJson(), "topCurrencies") << "fail";
  // One element of the wrong type fails the whole record; the good "BTC" beside it is not kept.
  QTest::newRow("stats with a number among currencies")
      << "stats" << with(marketStatsJson(), "topCurrencies", Json::array({"BTC", 1})) << "fail";
  // Text is not converted, even when it spells a number.
  QTest::newRow("stats with totalTrades as text") << "stats" << with(marketStatsJson(), "totalTrades", "12") << "fail";
  // A signed 64-bit integer ends near 9.2e18, so 1e30 cannot be truncated into one and has to
  // fail.
  QTest::newRow("stats beyond 64 bits") << "stats" << with(marketStatsJson(), "last24hTrades", 1e30) << "fail";
  QTest::newRow("stats as an array") << "stats" << Json::array() << "fail";
  // Absent optional keys are written as null instead of being left out. The closing brace in the
  // fragment shows that these three come last.
  QTest::newRow("highlight without the optional keys")
      << "highlight" << without(without(without(marketHighlightJson("h1"), "createdAt"), "views"), "matchScore")
      << R"("country":"DE","createdAt":null,"views":null,"matchScore":null})";
  // Optional whole numbers are cut like required ones, here 7.9 to 7.
  QTest::newRow("highlight views truncated")
      << "highlight" << with(marketHighlightJson("h1"), "views", 7.9) << R"("views":7,"matchScore":0.9})";
  // Optional means that the key may be absent; a date that is present must still parse.
  QTest::newRow("highlight with a bad date")
      << "highlight" << with(marketHighlightJson("h1"), "createdAt", "yesterday") << "fail";
  QTest::newRow("highlight without a country")
      << "highlight" << without(marketHighlightJson("h1"), "country") << "fail";
  QTest::newRow("highlight with a text price")
      << "highlight" << with(marketHighlightJson("h1"), "price", "1") << "fail";
  QTest::newRow("top tradeCount truncated")
      << "top" << with(topCryptoJson("BTC"), "tradeCount", 42.99) << R"("tradeCount":42,)";
  QTest::newRow("top without a name") << "top" << without(topCryptoJson("BTC"), "name") << "fail";
}

void P2PMarketTest::marketRecordsReadStrictly() {
  QFETCH(QString, kind);
  QFETCH(Json, input);
  QFETCH(QString, expected);
  const QString outcome = readMarketRecord(kind, input);
  // Refused rows compare the prefix only, so the wording of an error may change without touching
  // the table.
  if (expected == "fail")
    QVERIFY2(outcome.startsWith("fail: "), qPrintable(outcome));
  else
    QVERIFY2(outcome.startsWith("ok: ") && outcome.contains(expected), qPrintable(outcome));
}

// Compares whole dumps as text, so key order and number format count, and reads the written JSON
// back to show that nothing is lost on the way.
void P2PMarketTest::marketRecordsWriteInKeyOrder() {
  const auto stats = P2PMarketStatsModel::fromJson(marketStatsJson());
  QCOMPARE(json::toQString(stats.toJson().dump()),
           QStringLiteral(R"({"totalTrades":120,"totalVolume":1500.5,"avgTradeSize":12.5,"activeTrades":7,)"
                          R"("last24hTrades":9,"last24hVolume":88.25,"topCurrencies":["BTC","USDT"]})"));
  QVERIFY(stats.text().startsWith("P2PMarketStatsModel(totalTrades: 120, totalVolume: 1500.5"));
  // The round trip has to give an equal record, which a field left out of either fromJson or
  // toJson would break.
  QCOMPARE(P2PMarketStatsModel::fromJson(stats.toJson()), stats);

  const auto highlight = P2PMarketHighlightModel::fromJson(marketHighlightJson("h1"));
  // Two values change form on the way: the price 65000 is written as 65000.0, and the date gains
  // milliseconds, from 10:00:00Z to 10:00:00.000Z.
  QCOMPARE(json::toQString(highlight.toJson().dump()),
           QStringLiteral(R"({"id":"h1","type":"BUY","currency":"BTC","price":65000.0,"amount":0.5,)"
                          R"("paymentMethod":"Bank transfer","country":"DE","createdAt":"2024-03-01T10:00:00.000Z",)"
                          R"("views":12,"matchScore":0.9})"));
  QVERIFY(highlight.text().startsWith("P2PMarketHighlightModel(id: h1, type: BUY"));
  QCOMPARE(P2PMarketHighlightModel::fromJson(highlight.toJson()), highlight);
  // The entity holds the date as a QDateTime, compared here as a moment in UTC, and the views as
  // an optional that is filled.
  const P2PMarketHighlightEntity entity = highlight.toEntity();
  QCOMPARE(entity.createdAt, QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC));
  QCOMPARE(entity.views, std::optional<qint64>(12));

  const auto top = P2PTopCryptoModel::fromJson(topCryptoJson("ETH"));
  QCOMPARE(json::toQString(top.toJson().dump()),
           QStringLiteral(R"({"symbol":"ETH","name":"Bitcoin","volume24h":1000000.0,"tradeCount":42,)"
                          R"("avgPrice":65000.5})"));
  QVERIFY(top.text().startsWith("P2PTopCryptoModel(symbol: ETH, name: Bitcoin"));
}

// Shows that the bloc starts its three loads together: nothing runs the event loop between adding
// the event and counting the requests, so all three must be sent before add returns.
void P2PMarketTest::marketLoadsAllThreeBeforeAnyAnswer() {
  P2PMarketStack stack;
  auto& server = stack.backend.server;
  // The delay holds each answer back so that none can arrive before the count below. The queued
  // replies stand in for those set by the constructor, for this load only.
  server.enqueue("GET", kP2PMarketStatsPath, Reply::json(with(marketStatsJson(), "totalTrades", 12.9)).after(50));
  server.enqueue("GET", kP2PMarketHighlightsPath, Reply::json(Json::array({marketHighlightJson("h1")})).after(50));
  server.enqueue("GET", kP2PMarketTopPath, Reply::json(Json::array()).after(50));
  auto bloc = stack.bloc();
  test::StateRecorder recorder(*bloc, describeMarket);
  QCOMPARE(describeMarket(bloc->state()), QStringLiteral("Initial"));
  bloc->add(P2PMarketRequested{});
  // The three are under way before the holder waits for the first answer.
  QCOMPARE(stack.backend.api->requestsInFlight(), 3);
  QVERIFY(recorder.waitIdle());
  // The 12 is 12.9 cut by the record, and the empty array is a valid answer that counts as 0 top
  // currencies.
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(12 trades, 1 highlights, 0 top)"}));

  // Statistics without "topCurrencies" fail the whole overview, although the other two arrived.
  server.enqueue("GET", kP2PMarketStatsPath, Reply::json(without(marketStatsJson(), "topCurrencies")).after(50));
  bloc->add(P2PMarketRequested{});
  QVERIFY(recorder.waitIdle());
  const QStringList states = recorder.take();
  // QCOMPARE leaves the test on a mismatch, so the size must be checked before states[1] is read.
  QCOMPARE(states.size(), 2);
  QVERIFY2(states[1].startsWith("Error(Server: ") && states[1].contains("topCurrencies"), qPrintable(states[1]));
  // Two loads of three requests each make six; the unreadable statistics do not keep the other two
  // requests from being sent.
  QCOMPARE(server.requests().size(), 6);
}

// When several loads fail, the error shown follows a fixed order of statistics, highlights, top
// currencies, and not the order in which the answers arrive.
void P2PMarketTest::marketShowsTheFirstFailureInOrder() {
  P2PMarketStack stack;
  auto& server = stack.backend.server;
  auto bloc = stack.bloc();
  test::StateRecorder recorder(*bloc, describeMarket);

  // Top currencies fail first in time, statistics win in order.
  server.enqueue("GET", kP2PMarketStatsPath, Reply::json(Json{{"message", "Stats down"}}, 500).after(50));
  // The drop comes at once while the statistics error is held back by 50, so a bloc that reported
  // whichever failure came first would not show "Stats down".
  server.enqueue("GET", kP2PMarketTopPath, Reply::dropConnection());
  bloc->add(P2PMarketRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Error(Server: Stats down)"}));

  // A highlights answer that is an object fails that load.
  server.enqueue("GET", kP2PMarketHighlightsPath, Reply::json(Json{{"data", Json::array()}}));
  server.enqueue("GET", kP2PMarketTopPath, Reply::json(Json{{"message", "Top down"}}, 500));
  bloc->add(P2PMarketRequested{});
  QVERIFY(recorder.waitIdle());
  const QStringList states = recorder.take();
  QCOMPARE(states.size(), 2);
  // Both highlights and top currencies fail here. Finding "array" in the text shows that the
  // highlights error won, since the other one would read "Top down".
  QVERIFY2(states[1].startsWith("Error(Server: ") && states[1].contains("array"), qPrintable(states[1]));

  // Offline, nothing is asked.
  stack.network->connected = false;
  // Taken before the event, so that an equal count afterwards means no request was sent. "Loading"
  // is shown all the same before the network error.
  const int asked = server.requests().size();
  bloc->add(P2PMarketRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Error(Network: No internet connection)"}));
  QCOMPARE(server.requests().size(), asked);
}

void P2PMarketTest::marketRetryLoadsAgain() {
  P2PMarketStack stack;
  auto& server = stack.backend.server;
  auto bloc = stack.bloc();
  test::StateRecorder recorder(*bloc, describeMarket);
  // Queued for one request, so the retry below meets the standing answer and succeeds without
  // further setup.
  server.enqueue("GET", kP2PMarketTopPath, Reply::json(Json{{"message", "Top down"}}, 503));
  bloc->add(P2PMarketRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Error(Server: Top down)"}));
  bloc->add(P2PMarketRetryRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(120 trades, 2 highlights, 1 top)"}));
  // Three requests for the first load and three for the retry: a retry asks for everything again,
  // not just the part that failed. The check has to come before the direct repository calls, which
  // send more requests.
  QCOMPARE(server.requests().size(), 6);

  // getTopCurrencies answers what getTopCryptos does.
  const auto currencies = test::await(stack.repository->getTopCurrencies());
  const auto cryptos = test::await(stack.repository->getTopCryptos());
  QVERIFY(currencies && cryptos);
  QCOMPARE(*currencies, *cryptos);
  QCOMPARE(currencies->value(0).symbol, QStringLiteral("BTC"));
}

// The repositories get null data sources, so these calls must end before using one. Offline the
// network failure takes precedence over the "not available" one.
void P2PMarketTest::dashboardAndReviewsAreNotAvailable() {
  auto network = std::make_shared<test::SwitchableNetworkInfo>();
  auto dashboard = std::make_shared<P2PDashboardRepositoryImpl>(nullptr, nullptr, network);
  auto reviews = std::make_shared<P2PReviewsRepositoryImpl>(nullptr, nullptr, network);
  // Pairs the operation name that the failure text must contain with the call that causes it; the
  // lambdas refer to the local repositories, which outlive the list.
  const QList<std::pair<QString, std::function<QCoro::Task<Result<P2PRecord>>()>>> calls{
      {"P2P dashboard data", [&] { return GetDashboardDataUseCase(dashboard).call({}); }},
      {"P2P dashboard statistics", [&] { return GetDashboardStatsUseCase(dashboard).call({}); }},
      {"P2P portfolio data", [&] { return GetPortfolioDataUseCase(dashboard).call({}); }},
      {"P2P trading activity", [&] { return GetTradingActivityUseCase(dashboard).call({}); }},
      {"P2P reviews", [&] { return GetReviewsUseCase(reviews).call("t1"); }},
      {"P2P user reviews", [&] { return GetUserReviewsUseCase(reviews).call("u1"); }},
  };
  for (const auto& [operation, call] : calls) {
    // The pass before has left the network off, so it must be switched on again before the first
    // check.
    network->connected = true;
    QCOMPARE(test::failureText(test::await(call())), "Unknown: " + operation + kNotDefined);
    network->connected = false;
    QCOMPARE(test::failureText(test::await(call())), QStringLiteral("Network: No internet connection"));
  }
}

// Follows the profile bloc through a retry without a request, a request and a retry after it. With
// no reviews call behind it, each load ends in an error.
void P2PMarketTest::userProfileEndsInTheNotAvailableError() {
  auto network = std::make_shared<test::SwitchableNetworkInfo>();
  auto bloc = makeStateHolder<P2PUserProfileBloc>(
      std::make_shared<GetUserReviewsUseCase>(std::make_shared<P2PReviewsRepositoryImpl>(nullptr, nullptr, network)));
  test::StateRecorder recorder(*bloc, describeProfile);
  QCOMPARE(describeProfile(bloc->state()), QStringLiteral("Initial"));
  // A retry before any request has nothing to repeat.
  bloc->add(P2PUserProfileRetryRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList());

  bloc->add(P2PUserProfileRequested{"trader-7"});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(),
           QStringList({"Loading(trader-7)", "Error(trader-7 | Unknown: P2P user reviews" + kNotDefined + ")"}));
  // Going offline makes the second error differ from the first, which proves that the retry ran
  // the load again instead of repeating the old state. The retry event names no user, yet the
  // states show trader-7.
  network->connected = false;
  bloc->add(P2PUserProfileRetryRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading(trader-7)", "Error(trader-7 | Network: No internet connection)"}));
}

// Comparing two lookups in one expression keeps both objects alive, so unequal pointers do mean
// two objects and not one address used twice.
void P2PMarketTest::registrationsBuildTheMarketAndProfileAnew() {
  test::P2PRegistryFixture fixture;
  auto& registry = fixture.registry;
  // The lookup goes by interface; the cast shows which implementation is registered for it.
  QVERIFY(dynamic_cast<P2PMarketRepositoryImpl*>(registry.get<P2PMarketRepository>().get()));
  QVERIFY(registry.get<P2PMarketRepository>() != registry.get<P2PMarketRepository>());
  QVERIFY(registry.get<P2PMarketRemoteDataSource>() != registry.get<P2PMarketRemoteDataSource>());
  QVERIFY(registry.get<GetMarketStatsUseCase>() != registry.get<GetMarketStatsUseCase>());
  // From here to the reviews use case only the presence of a registration is checked, not that
  // each lookup builds anew.
  QVERIFY(registry.get<GetMarketHighlightsUseCase>());
  QVERIFY(registry.get<GetTopCurrenciesUseCase>());
  QVERIFY(registry.get<GetDashboardDataUseCase>());
  QVERIFY(registry.get<GetDashboardStatsUseCase>());
  QVERIFY(registry.get<GetPortfolioDataUseCase>());
  QVERIFY(registry.get<GetTradingActivityUseCase>());
  QVERIFY(registry.get<GetReviewsUseCase>());
  const auto bloc = registry.get<P2PMarketBloc>();
  QVERIFY(bloc && bloc != registry.get<P2PMarketBloc>());
  // Running the bloc shows that its registered parts fit together, which a lookup alone would not.
  // value(1) is the state after "Loading", and an empty string if there is none.
  const auto profile = registry.get<P2PUserProfileBloc>();
  test::StateRecorder recorder(*profile, describeProfile);
  profile->add(P2PUserProfileRequested{"u1"});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take().value(1), "Error(u1 | Unknown: P2P user reviews" + kNotDefined + ")");
}
