/*
 * Runs the creator side of the ICO feature from HTTP answer to emitted state, with a loopback
 * server in place of the real backend. A test sets its replies, sends events to a bloc or calls a
 * repository or use case, and compares the result as text. A reply given with on stands for the
 * whole test, while one given with enqueue answers a single request and goes before the standing
 * one. A StateRecorder collects the states of a bloc: waitIdle lets the work finish, and take
 * returns what was recorded since the last take. Delays such as the one before a search run on the
 * fixture's clock, which the tests advance by hand.
 */
#include "features/ico/creator_test.h"

#include <QTest>

#include "core/network/network_info.h"
#include "features/auth/backend_fixture.h"
#include "features/ico/data/datasources/creator_remote_data_source.h"
#include "features/ico/data/repositories/creator_repository_impl.h"
#include "features/ico/domain/usecases/creator_usecases.h"
#include "features/ico/ico_fixtures.h"
#include "features/ico/ico_registrations.h"
#include "features/ico/presentation/bloc/creator_bloc.h"
#include "injection/service_registry.h"
#include "support/failure_text.h"
#include "support/state_recorder.h"
#include "support/switchable_network_info.h"

using namespace qv;
using namespace qv::ico;
using backend::Reply;

namespace {

// The creator's sources, repositories and use cases over a loopback backend.
struct CreatorStack {
  // Stays the first member: the initialisers below read backend.api and backend.clock, and members
  // are built in declaration order. It is also destroyed last, after the repositories that use its
  // client.
  test::BackendFixture backend;
  // Both repositories hold this same object, so setting connected to false takes the token calls
  // and the investor calls offline together.
  std::shared_ptr<test::SwitchableNetworkInfo> network = std::make_shared<test::SwitchableNetworkInfo>();
  std::shared_ptr<CreatorRemoteDataSourceImpl> remote =
      std::make_shared<CreatorRemoteDataSourceImpl>(backend.api, backend.clock);
  std::shared_ptr<CreatorRepositoryImpl> repository = std::make_shared<CreatorRepositoryImpl>(remote, network);
  // A second repository for the paged investor list. CreatorRepositoryImpl reads investors too,
  // for GetInvestorsUseCase, but the two map failures differently, so a test must pick the one it
  // means.
  std::shared_ptr<CreatorInvestorRepositoryImpl> investors = std::make_shared<CreatorInvestorRepositoryImpl>(
      std::make_shared<CreatorInvestorRemoteDataSource>(backend.api), network);
  std::shared_ptr<GetCreatorInvestorsUseCase> getInvestors = std::make_shared<GetCreatorInvestorsUseCase>(investors);

  // The body runs before any member is destroyed, so requests still under way can end while the
  // server, the client and the repositories exist.
  ~CreatorStack() {
    test::waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }
  std::shared_ptr<CreatorBloc> creatorBloc() { return makeStateHolder<CreatorBloc>(repository); }
  // The bloc gets the fixture's clock, so a test moves the search delay with clock.advance instead
  // of waiting in real time.
  std::shared_ptr<CreatorInvestorsBloc> investorsBloc() {
    return makeStateHolder<CreatorInvestorsBloc>(getInvestors, backend.clock);
  }
};

// Turns a state into short text, so that a whole run of states compares as one QStringList. Tokens
// keep their order: A and C give "Loaded(A,C)", and no tokens give "Loaded()". The std::get at the
// end throws for any alternative not handled above it, so a new state needs its own line before
// that.
QString describeCreator(const CreatorState& state) {
  if (std::holds_alternative<CreatorInitial>(state)) return "Initial";
  if (std::holds_alternative<CreatorLoading>(state)) return "Loading";
  if (std::holds_alternative<CreatorLaunching>(state)) return "Launching";
  if (const auto* error = std::get_if<CreatorError>(&state)) return "Error(" + error->message + ")";
  QStringList ids;
  for (const CreatorTokenEntity& token : std::get<CreatorDashboardLoaded>(state).tokens) ids << token.id;
  return "Loaded(" + ids.join(',') + ")";
}

// Keeps Empty apart from a Loaded without investors: a page with no items gives "Empty", while a
// search that matches nobody gives "Loaded(|more=0|page=1)". Errors are printed with the kind of
// failure in front, unlike in describeCreator.
QString describeInvestors(const CreatorInvestorsState& state) {
  if (std::holds_alternative<CreatorInvestorsInitial>(state)) return "Initial";
  if (std::holds_alternative<CreatorInvestorsLoading>(state)) return "Loading";
  if (std::holds_alternative<CreatorInvestorsEmpty>(state)) return "Empty";
  if (const auto* error = std::get_if<CreatorInvestorsError>(&state))
    return "Error(" + test::failureText(error->failure) + ")";
  const auto& loaded = std::get<CreatorInvestorsLoaded>(state);
  QStringList ids;
  for (const CreatorInvestorEntity& investor : loaded.investors) ids << investor.userId;
  // hasMore is a bool that arg formats as a number, so the expected texts read more=1 or more=0.
  return QStringLiteral("Loaded(%1|more=%2|page=%3)").arg(ids.join(',')).arg(loaded.hasMore).arg(loaded.currentPage);
}

}  // namespace

// Checks the three body shapes the dashboard accepts: an object of lists by status, a plain array
// and an object with no lists.
void CreatorTest::dashboardJoinsTheTokenLists() {
  CreatorStack stack;
  // The null under "pending" must count as no tokens. If it failed the read, the result would be
  // an error instead of A followed by C.
  stack.backend.server.on("GET", kCreatorTokensPath,
                          Reply::json(Json{{"active", Json::array({test::creatorToken("A")})},
                                           {"pending", nullptr},
                                           {"completed", Json::array({test::creatorToken("C", "SUCCESS")})}}));
  auto bloc = stack.creatorBloc();
  test::StateRecorder recorder(*bloc, describeCreator);
  // Adding the event only starts the load; the states are complete once waitIdle has returned
  // true, so the comparison has to come after it.
  bloc->add(CreatorLoadDashboardRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(A,C)"}));
  // Index 1 is token C, whose "SUCCESS" in the JSON must be read as the completed status.
  QCOMPARE(std::get<CreatorDashboardLoaded>(bloc->state()).tokens[1].status, CreatorTokenStatus::completed);

  // An array body keeps its order; no tokens at all is an empty dashboard, not an error.
  stack.backend.server.enqueue("GET", kCreatorTokensPath,
                               Reply::json(Json::array({test::creatorToken("2"), test::creatorToken("1")})));
  bloc->add(CreatorLoadDashboardRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(2,1)"}));
  stack.backend.server.enqueue("GET", kCreatorTokensPath, Reply::json(Json::object()));
  bloc->add(CreatorLoadDashboardRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded()"}));
}

// Follows one request through each kind of failure. A 500 is a Server failure with the backend's
// message, 404, 401 and unreadable bodies are Unknown, and a missing connection is Network.
void CreatorTest::tokenFailuresAreMappedByKind() {
  CreatorStack stack;
  auto& server = stack.backend.server;
  auto bloc = stack.creatorBloc();
  test::StateRecorder recorder(*bloc, describeCreator);
  // A null message must not break the error handling: the general text for a 500 takes its place.
  server.enqueue("GET", kCreatorTokensPath, Reply::json(Json{{"message", nullptr}}, 500));
  bloc->add(CreatorLoadDashboardRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Error(Internal server error)"}));

  // Goes straight to the repository, because CreatorError is shown by its message alone and the
  // kind of failure would be lost. Each online call sends a new GET, so a reply has to be queued
  // before it.
  const auto tokens = [&stack] { return test::failureText(test::await(stack.repository->getTokens())); };
  server.enqueue("GET", kCreatorTokensPath, Reply::json(Json{{"message", "Creator suspended"}}, 500));
  QCOMPARE(tokens(), QStringLiteral("Server: Creator suspended"));
  // The body carries no message here, so the text comes from the status code.
  server.enqueue("GET", kCreatorTokensPath, Reply::json(Json::object(), 404));
  QCOMPARE(tokens(), QStringLiteral("Unknown: Resource not found"));
  server.enqueue("GET", kCreatorTokensPath, Reply::json(Json::object(), 401));
  QCOMPARE(tokens(), QStringLiteral("Unknown: Unauthorized access"));
  // One token that does not read fails the whole request.
  server.enqueue("GET", kCreatorTokensPath,
                 Reply::json(Json::array({test::with(test::creatorToken("1"), "tokenPrice", "0.05")})));
  // The price is sent as the string "0.05" where a number is expected. Only the prefix is
  // compared, since the rest is the wording of the parse error.
  QVERIFY(tokens().startsWith("Unknown: "));
  // A bare JSON string is neither an array nor an object of lists, so it must fail rather than
  // count as an empty dashboard.
  server.enqueue("GET", kCreatorTokensPath, Reply::json(Json("tokens")));
  QVERIFY(tokens().startsWith("Unknown: "));

  // Offline: no request.
  const int before = server.countTo(kCreatorTokensPath);
  // No reply is queued for this call, and the unchanged request count shows that the connection is
  // checked before anything is sent.
  stack.network->connected = false;
  QCOMPARE(tokens(), QStringLiteral("Network: No internet connection"));
  QCOMPARE(server.countTo(kCreatorTokensPath), before);
}

// Follows a launch through the bloc and then through the use case alone. Only the bloc reloads the
// dashboard, which is why its run leaves two requests on the same path.
void CreatorTest::launchPostsTheTokenThenReloadsTheDashboard() {
  CreatorStack stack;
  auto& server = stack.backend.server;
  // The created token comes wrapped in "token". The registrations test below answers with the bare
  // token, and a launch accepts both.
  server.on("POST", kCreatorTokensPath, Reply::json(Json{{"token", test::creatorToken("new", "PENDING")}}, 201));
  // The reload reads this list, so the new token shows up in Loaded because the backend lists it,
  // as the second of the joined lists.
  server.on("GET", kCreatorTokensPath,
            Reply::json(Json{{"active", Json::array({test::creatorToken("A")})},
                             {"pending", Json::array({test::creatorToken("new", "PENDING")})}}));
  auto bloc = stack.creatorBloc();
  test::StateRecorder recorder(*bloc, describeCreator);
  const Json form{{"name", "Moon"}, {"symbol", "MOON"}, {"totalSupply", 1000000}, {"tokenPrice", 0.01}};
  bloc->add(CreatorLaunchTokenRequested{form});
  QVERIFY(recorder.waitIdle());
  // Launching covers the POST; Loading and Loaded belong to the GET that follows once the POST has
  // succeeded.
  QCOMPARE(recorder.take(), QStringList({"Launching", "Loading", "Loaded(A,new)"}));
  // requestsTo selects by path and not by method, so the list holds the POST at index 0 and the
  // reload at index 1.
  const QList<backend::RecordedRequest> posts = server.requestsTo(kCreatorTokensPath);
  QCOMPARE(posts.size(), 2);
  QCOMPARE(posts[0].method, QByteArray("POST"));
  // dumped gives JSON text, so a string keeps its quotes. The price below has none, which shows
  // that it was sent as a number.
  QCOMPARE(test::dumped(posts[0].json()["symbol"]), QStringLiteral("\"MOON\""));
  QCOMPARE(test::dumped(posts[0].json()["tokenPrice"]), QStringLiteral("0.01"));
  QCOMPARE(posts[1].method, QByteArray("GET"));

  // The use case gives the created token as read from the answer.
  LaunchTokenUseCase launch(stack.repository);
  // Fields not named here keep their defaults; the standing POST reply answers whatever is sent.
  CreatorLaunchData data{.name = "Moon", .symbol = "MOON"};
  const Result<CreatorTokenEntity> launched = test::await(launch.call(data));
  QVERIFY(launched.has_value());
  QCOMPARE(launched->id, QStringLiteral("new"));
  // The status is taken from the "PENDING" in the answer, as CreatorLaunchData is given none here.
  QCOMPARE(launched->status, CreatorTokenStatus::pending);
}

// Two different causes, a form that cannot be read and a refusal by the backend, end in an error
// with the same prefix. The request count tells them apart: 0 for the first, 1 for the second.
void CreatorTest::launchFailuresSayTheLaunchDataFailed() {
  CreatorStack stack;
  auto& server = stack.backend.server;
  auto bloc = stack.creatorBloc();
  test::StateRecorder recorder(*bloc, describeCreator);

  // Unreadable launch data: nothing is posted.
  bloc->add(CreatorLaunchTokenRequested{Json{{"symbol", "MOON"}}});
  QVERIFY(recorder.waitIdle());
  // The error must be the second and last state. Its full wording comes from the parser, so only
  // the prefix and the name of the missing field are checked.
  QCOMPARE(recorder.states.size(), 2);
  QVERIFY2(recorder.states[1].startsWith("Error(Failed to parse launch data: "), qPrintable(recorder.states[1]));
  QVERIFY(recorder.states[1].contains("name"));
  // The count covers every method on this path, so 0 rules out a dashboard reload as well as a
  // POST.
  QCOMPARE(server.countTo(kCreatorTokensPath), 0);
  recorder.take();

  // The backend refuses the launch.
  server.enqueue("POST", kCreatorTokensPath, Reply::json(Json{{"message", "Symbol already taken"}}, 422));
  // Name and symbol are enough for the form to be read and posted, so this error can only come
  // from the 422.
  bloc->add(CreatorLaunchTokenRequested{Json{{"name", "Moon"}, {"symbol", "MOON"}}});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Launching", "Error(Failed to parse launch data: Symbol already taken)"}));
  QCOMPARE(server.countTo(kCreatorTokensPath), 1);  // posted once, no reload
}

// Drives the four cubits from their initial state through load. Investors have a backend call and
// end in Loaded; statistics, launch plans and performance have none and end in an error.
void CreatorTest::viewCubitsLoadThroughTheirUseCases() {
  CreatorStack stack;
  stack.backend.server.on("GET", kCreatorInvestorsPath, Reply::json(test::investorPage(2)));

  // This use case goes through CreatorRepository, not through the paged investor repository behind
  // stack.getInvestors.
  auto investors = makeStateHolder<InvestorsCubit>(std::make_shared<GetInvestorsUseCase>(stack.repository));
  QVERIFY(std::holds_alternative<InvestorsInitial>(investors->state()));
  investors->load();
  // Checked right after load, without running the event loop: Loading has to be set before load
  // returns.
  QVERIFY(std::holds_alternative<InvestorsLoading>(investors->state()));
  QTRY_VERIFY(std::holds_alternative<InvestorsLoaded>(investors->state()));
  QCOMPARE(std::get<InvestorsLoaded>(investors->state()).value.size(), 2);
  // value(0) gives a default request when the list is empty, so a missing request fails the
  // comparisons below instead of reading out of range.
  const auto request = stack.backend.server.requestsTo(kCreatorInvestorsPath).value(0);
  QCOMPARE(request.query.queryItemValue("page"), QStringLiteral("1"));
  QCOMPARE(request.query.queryItemValue("limit"), QStringLiteral("10"));

  auto stats = makeStateHolder<StatsCubit>(std::make_shared<GetCreatorStatsUseCase>(stack.repository));
  QVERIFY(std::holds_alternative<StatsInitial>(stats->state()));
  stats->load();
  QTRY_VERIFY(std::holds_alternative<StatsError>(stats->state()));
  // The repository puts the name of the missing call in front of a fixed ending, which the team
  // member checks below match with endsWith.
  QCOMPARE(std::get<StatsError>(stats->state()).message,
           QStringLiteral("Creator statistics is not available: the backend call is not defined"));

  auto plans = makeStateHolder<LaunchPlanCubit>(std::make_shared<GetLaunchPlansUseCase>(stack.repository));
  QVERIFY(std::holds_alternative<LaunchPlanInitial>(plans->state()));
  plans->load();
  QTRY_VERIFY(std::holds_alternative<LaunchPlanError>(plans->state()));
  auto performance =
      makeStateHolder<PerformanceCubit>(std::make_shared<GetCreatorPerformanceUseCase>(stack.repository));
  QVERIFY(std::holds_alternative<PerformanceInitial>(performance->state()));
  performance->load();
  QTRY_VERIFY(std::holds_alternative<PerformanceError>(performance->state()));

  // The team member use cases answer the not-available failure too, without a request.
  const int requests = stack.backend.server.requests().size();
  QCOMPARE(test::failureText(test::await(GetTeamMembersUseCase(stack.repository).call("o1"))),
           QStringLiteral("Unknown: Offering team members is not available: the backend call is not defined"));
  // Add and update take the same parameters, so one value serves both calls.
  const CreatorTeamMemberParams member{.offeringId = "o1", .member = {.id = "m1", .name = "Grace"}};
  QVERIFY(test::failureText(test::await(AddTeamMemberUseCase(stack.repository).call(member)))
              .endsWith("is not available: the backend call is not defined"));
  QVERIFY(test::failureText(test::await(UpdateTeamMemberUseCase(stack.repository).call(member)))
              .endsWith("is not available: the backend call is not defined"));
  // An unchanged total over all paths shows that the three calls failed without reaching the
  // server.
  QCOMPARE(stack.backend.server.requests().size(), requests);
}

// Tests the paged investor use case without a bloc. Apart from being offline, which stays a
// Network failure, the errors here come out as Server, even those the token calls report as
// Unknown.
void CreatorTest::investorPagesAreFetchedAndMapped() {
  CreatorStack stack;
  auto& server = stack.backend.server;
  // Sends one request for each call while online, so every use below is paired with a reply queued
  // just before it.
  const auto page = [&stack](GetInvestorsParams params) { return test::await(stack.getInvestors->call(params)); };
  server.enqueue("GET", kCreatorInvestorsPath, Reply::json(test::investorPage(3)));
  const Result<QList<CreatorInvestorEntity>> three = page(GetInvestorsParams{.page = 2, .limit = 3});
  QCOMPARE(three->size(), 3);
  // The fixture numbers investors from u0, so the third is u2 although page 2 was asked for.
  QCOMPARE(three->at(2).userId, QStringLiteral("u2"));
  const auto sent = server.requestsTo(kCreatorInvestorsPath).last();
  QCOMPARE(sent.query.toString(), QStringLiteral("page=2&limit=3"));
  // The extra parentheses are needed: the preprocessor does not group by braces, so the comma
  // between page and limit would split the macro argument.
  QCOMPARE(GetInvestorsParams{}, (GetInvestorsParams{.page = 1, .limit = 10}));

  // Every failure is a server failure with the error's text.
  server.enqueue("GET", kCreatorInvestorsPath, Reply::json(Json::array()));
  // An array is valid JSON but not the expected object with "items", so it counts as a failure and
  // not as an empty page.
  QVERIFY(test::failureText(page({})).startsWith("Server: "));
  server.enqueue("GET", kCreatorInvestorsPath, Reply::json(Json::object(), 404));
  QCOMPARE(test::failureText(page({})), QStringLiteral("Server: Resource not found"));
  // One investor of two lacks its date. The whole page fails; the readable one is not returned
  // alone.
  Json oneBad = test::investorPage(2);
  oneBad["items"][0].erase("lastTransactionDate");
  server.enqueue("GET", kCreatorInvestorsPath, Reply::json(oneBad));
  QVERIFY(test::failureText(page({})).startsWith("Server: "));
  stack.network->connected = false;
  QCOMPARE(test::failureText(page({})), QStringLiteral("Network: No internet connection"));
}

// Takes one bloc through full page, short page, empty page, error and recovery, to show that each
// load replaces the state before it.
void CreatorTest::investorsBlocShowsThePage() {
  CreatorStack stack;
  auto& server = stack.backend.server;
  auto bloc = stack.investorsBloc();
  test::StateRecorder recorder(*bloc, describeInvestors);

  // The boundary for more: 10 investors for a limit of 10 give more=1, and the 9 of the next reply
  // give more=0.
  server.enqueue("GET", kCreatorInvestorsPath, Reply::json(test::investorPage(10)));
  bloc->add(CreatorInvestorsLoadRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(u0,u1,u2,u3,u4,u5,u6,u7,u8,u9|more=1|page=1)"}));
  QCOMPARE(server.requestsTo(kCreatorInvestorsPath)[0].query.toString(), QStringLiteral("page=1&limit=10"));

  server.enqueue("GET", kCreatorInvestorsPath, Reply::json(test::investorPage(9)));
  // A refresh asks for page 1 again and passes through Loading, just as a first load does.
  bloc->add(CreatorInvestorsRefreshRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(u0,u1,u2,u3,u4,u5,u6,u7,u8|more=0|page=1)"}));

  // No items at all gives the separate Empty state, not a Loaded without ids.
  server.enqueue("GET", kCreatorInvestorsPath, Reply::json(Json{{"items", Json::array()}}));
  bloc->add(CreatorInvestorsLoadRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Empty"}));

  server.enqueue("GET", kCreatorInvestorsPath, Reply::json(Json{{"message", "Down"}}, 500));
  bloc->add(CreatorInvestorsLoadRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Error(Server: Down)"}));

  // A refresh from the error loads again.
  server.enqueue("GET", kCreatorInvestorsPath, Reply::json(test::investorPage(1)));
  bloc->add(CreatorInvestorsRefreshRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(u0|more=0|page=1)"}));
}

// Loads and refreshes that arrive while one is under way are dropped, not queued: three events
// give one request and one pair of states.
void CreatorTest::aLoadDuringALoadEmitsNothing() {
  CreatorStack stack;
  stack.backend.server.on("GET", kCreatorInvestorsPath, Reply::json(test::investorPage(2)));
  auto bloc = stack.investorsBloc();
  test::StateRecorder recorder(*bloc, describeInvestors);
  bloc->add(CreatorInvestorsLoadRequested{});
  // Added before the event loop can deliver the first answer, so both this event and the refresh
  // meet a running load.
  bloc->add(CreatorInvestorsLoadRequested{});
  bloc->add(CreatorInvestorsRefreshRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(u0,u1|more=0|page=1)"}));
  QCOMPARE(stack.backend.server.countTo(kCreatorInvestorsPath), 1);
}

// Tests the 500 ms delay of the search and its filter over the loaded page. Time moves only
// through clock.advance here, so the limits can be checked to the millisecond.
void CreatorTest::searchRunsOnceAfterTheTypingStops() {
  CreatorStack stack;
  // An empty fixture page supplies the surrounding object; the three investors are then added with
  // names a search can tell apart.
  Json page = test::investorPage(0);
  page["items"].push_back(test::creatorInvestor("ada", "Ada", "Lovelace"));
  page["items"].push_back(test::creatorInvestor("grace", "Grace", "Hopper"));
  page["items"].push_back(test::creatorInvestor("alan", "Alan", "Turing"));
  stack.backend.server.on("GET", kCreatorInvestorsPath, Reply::json(page));
  auto bloc = stack.investorsBloc();
  test::StateRecorder recorder(*bloc, describeInvestors);
  bloc->add(CreatorInvestorsLoadRequested{});
  QVERIFY(recorder.waitIdle());
  // Drops the states of the load, so that the later check for an empty list sees only what the
  // search emits.
  recorder.take();

  // A burst of typing within 500 ms: one action, 500 ms after the last key.
  bloc->add(CreatorInvestorsSearchChanged{"a"});
  // Each key starts the delay again. With keys at 0, 200 and 500 ms the search is due at 1000; the
  // advance by 499 stops at 999, and the last 1 ms sets it off.
  stack.backend.clock.advance(200);
  bloc->add(CreatorInvestorsSearchChanged{"al"});
  stack.backend.clock.advance(300);
  bloc->add(CreatorInvestorsSearchChanged{" LOVE"});
  stack.backend.clock.advance(499);
  QCOMPARE(recorder.states, QStringList());
  // The query also waits for the delay: until then it is still empty, not the text typed so far.
  QCOMPARE(bloc->query(), QString());
  stack.backend.clock.advance(1);
  // No waitIdle is needed: the filter works on investors already loaded, and the new state is
  // there when advance returns.
  QCOMPARE(recorder.take(), QStringList({"Loaded(ada|more=0|page=1)"}));
  // " LOVE" is trimmed and put in lower case, and then matches Lovelace, whose name is written
  // with a capital.
  QCOMPARE(bloc->query(), QStringLiteral("love"));

  // The search holds across a reload; clearing it shows every investor.
  bloc->add(CreatorInvestorsRefreshRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(ada|more=0|page=1)"}));
  bloc->add(CreatorInvestorsSearchChanged{"hopper"});
  // A full 500 ms after each change lets both searches run, so two states are recorded and not
  // one.
  stack.backend.clock.advance(500);
  bloc->add(CreatorInvestorsSearchChanged{""});
  stack.backend.clock.advance(500);
  QCOMPARE(recorder.take(), QStringList({"Loaded(grace|more=0|page=1)", "Loaded(ada,grace,alan|more=0|page=1)"}));
  bloc->add(CreatorInvestorsSearchChanged{"nobody"});
  stack.backend.clock.advance(500);
  // Without a match the state stays Loaded with an empty list; Empty is kept for a page that has
  // no investors.
  QCOMPARE(recorder.take(), QStringList({"Loaded(|more=0|page=1)"}));
}

// A search still waiting when the bloc is closed must not run afterwards.
void CreatorTest::closingDropsAWaitingSearch() {
  CreatorStack stack;
  stack.backend.server.on("GET", kCreatorInvestorsPath, Reply::json(test::investorPage(2)));
  auto bloc = stack.investorsBloc();
  bloc->add(CreatorInvestorsLoadRequested{});
  QTRY_VERIFY(std::holds_alternative<CreatorInvestorsLoaded>(bloc->state()));
  bloc->add(CreatorInvestorsSearchChanged{"u1"});
  // Closing comes at 400 of the 500 ms. The further 1000 ms pass the point where the search was
  // due, so an active timer would have changed the query and cut the list to one investor.
  stack.backend.clock.advance(400);
  bloc->close();
  stack.backend.clock.advance(1000);
  QCOMPARE(bloc->query(), QString());
  QCOMPARE(std::get<CreatorInvestorsLoaded>(bloc->state()).investors.size(), 2);
}

// Builds the feature through the service registry, to check that lookups give separate objects and
// that the built chains reach the backend.
void CreatorTest::registrationsBuildAnewOnEveryLookup() {
  test::BackendFixture backend;
  backend.server.on("GET", kCreatorTokensPath, Reply::json(Json{{"active", Json::array({test::creatorToken("A")})}}));
  // This answer is the created token itself, without the "token" wrapper. The launch must accept
  // it, or no reload would follow.
  backend.server.on("POST", kCreatorTokensPath, Reply::json(test::creatorToken("B")));
  backend.server.on("GET", kCreatorInvestorsPath, Reply::json(test::investorPage(4)));
  ServiceRegistry r;
  // The client is the one object shared by the lookups, so the requests of every chain arrive at
  // this test's server.
  r.registerEagerSingleton<ApiClient>([&] { return backend.api; });
  r.registerFactory<NetworkInfo>([] { return std::make_shared<NetworkInfoImpl>(); });
  registerIco(r);

  // Both results live until the comparison is done, so a reused address cannot make two separate
  // objects look like one.
  QVERIFY(r.get<CreatorRepository>() != r.get<CreatorRepository>());
  QVERIFY(r.get<CreatorRemoteDataSource>() != r.get<CreatorRemoteDataSource>());
  QVERIFY(r.get<LaunchTokenUseCase>() != r.get<LaunchTokenUseCase>());
  QVERIFY(r.get<CreatorBloc>() != r.get<CreatorBloc>());
  QVERIFY(r.get<CreatorInvestorRemoteDataSource>() != nullptr);
  QVERIFY(r.get<UpdateTeamMemberUseCase>() != nullptr);

  auto bloc = r.get<CreatorBloc>();
  test::StateRecorder recorder(*bloc, describeCreator);
  bloc->add(CreatorLaunchTokenRequested{Json{{"name", "Bee"}, {"symbol", "BEE"}}});
  QVERIFY(recorder.waitIdle());
  // The reload shows A alone, because the GET reply is fixed and does not list the launched B.
  QCOMPARE(recorder.take(), QStringList({"Launching", "Loading", "Loaded(A)"}));
  QCOMPARE(backend.server.requestsTo(kCreatorTokensPath)[0].method, QByteArray("POST"));

  auto investors = r.get<InvestorsCubit>();
  investors->load();
  QTRY_VERIFY(std::holds_alternative<InvestorsLoaded>(investors->state()));
  QCOMPARE(std::get<InvestorsLoaded>(investors->state()).value.size(), 4);
  auto stats = r.get<StatsCubit>();
  stats->load();
  QTRY_VERIFY(std::holds_alternative<StatsError>(stats->state()));
  QCOMPARE(std::get<StatsError>(stats->state()).message,
           QStringLiteral("Creator statistics is not available: the backend call is not defined"));
  QVERIFY(r.get<LaunchPlanCubit>() && r.get<PerformanceCubit>());

  auto list = r.get<CreatorInvestorsBloc>();
  list->add(CreatorInvestorsLoadRequested{});
  QTRY_VERIFY(std::holds_alternative<CreatorInvestorsLoaded>(list->state()));
  // This test uses the fixture without CreatorStack, so it must itself wait for open requests
  // before the backend is destroyed.
  test::waitUntil([&backend] { return backend.api->requestsInFlight() == 0; });
}
