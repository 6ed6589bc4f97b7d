/*
 * Drives the affiliate blocs and repository against a scripted backend and checks the states they
 * pass through. An event goes from a bloc through its use case, the repository and the remote data
 * source to the server, and the result returns as a state that a recorder turns into short text.
 * Standing replies answer repeatedly, while an enqueued reply is used once and ahead of them, so
 * it must be queued before the event that is to receive it. Most checks compare whole state
 * sequences, so an extra or missing state fails too.
 */
#include "features/mlm/mlm_state_test.h"

#include <QTest>

#include "core/network/network_info.h"
#include "features/auth/backend_fixture.h"
#include "features/mlm/data/datasources/mlm_remote_data_source.h"
#include "features/mlm/data/repositories/mlm_repository_impl.h"
#include "features/mlm/mlm_fixtures.h"
#include "features/mlm/mlm_registrations.h"
#include "features/mlm/presentation/bloc/mlm_blocs.h"
#include "injection/service_registry.h"
#include "support/failure_text.h"
#include "support/state_recorder.h"
#include "support/switchable_network_info.h"

using namespace qv;
using namespace qv::mlm;
using backend::Reply;

namespace {

// Common setup for these tests. Member order matters: the repository's initializer uses
// backend.api and network, so both must be declared before it.
struct MlmStack {
  test::BackendFixture backend;
  std::shared_ptr<test::SwitchableNetworkInfo> network = std::make_shared<test::SwitchableNetworkInfo>();
  std::shared_ptr<MlmRepositoryImpl> repository = std::make_shared<MlmRepositoryImpl>(
      std::make_shared<MlmRemoteDataSourceImpl>(backend.api), network, backend.clock);

  // These standing replies make a plain load succeed; a test enqueues or replaces a reply only
  // where it needs something else.
  MlmStack() {
    backend.server.on("GET", kMlmNetworkPath, Reply::json(test::mlmNetwork()));
    backend.server.on("GET", kMlmRewardsPath, Reply::json(test::mlmRewardsPage(10)));
  }
  ~MlmStack() {
    // Members are destroyed after this body runs, so the server and the api are still alive while
    // open requests finish.
    test::waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }
  std::shared_ptr<MlmRewardsBloc> rewardsBloc() {
    return makeStateHolder<MlmRewardsBloc>(std::make_shared<GetMlmRewardsUseCase>(repository),
                                           std::make_shared<ClaimMlmRewardUseCase>(repository), backend.clock);
  }
};

QString rewardIds(const QList<MlmRewardEntity>& rewards) {
  QStringList ids;
  for (const MlmRewardEntity& reward : rewards) ids << reward.id;
  return ids.join(',');
}

// An error that still holds a network adds its profile id after a bar. This is how the tests tell
// a failed refresh that keeps the tree from one that had none.
QString describeNetwork(const MlmNetworkState& state) {
  if (std::holds_alternative<MlmNetworkInitial>(state)) return "Initial";
  if (std::holds_alternative<MlmNetworkLoading>(state)) return "Loading";
  if (const auto* loaded = std::get_if<MlmNetworkLoaded>(&state))
    return "Loaded(" + loaded->network.userProfile.id + ")";
  if (const auto* refreshing = std::get_if<MlmNetworkRefreshing>(&state))
    return "Refreshing(" + refreshing->network.userProfile.id + ")";
  const auto& error = std::get<MlmNetworkError>(state);
  return "Error(" + test::failureText(error.failure) + (error.network ? " | " + error.network->userProfile.id : "") +
         ")";
}

QString describeRewards(const MlmRewardsState& state) {
  // The visitor is instantiated for each state type, and if constexpr discards the branches that
  // do not match, so each branch may use fields that only its own state has.
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, MlmRewardsInitial>) return "Initial";
        if constexpr (std::is_same_v<S, MlmRewardsLoading>)
          return QStringLiteral("Loading(%1|%2)").arg(s.message).arg(s.page);
        if constexpr (std::is_same_v<S, MlmRewardsRefreshing>) return "Refreshing(" + rewardIds(s.rewards) + ")";
        if constexpr (std::is_same_v<S, MlmRewardsLoadingMore>)
          return QStringLiteral("LoadingMore(%1|%2)").arg(s.rewards.size()).arg(s.page);
        // The end flag prints as 0 or 1, and the detail part is added only when a reward is
        // selected: page 1 with more to come reads "page 1|end 0".
        if constexpr (std::is_same_v<S, MlmRewardsLoaded>)
          return QStringLiteral("Loaded(%1|page %2|end %3%4)")
              .arg(rewardIds(s.rewards))
              .arg(s.currentPage)
              .arg(s.hasReachedEnd)
              .arg(s.selectedReward ? "|detail " + s.selectedReward->id : QString());
        if constexpr (std::is_same_v<S, MlmRewardsError>)
          return "Error(" + test::failureText(s.failure) + (s.rewards ? " | " + rewardIds(*s.rewards) : QString()) +
                 ")";
      },
      state);
}

QStringList referralIds(const QList<MlmReferralEntity>& referrals) {
  QStringList ids;
  for (const MlmReferralEntity& referral : referrals) ids << referral.id;
  return ids;
}

// Each referral earns 1.0 and sends no status, so it reads as active. For 13 referrals the
// analysis must therefore give earnings of 13.0 and 13 active.
Json mlmManyReferrals(int count) {
  Json network = test::mlmNetwork();
  network["referrals"] = Json::array();
  for (int i = 0; i < count; ++i)
    network["referrals"].push_back(Json{{"id", "ref" + std::to_string(i)}, {"earnings", 1.0}});
  return network;
}

}  // namespace

void MlmStateTest::networkAndRewardsAreFetchedAndRead() {
  MlmStack stack;
  auto& server = stack.backend.server;
  const Result<MlmNetworkEntity> network = test::await(stack.repository->getNetwork());
  QCOMPARE(network->mlmSystem, MlmSystem::binary);
  QCOMPARE(network->treeData.downlines[0].downlines[0].id, QStringLiteral("u3"));

  const auto rewards = [&stack](qint64 page, qint64 size) {
    return test::await(stack.repository->getRewards(page, size));
  };
  QCOMPARE(rewards(1, 10)->size(), 10);
  QCOMPARE(server.requestsTo(kMlmRewardsPath)[0].query.toString(), QStringLiteral("page=1&perPage=10"));
  // A reply without data, or with data set to null, is a successful empty page and not a failure.
  server.enqueue("GET", kMlmRewardsPath, Reply::json(Json::object()));
  QCOMPARE(rewards(2, 10)->size(), 0);
  server.enqueue("GET", kMlmRewardsPath, Reply::json(Json{{"data", nullptr}}));
  QCOMPARE(rewards(2, 10)->size(), 0);
  // Rewards that do not read are left out; the others keep their order.
  Json mixed = test::mlmRewardsPage(3);
  // Three entries are spoiled in different ways: r1 has text where a boolean belongs, 5 is no
  // object, and the last has a date that fails only when its entity is built. Dropping the last
  // one requires the conversion to an entity to be guarded for each reward too, so r0 and r2
  // remain.
  mixed["data"][1]["isClaimed"] = "yes";
  mixed["data"].push_back(5);
  Json late = test::mlmReward("late");
  late["createdAt"] = "soon";
  mixed["data"].push_back(late);
  server.enqueue("GET", kMlmRewardsPath, Reply::json(mixed));
  QCOMPARE(rewardIds(*rewards(1, 10)), QStringLiteral("r0,r2"));

  // The claim path carries the id encoded.
  QCOMPARE(mlmClaimPath("r/1?x"), QStringLiteral("/api/affiliate/reward/r%2F1%3Fx/claim"));
}

void MlmStateTest::failuresAreUnexpectedErrors() {
  MlmStack stack;
  auto& server = stack.backend.server;
  // The status is a success here, but the body is a list where an object belongs, so the reading
  // error itself must come back as a failure.
  server.enqueue("GET", kMlmNetworkPath, Reply::json(Json::array()));
  QVERIFY(test::failureText(test::await(stack.repository->getNetwork()))
              .startsWith("Unknown: An unexpected error occurred: "));
  // This 401 has no message in its body and gives a fixed text, whereas the 500 below passes on
  // the message the backend sent.
  server.enqueue("GET", kMlmNetworkPath, Reply::json(Json::object(), 401));
  QCOMPARE(test::failureText(test::await(stack.repository->getNetwork())),
           QStringLiteral("Unknown: An unexpected error occurred: Unauthorized access"));
  // Data of the wrong kind fails the whole page, unlike a single bad reward, which is only left
  // out.
  server.enqueue("GET", kMlmRewardsPath, Reply::json(Json{{"data", "none"}}));
  QVERIFY(
      test::failureText(test::await(stack.repository->getRewards(1, 10))).startsWith("Unknown: An unexpected error"));
  server.enqueue("GET", kMlmRewardsPath, Reply::json(Json{{"message", "Down"}}, 500));
  QCOMPARE(test::failureText(test::await(stack.repository->getRewards(1, 10))),
           QStringLiteral("Unknown: An unexpected error occurred: Down"));
  stack.network->connected = false;
  // The count is taken after going offline and compared after the call, which shows that the
  // repository answers from the network check without sending a request.
  const int before = server.requests().size();
  QCOMPARE(test::failureText(test::await(stack.repository->getNetwork())),
           QStringLiteral("Network: No internet connection"));
  QCOMPARE(server.requests().size(), before);
}

void MlmStateTest::networkRefreshKeepsTheTree() {
  MlmStack stack;
  auto& server = stack.backend.server;
  auto bloc = makeStateHolder<MlmNetworkBloc>(std::make_shared<GetMlmNetworkUseCase>(stack.repository));
  // The recorder collects each state as text, and take returns only those since the previous take,
  // so each step below is compared on its own.
  test::StateRecorder recorder(*bloc, describeNetwork);

  // From Initial a failing refresh has no tree to keep.
  server.enqueue("GET", kMlmNetworkPath, Reply::json(Json{{"message", "Down"}}, 500));
  bloc->add(MlmNetworkRefreshRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Error(Unknown: An unexpected error occurred: Down)"}));

  // The queued 500 is used up, so the retry receives the standing network reply.
  bloc->add(MlmNetworkRetryRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(u1)"}));
  bloc->add(MlmNetworkLoadRequested{});  // already shown
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList());

  // With a tree on show, the refresh passes through Refreshing instead of Loading, and its error
  // keeps u1.
  server.enqueue("GET", kMlmNetworkPath, Reply::json(Json{{"message", "Down"}}, 500));
  bloc->add(MlmNetworkRefreshRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Refreshing(u1)", "Error(Unknown: An unexpected error occurred: Down | u1)"}));
  // A retry goes through Loading even though the error still holds the tree; only a refresh from
  // Loaded is seen to keep it on show.
  bloc->add(MlmNetworkRetryRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(u1)"}));
}

void MlmStateTest::rewardsRefreshPagesAndEnds() {
  MlmStack stack;
  auto& server = stack.backend.server;
  auto bloc = stack.rewardsBloc();
  test::StateRecorder recorder(*bloc, describeRewards);
  // From Initial a refresh has no rewards to show, so it goes through Loading. Ten rewards fill a
  // page of ten, so the end is not yet reached.
  bloc->add(MlmRewardsRefreshRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(),
           QStringList({"Loading(Refreshing rewards...|1)", "Loaded(r0,r1,r2,r3,r4,r5,r6,r7,r8,r9|page 1|end 0)"}));
  QCOMPARE(server.requestsTo(kMlmRewardsPath)[0].query.toString(), QStringLiteral("page=1&perPage=10"));
  // The load time comes from the fixture's clock, which lets it be compared exactly.
  QCOMPARE(std::get<MlmRewardsLoaded>(bloc->state()).loadedAt, stack.backend.clock.now());

  // A refresh from Loaded keeps the rewards on show, and in its failure.
  server.enqueue("GET", kMlmRewardsPath, Reply::json(Json{{"message", "Down"}}, 500));
  bloc->add(MlmRewardsRefreshRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(),
           QStringList({"Refreshing(r0,r1,r2,r3,r4,r5,r6,r7,r8,r9)",
                        "Error(Unknown: An unexpected error occurred: Down | r0,r1,r2,r3,r4,r5,r6,r7,r8,r9)"}));

  // Retry and load fetch the first page again; nine rewards end the list.
  server.enqueue("GET", kMlmRewardsPath, Reply::json(test::mlmRewardsPage(9)));
  bloc->add(MlmRewardsRetryRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(),
           QStringList({"Loading(Refreshing rewards...|1)", "Loaded(r0,r1,r2,r3,r4,r5,r6,r7,r8|page 1|end 1)"}));
  // Once the end is reached, asking for more must neither change the state nor send a request, so
  // both the recorder and the request count are checked.
  const int before = server.countTo(kMlmRewardsPath);
  bloc->add(MlmRewardsLoadMoreRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList());
  QCOMPARE(server.countTo(kMlmRewardsPath), before);
}

void MlmStateTest::rewardsLoadMoreSortDetailAndClaim() {
  MlmStack stack;
  auto& server = stack.backend.server;
  // This replaces the standing reply with one that depends on the page: page 1 holds r0 to r9, and
  // other pages hold r10 and r11.
  server.on("GET", kMlmRewardsPath, [](const backend::RecordedRequest& request) {
    const int page = request.query.queryItemValue("page").toInt();
    return Reply::json(page == 1 ? test::mlmRewardsPage(10) : test::mlmRewardsPage(2, 10));
  });
  server.on("POST", "/api/affiliate/reward/r1/claim", Reply::json(Json{{"message", "Claimed"}}));
  auto bloc = stack.rewardsBloc();
  test::StateRecorder recorder(*bloc, describeRewards);
  bloc->add(MlmRewardsLoadRequested{});
  QVERIFY(recorder.waitIdle());
  // The states of the first load are dropped so that the next comparison starts with load more.
  recorder.take();

  // LoadingMore carries the page already shown, 1, while the request asks for page 2. Two rewards
  // are fewer than ten, so the list then holds 12 and has ended.
  bloc->add(MlmRewardsLoadMoreRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(),
           QStringList({"LoadingMore(10|1)", "Loaded(r0,r1,r2,r3,r4,r5,r6,r7,r8,r9,r10,r11|page 2|end 1)"}));
  QCOMPARE(server.requestsTo(kMlmRewardsPath).last().query.toString(), QStringLiteral("page=2&perPage=10"));

  // Amounts run from 10 for r0 to 21 for r11, so highest first reverses the ids. The loaded page
  // stays 2 because the sort covers the whole list.
  bloc->add(MlmRewardsSortChanged{MlmRewardsSort::highestAmount});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(),
           QStringList({"Loading(Applying sort...|1)", "Loaded(r11,r10,r9,r8,r7,r6,r5,r4,r3,r2,r1,r0|page 2|end 1)"}));

  // Selecting a reward gives one new Loaded state with the order and page unchanged, and no
  // loading state in between.
  bloc->add(MlmRewardDetailRequested{"r3"});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loaded(r11,r10,r9,r8,r7,r6,r5,r4,r3,r2,r1,r0|page 2|end 1|detail r3)"}));

  // A claim posts once to the reward's claim and refreshes the list.
  bloc->add(MlmRewardClaimRequested{"r1"});
  QVERIFY(recorder.waitIdle());
  // The refresh starts over at page 1 in the order the backend sent: r10 and r11 are gone and the
  // highest-first order no longer applies.
  QCOMPARE(server.countTo("/api/affiliate/reward/r1/claim"), 1);
  QCOMPARE(recorder.take(), QStringList({"Refreshing(r11,r10,r9,r8,r7,r6,r5,r4,r3,r2,r1,r0)",
                                         "Loaded(r0,r1,r2,r3,r4,r5,r6,r7,r8,r9|page 1|end 0)"}));

  // A refused claim goes straight to an error without a refresh. It keeps the list, and rewardId
  // names the reward whose claim failed.
  server.enqueue("POST", "/api/affiliate/reward/r2/claim", Reply::json(Json{{"message", "Already claimed"}}, 409));
  bloc->add(MlmRewardClaimRequested{"r2"});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Error(Unknown: An unexpected error occurred: Already claimed | "
                                         "r0,r1,r2,r3,r4,r5,r6,r7,r8,r9)"}));
  QCOMPARE(std::get<MlmRewardsError>(bloc->state()).rewardId, std::optional<QString>("r2"));
}

void MlmStateTest::referralsPageThroughTheNetwork() {
  MlmStack stack;
  auto& server = stack.backend.server;
  // Referrals are read from the network reply and have no request of their own, so pages are cut
  // from these 13: ten first, then the last three.
  server.on("GET", kMlmNetworkPath, Reply::json(mlmManyReferrals(13)));
  auto bloc = makeStateHolder<MlmReferralsBloc>(std::make_shared<GetMlmReferralsUseCase>(stack.repository));
  QStringList messages;
  // The message is caught at the moment of the change, since the loading state may already have
  // been replaced when the test next looks.
  QObject::connect(bloc.get(), &StateHolderBase::changed, [&] {
    if (const auto* loading = std::get_if<MlmReferralsLoading>(&bloc->state())) messages << loading->message;
  });
  bloc->add(MlmReferralsRefreshRequested{});
  QTRY_VERIFY(std::holds_alternative<MlmReferralsLoaded>(bloc->state()));
  QCOMPARE(messages, QStringList({"Refreshing referrals..."}));
  QCOMPARE(std::get<MlmReferralsLoaded>(bloc->state()).referrals.size(), 10);
  QVERIFY(!std::get<MlmReferralsLoaded>(bloc->state()).hasReachedEnd);

  bloc->add(MlmReferralsLoadMoreRequested{});
  // std::get throws for any other alternative, so the states polled while more referrals load must
  // still be MlmReferralsLoaded.
  QTRY_COMPARE(std::get<MlmReferralsLoaded>(bloc->state()).referrals.size(), 13);
  QVERIFY(std::get<MlmReferralsLoaded>(bloc->state()).hasReachedEnd);
  const int asked = server.countTo(kMlmNetworkPath);
  bloc->add(MlmReferralsLoadMoreRequested{});  // at the end: nothing
  QCOMPARE(server.countTo(kMlmNetworkPath), asked);

  // ref12 is the last of the 13 and came with the second page. The selection and the analysis are
  // read right after add with no wait, so both must be handled before add returns.
  bloc->add(MlmReferralDetailRequested{"ref12"});
  QCOMPARE(std::get<MlmReferralsLoaded>(bloc->state()).selectedReferral->id, QStringLiteral("ref12"));
  bloc->add(MlmReferralAnalysisRequested{});
  const MlmReferralAnalysis analysis = *std::get<MlmReferralsLoaded>(bloc->state()).analysis;
  QCOMPARE(analysis.referralCount, 13);
  QCOMPARE(analysis.totalEarnings, 13.0);
  QCOMPARE(analysis.activeCount, 13);

  // A network without referrals is an empty list.
  server.enqueue("GET", kMlmNetworkPath, Reply::json(Json::object()));
  QCOMPARE(referralIds(*test::await(stack.repository->getReferrals(1, 10))), QStringList());
}

void MlmStateTest::dashboardAndConditionsAreNotAvailable() {
  MlmStack stack;
  auto bloc = makeStateHolder<MlmDashboardBloc>(std::make_shared<GetMlmDashboardUseCase>(stack.repository));
  QVERIFY(std::holds_alternative<MlmDashboardInitial>(bloc->state()));
  // Each event must end in the same error, whatever it asks for, and the final request count shows
  // that the backend was not called for any of them.
  for (const MlmDashboardEvent& event :
       {MlmDashboardEvent(MlmDashboardLoadRequested{}), MlmDashboardEvent(MlmDashboardPeriodChanged{"7d"}),
        MlmDashboardEvent(MlmDashboardRefreshRequested{}), MlmDashboardEvent(MlmDashboardRetryRequested{})}) {
    bloc->add(event);
    QTRY_VERIFY(std::holds_alternative<MlmDashboardError>(bloc->state()));
    QCOMPARE(test::failureText(std::get<MlmDashboardError>(bloc->state()).failure),
             QStringLiteral("Unknown: The affiliate dashboard is not available: the backend call is not defined"));
  }
  QCOMPARE(test::failureText(test::await(GetMlmConditionsUseCase(stack.repository).call({}))),
           QStringLiteral("Unknown: Affiliate reward conditions is not available: the backend call is not defined"));
  QCOMPARE(stack.backend.server.requests().size(), 0);
}

void MlmStateTest::registrationsBuildAnewOnEveryLookup() {
  MlmStack stack;
  ServiceRegistry r;
  // The factory captures the stack by reference. The registry is declared after the stack and so
  // is destroyed first, which keeps that reference valid.
  r.registerEagerSingleton<ApiClient>([&] { return stack.backend.api; });
  r.registerFactory<NetworkInfo>([] { return std::make_shared<NetworkInfoImpl>(); });
  registerMlm(r);
  // Both results live until the comparison ends, so a freed address cannot be reused and make two
  // objects look like one.
  QVERIFY(r.get<MlmRepository>() != r.get<MlmRepository>());
  QVERIFY(r.get<MlmRemoteDataSource>() != r.get<MlmRemoteDataSource>());
  QVERIFY(r.get<MlmNetworkBloc>() != r.get<MlmNetworkBloc>());
  QVERIFY(r.get<MlmReferralsBloc>() && r.get<MlmDashboardBloc>() && r.get<GetMlmConditionsUseCase>());
  // Using a bloc built by the registry shows that its whole chain is connected, down to the
  // stack's server, and that it asks for ten rewards per page.
  auto rewards = r.get<MlmRewardsBloc>();
  rewards->add(MlmRewardsRefreshRequested{});
  QTRY_VERIFY(std::holds_alternative<MlmRewardsLoaded>(rewards->state()));
  QCOMPARE(stack.backend.server.requestsTo(kMlmRewardsPath)[0].query.toString(), QStringLiteral("page=1&perPage=10"));
}
