/*
 * Runs the staking state holders over the loopback backend and compares the states they emit,
 * written as short text by the describe functions. A test sets the replies, adds an event, waits
 * for the recorder to go idle, then takes the recorded states and often counts the requests.
 * Taking empties the recorder, so a later comparison covers just what came since. The manual clock
 * decides when the 500 ms window between loads has passed, so no test waits for it in real time.
 * One test builds the holders through the service registry, to cover start-up and sign-out.
 */
#include "features/staking/staking_holders_test.h"

#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QTest>

#include "app/configure_dependencies.h"
#include "core/network/plain_http_client.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/storage/user_data_cleaner.h"
#include "features/staking/presentation/bloc/staking_blocs.h"
#include "features/staking/staking_fixtures.h"
#include "injection/service_registry.h"
#include "support/state_recorder.h"

using namespace qv;
using namespace qv::staking;
using backend::Reply;

namespace {

// The bare message as a holder shows it, without the "Unknown: " kind that failureText puts in
// front.
const QString kNotAvailablePools = QStringLiteral("Staking pools is not available: the backend call is not defined");

// Whatever is not loaded, failed or loading is written as "Initial", so a state added to the
// variant later would show up under that name unless it gets its own branch. The three functions
// below work the same way.
QString describeStats(const StatsState& s) {
  if (const auto* loaded = std::get_if<StatsLoaded>(&s))
    return QStringLiteral("Loaded(%1)").arg(loaded->stats.activeUsers);
  if (const auto* error = std::get_if<StatsError>(&s)) return "Error(" + error->message + ")";
  return std::holds_alternative<StatsLoading>(s) ? QStringLiteral("Loading") : QStringLiteral("Initial");
}

QString describePositions(const PositionState& s) {
  if (const auto* loaded = std::get_if<PositionLoaded>(&s)) {
    // The ids keep the order of the state's list, and an empty list gives "Loaded()", which
    // differs from "Initial".
    QStringList ids;
    for (const StakingPositionEntity& p : loaded->positions) ids << p.id;
    return "Loaded(" + ids.join(',') + ")";
  }
  if (const auto* error = std::get_if<PositionError>(&s)) return "Error(" + error->message + ")";
  return std::holds_alternative<PositionLoading>(s) ? QStringLiteral("Loading") : QStringLiteral("Initial");
}

QString describeStaking(const StakingState& s) {
  if (std::holds_alternative<StakingLoaded>(s)) return QStringLiteral("Loaded");
  if (const auto* error = std::get_if<StakingError>(&s)) return "Error(" + error->message + ")";
  return std::holds_alternative<StakingLoading>(s) ? QStringLiteral("Loading") : QStringLiteral("Initial");
}

QString describeAnalytics(const PoolAnalyticsState& s) {
  if (std::holds_alternative<PoolAnalyticsLoaded>(s)) return QStringLiteral("Loaded");
  if (const auto* error = std::get_if<PoolAnalyticsError>(&s)) return "Error(" + error->message + ")";
  return std::holds_alternative<PoolAnalyticsLoading>(s) ? QStringLiteral("Loading") : QStringLiteral("Initial");
}

// StatsBloc over the loopback backend; its window runs on the backend's manual clock.
struct StatsRig {
  // Member order matters: the bloc is built from the stack and the recorder from the bloc.
  // Destruction runs the other way, so the recorder goes first and the stack, which waits for
  // requests in flight, goes last.
  test::StakingStack stack;
  std::shared_ptr<StatsBloc> bloc =
      makeStateHolder<StatsBloc>(std::make_shared<GetStakingStatsUseCase>(stack.repository), stack.backend.clock);
  test::StateRecorder<StatsBloc> recorder{*bloc, describeStats};

  int requests() { return stack.server().countTo(test::kStakingStatsPath); }
  void load() { bloc->add(LoadStakingStats{}); }
};

struct PositionRig {
  test::StakingStack stack;
  std::shared_ptr<PositionBloc> bloc = makeStateHolder<PositionBloc>(
      std::make_shared<GetUserPositionsUseCase>(stack.repository), std::make_shared<WithdrawUseCase>(stack.repository),
      std::make_shared<ClaimRewardsUseCase>(stack.repository), stack.backend.clock);
  test::StateRecorder<PositionBloc> recorder{*bloc, describePositions};

  // Returns just the states this event caused, provided earlier ones were taken; a second call in
  // the same test therefore starts with an empty recorder.
  QStringList run(PositionEvent event) {
    bloc->add(std::move(event));
    recorder.waitIdle();
    return recorder.take();
  }
};

// The stores in memory, a connection to the loopback backend and a manual clock.
void stakingPlatform(ServiceRegistry& r, ManualClock& clock) {
  r.registerEagerSingleton<PreferencesStore>([] { return std::make_shared<InMemoryPreferencesStore>(); });
  r.registerEagerSingleton<SecureStore>([] { return std::make_shared<InMemorySecureStore>(); });
  // Created once outside the factories so that the registry entry and the HTTP client share the
  // same connection object.
  auto connection = std::make_shared<QNetworkAccessManager>();
  r.registerEagerSingleton<QNetworkAccessManager>([connection] { return connection; });
  r.registerEagerSingleton<PlainHttpClient>(
      [connection, &clock] { return std::make_shared<PlainHttpClient>(connection, clock); });
  // The clock is a local of the test, so the shared_ptr gets a deleter that does nothing. The
  // clock must therefore outlive the registry and all that was built from it.
  r.registerEagerSingleton<Clock>([&clock] { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); });
}

}  // namespace

void StakingHoldersTest::init() {
  AppConfig::resetForTesting();
}

void StakingHoldersTest::loadsCloseTogetherMakeOneRequest() {
  StatsRig rig;
  // The delay keeps the first load unfinished while the second one is added.
  rig.stack.server().on("GET", test::kStakingStatsPath, Reply::json(test::stakingStats(42.0)).after(50));
  rig.load();
  rig.stack.backend.clock.advance(100);
  rig.load();  // a load is under way
  QVERIFY(rig.recorder.waitIdle());
  // One pair of states for two loads: the second was dropped without even a further Loading.
  QCOMPARE(rig.recorder.take(), QStringList({"Loading", "Loaded(42)"}));
  QCOMPARE(rig.requests(), 1);
  QVERIFY(!rig.bloc->isLoading());

  // Loaded is final for loads, however much time passes.
  rig.stack.backend.clock.advance(3'600'000);
  // An hour has passed, so the window cannot be what stops this load; the Loaded state is.
  rig.load();
  QVERIFY(rig.recorder.waitIdle());
  QVERIFY(rig.recorder.take().isEmpty());
  QCOMPARE(rig.requests(), 1);
}

void StakingHoldersTest::aLoadAfterAFailureGoesAheadOnceTheWindowPassed() {
  StatsRig rig;
  // An enqueued reply is used once and comes before the standing one set with on, so the first
  // load fails and the next succeeds.
  rig.stack.server().enqueue("GET", test::kStakingStatsPath, Reply::json(Json{{"message", "Maintenance"}}, 500));
  rig.stack.server().on("GET", test::kStakingStatsPath, Reply::json(test::stakingStats(7)));
  rig.load();
  QVERIFY(rig.recorder.waitIdle());
  QCOMPARE(rig.recorder.take(), QStringList({"Loading", "Error(Maintenance)"}));
  QVERIFY(!rig.bloc->isLoading());  // cleared after a failure too

  // Checks the edge of the window: 499 ms after the first load the next is still stopped, and 1 ms
  // more, at exactly 500, lets one through.
  rig.stack.backend.clock.advance(499);
  rig.load();  // still inside the window
  QVERIFY(rig.recorder.waitIdle());
  QCOMPARE(rig.requests(), 1);
  rig.stack.backend.clock.advance(1);  // exactly 500 ms passes
  rig.load();
  QVERIFY(rig.recorder.waitIdle());
  // Nothing was taken after the stopped load, so this comparison also proves that it emitted no
  // state.
  QCOMPARE(rig.recorder.take(), QStringList({"Loading", "Loaded(7)"}));
  QCOMPARE(rig.requests(), 2);
}

void StakingHoldersTest::aStoppedLoadDoesNotMoveTheWindow() {
  StatsRig rig;
  // With no message in the body, the error state falls back to a general text.
  rig.stack.server().enqueue("GET", test::kStakingStatsPath, Reply::empty(503));
  rig.stack.server().on("GET", test::kStakingStatsPath, Reply::json(test::stakingStats(3)));
  rig.load();  // t = 0
  QVERIFY(rig.recorder.waitIdle());
  QCOMPARE(rig.recorder.take(), QStringList({"Loading", "Error(Server error occurred)"}));
  rig.stack.backend.clock.advance(100);
  rig.load();  // t = 100: stopped by the window
  QVERIFY(rig.recorder.waitIdle());
  QVERIFY(rig.recorder.take().isEmpty());
  // Tells two possible window starts apart. Counted from the stopped load at 100, the window would
  // last until 600 and block this load at 550; counted from the first load at 0, it ended at 500.
  rig.stack.backend.clock.advance(450);
  rig.load();  // t = 550: 450 ms after the stopped one, 550 ms after the first
  QVERIFY(rig.recorder.waitIdle());
  QCOMPARE(rig.recorder.take(), QStringList({"Loading", "Loaded(3)"}));
  QCOMPARE(rig.requests(), 2);
}

void StakingHoldersTest::positionsLoadWithoutFiltersAndActionsFetchThemAgain() {
  PositionRig rig;
  auto& server = rig.stack.server();
  // The first fetch gives p1 and later ones p2, so the list on show reveals whether the positions
  // were fetched again.
  server.enqueue("GET", test::kStakingPositionsPath, Reply::json(Json::array({test::stakingPosition("p1")})));
  server.on("GET", test::kStakingPositionsPath, Reply::json(Json::array({test::stakingPosition("p2")})));
  server.on("POST", "/api/staking/position/p1/withdraw", Reply::json(Json{{"ok", true}}));
  server.on("POST", "/api/staking/position/p2/claim", Reply::json(Json{{"message", "Rewards are locked"}}, 400));

  QCOMPARE(rig.run(LoadUserPositions{}), QStringList({"Loading", "Loaded(p1)"}));
  const auto loads = server.requestsTo(test::kStakingPositionsPath);
  QCOMPARE(loads.size(), 1);
  QVERIFY(loads.at(0).query.isEmpty());

  // Withdraw is not guarded: it runs while loaded, and the positions come again.
  QCOMPARE(rig.run(WithdrawRequested{"p1"}), QStringList({"Loading", "Loaded(p2)"}));
  QCOMPARE(server.countTo("/api/staking/position/p1/withdraw"), 1);
  // One fetch from the first load and one after the withdrawal. The clock has not moved in
  // between, so the window does not hold back the fetch that follows an action.
  QCOMPARE(server.countTo(test::kStakingPositionsPath), 2);

  // A refused claim shows the server's message and fetches nothing.
  QCOMPARE(rig.run(ClaimRewardsRequested{"p2"}), QStringList({"Loading", "Error(Rewards are locked)"}));
  // Still 2: the fetch follows a successful action only, and the error stays as the last state.
  QCOMPARE(server.countTo(test::kStakingPositionsPath), 2);
}

void StakingHoldersTest::poolsAndAnalyticsEndInTheirErrorStates() {
  test::StakingStack stack;
  auto staking =
      makeStateHolder<StakingBloc>(std::make_shared<GetStakingPoolsUseCase>(stack.repository), stack.backend.clock);
  test::StateRecorder<StakingBloc> stakingStates(*staking, describeStaking);
  staking->add(LoadStakingData{});
  QVERIFY(stakingStates.waitIdle());
  QCOMPARE(stakingStates.take(), QStringList({"Loading", "Error(" + kNotAvailablePools + ")"}));
  QVERIFY(!staking->isLoading());
  // The clock has not moved since the first load, and an error state alone does not block a load,
  // so it is the window that stops this one.
  staking->add(LoadStakingData{});  // inside the window
  QVERIFY(stakingStates.waitIdle());
  QVERIFY(stakingStates.take().isEmpty());

  // This holder is built without a clock, unlike the other three.
  auto analytics = makeStateHolder<PoolAnalyticsBloc>(std::make_shared<GetPoolAnalyticsUseCase>(stack.repository));
  test::StateRecorder<PoolAnalyticsBloc> analyticsStates(*analytics, describeAnalytics);
  analytics->add(LoadPoolAnalytics{"pool-1"});
  QVERIFY(analyticsStates.waitIdle());
  QCOMPARE(analyticsStates.take(),
           QStringList({"Loading", "Error(Staking pool analytics is not available: the backend call is not defined)"}));
  QCOMPARE(stack.server().requests().size(), 0);
}

void StakingHoldersTest::startUpBuildsIdleHoldersAndSignOutResetsThem() {
  backend::LoopbackBackend server;
  QVERIFY(server.start());
  // The server must be started first, since its address goes into the configuration, and the
  // configuration must be in place before the dependencies are built.
  AppConfig::initialize(test::writeTempConfig(Json{{"baseUrl", json::toStd(server.baseUrl())}}));
  ManualClock clock;
  ServiceRegistry registry;
  configureDependencies(registry, [&clock](ServiceRegistry& r) { stakingPlatform(r, clock); });
  // Releases the dependencies even when a failed check returns early. Declared after the clock and
  // the registry, the guard runs before either is destroyed.
  const auto released = qScopeGuard([&registry] { releaseDependencies(registry); });

  const auto positions = registry.get<PositionBloc>();
  QCOMPARE(registry.get<PositionBloc>(), positions);  // one for the run
  QVERIFY(std::holds_alternative<StakingInitial>(registry.get<StakingBloc>()->state()));
  QVERIFY(std::holds_alternative<StatsInitial>(registry.get<StatsBloc>()->state()));
  QVERIFY(std::holds_alternative<PositionInitial>(positions->state()));
  // Each get builds a new analytics holder, so its state is not shared between callers, unlike the
  // single positions holder above.
  QVERIFY(registry.get<PoolAnalyticsBloc>() != registry.get<PoolAnalyticsBloc>());

  server.on("GET", test::kStakingPositionsPath, Reply::json(Json::array({test::stakingPosition("first-user")})));
  test::StateRecorder<PositionBloc> states(*positions, describePositions);
  positions->add(LoadUserPositions{});
  QVERIFY(states.waitIdle());
  QCOMPARE(states.take(), QStringList({"Loading", "Loaded(first-user)"}));

  // Sign-out: the next user starts from the initial state, and a load at once reaches the backend.
  QCOMPARE(test::await(registry.get<UserDataCleaner>()->run()), 0);
  // Taken without waiting for idle: the reset state must already be out when the cleaner's run
  // completes.
  QCOMPARE(states.take(), QStringList({"Initial"}));
  // Setting the same path again replaces the standing reply, so the first user's list can no
  // longer come from the server.
  server.on("GET", test::kStakingPositionsPath, Reply::json(Json::array({test::stakingPosition("second-user")})));
  // The clock has stood still since the first load, so this one goes ahead only because the reset
  // cleared both the Loaded state and the window.
  positions->add(LoadUserPositions{});
  QVERIFY(states.waitIdle());
  QCOMPARE(states.take(), QStringList({"Loading", "Loaded(second-user)"}));
  QCOMPARE(server.countTo(test::kStakingPositionsPath), 2);
  // This test has no StakingStack whose destructor waits, so it lets the requests finish itself
  // before the guard releases the client.
  QVERIFY(test::waitUntil([&] { return registry.get<ApiClient>()->requestsInFlight() == 0; }));
  AppConfig::resetForTesting();
}

void StakingHoldersTest::aResetDropsWhatALoadUnderWayFetched() {
  PositionRig rig;
  auto& server = rig.stack.server();
  server.enqueue("GET", test::kStakingPositionsPath,
                 Reply::json(Json::array({test::stakingPosition("previous-user")})).after(100));
  server.on("GET", test::kStakingPositionsPath, Reply::json(Json::array({test::stakingPosition("next-user")})));
  rig.bloc->add(LoadUserPositions{});
  // Makes sure the first load has used up the enqueued reply; otherwise the next user's load could
  // be the one to receive previous-user.
  QVERIFY(server.waitForRequests(1, 5000, test::kStakingPositionsPath));
  rig.bloc->resetLoads();  // sign-out while the load waits
  // The flag clears at once, although the first request is still unanswered.
  QVERIFY(!rig.bloc->isLoading());
  // The next user's load goes ahead at once, and the previous answer is never shown.
  rig.bloc->add(LoadUserPositions{});
  QVERIFY(rig.recorder.waitIdle());
  // Initial comes from the reset, and no Loaded(previous-user) follows it: the late answer belongs
  // to a load that no longer counts.
  QCOMPARE(rig.recorder.take(), QStringList({"Loading", "Initial", "Loading", "Loaded(next-user)"}));
  // The reset discards the first result but not the request, which had already reached the server,
  // so both are counted.
  QCOMPARE(server.countTo(test::kStakingPositionsPath), 2);
  // The dropped load must not leave the flag set when it ends after the reset.
  QVERIFY(!rig.bloc->isLoading());
}
