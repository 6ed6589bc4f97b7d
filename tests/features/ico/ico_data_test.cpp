/*
 * Tests the investor side of the ICO feature: the repository's mapping of HTTP answers and the
 * states the bloc makes of them. Each test builds an IcoStack whose standing replies describe a
 * user with data, then queues single replies for the cases that differ. Offerings, portfolio and
 * transactions turn some failures into empty results, while statistics and performance report
 * every failure. Bloc tests add an event, wait until the recorder is idle and compare the states
 * as text. The last test repeats a dashboard load with objects built by the service registry.
 */
#include "features/ico/ico_data_test.h"

#include <QTest>

#include "core/network/network_info.h"
#include "features/auth/backend_fixture.h"
#include "features/ico/data/datasources/ico_remote_data_source.h"
#include "features/ico/data/repositories/ico_repository_impl.h"
#include "features/ico/domain/usecases/ico_usecases.h"
#include "features/ico/ico_fixtures.h"
#include "features/ico/ico_registrations.h"
#include "features/ico/presentation/bloc/ico_bloc.h"
#include "injection/service_registry.h"
#include "support/failure_text.h"
#include "support/state_recorder.h"
#include "support/switchable_network_info.h"

using namespace qv;
using namespace qv::ico;
using backend::Reply;

namespace {

struct IcoStack {
  // Declared first because the repository below is built from backend.api and backend.clock, and
  // destroyed last for the same reason.
  test::BackendFixture backend;
  std::shared_ptr<test::SwitchableNetworkInfo> network = std::make_shared<test::SwitchableNetworkInfo>();
  std::shared_ptr<IcoRepositoryImpl> repository = std::make_shared<IcoRepositoryImpl>(
      std::make_shared<IcoRemoteDataSourceImpl>(backend.api), network, backend.clock);

  // These replies stay for the whole test. A queued reply is used once and then the standing one
  // answers again, so a test can fail one load and find the next one working.
  IcoStack() {
    // A user with everything: each test changes what it needs.
    Json featured = test::icoOffering("o1");
    // The second offering has its own id and status, so tests can tell the two apart and look one
    // up by id.
    backend.server.on("GET", kIcoFeaturedPath,
                      Reply::json(Json{{"projects", Json::array({featured, test::icoOffering("o2", "UPCOMING")})}}));
    backend.server.on("GET", kIcoPortfolioPath, Reply::json(test::icoPortfolio()));
    backend.server.on("GET", kIcoTransactionsPath,
                      Reply::json(Json{{"data", Json::array({test::icoTransaction("t1")})}}));
    backend.server.on("GET", kIcoStatsPath, Reply::json(test::icoStats()));
    backend.server.on("GET", kIcoPerformancePath,
                      Reply::json(Json{{"performanceData",
                                        Json::array({Json{{"date", "2024-03-01T00:00:00Z"}, {"value", 100.0}},
                                                     Json{{"date", "2024-03-02T00:00:00Z"}, {"value", 101.5}}})}}));
  }
  // Waits before the members are destroyed, so a request that a test left open does not outlive
  // the client and the server.
  ~IcoStack() {
    test::waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }
  std::shared_ptr<IcoBloc> bloc() { return makeStateHolder<IcoBloc>(repository); }
};

// Renders a state as text by its exact type. The return type is written out because the branches
// give both literals and QString, and std::visit needs one type for all alternatives. Each
// alternative needs a branch; a new one without it would leave the lambda without a value to
// return.
QString describeIco(const IcoState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, IcoInitial>) return "Initial";
        if constexpr (std::is_same_v<S, IcoLoading>) return "Loading";
        if constexpr (std::is_same_v<S, IcoDashboardLoaded>)
          return QStringLiteral("Dashboard(%1 offerings, invested %2, %3 transactions, %4 investors)")
              .arg(s.featuredOfferings.size())
              .arg(s.portfolio.totalInvested)
              .arg(s.transactions.size())
              .arg(s.stats.totalInvestors);
        if constexpr (std::is_same_v<S, IcoPortfolioLoaded>)
          return QStringLiteral("Portfolio(invested %1, %2 points)")
              .arg(s.portfolio.totalInvested)
              .arg(s.performance.size());
        // The second number is hasReachedMax printed as 0 or 1, so "Offerings(2, 0)" means two
        // offerings with the end not reached.
        if constexpr (std::is_same_v<S, IcoOfferingsLoaded>)
          return QStringLiteral("Offerings(%1, %2)").arg(s.offerings.size()).arg(s.hasReachedMax);
        if constexpr (std::is_same_v<S, IcoStatsLoaded>) return QStringLiteral("Stats(%1)").arg(s.stats.totalInvestors);
        if constexpr (std::is_same_v<S, IcoOfferingDetailLoaded>) return "Detail(" + s.offering.id + ")";
        if constexpr (std::is_same_v<S, IcoTransactionsLoaded>)
          return QStringLiteral("Transactions(%1)").arg(s.transactions.size());
        // The portfolio is optional in this state; "none" keeps a missing one apart from one with
        // 0 invested.
        if constexpr (std::is_same_v<S, IcoInvestmentCreated>)
          return QStringLiteral("Invested(%1 in %2, portfolio %3)")
              .arg(s.investment.amount)
              .arg(s.investment.offeringId)
              .arg(s.portfolio ? QString::number(s.portfolio->totalInvested) : QStringLiteral("none"));
        // Prints the message and, when there is a failure, its kind and text after a bar. This
        // shows whether the two agree.
        if constexpr (std::is_same_v<S, IcoError>)
          return "Error(" + s.message + (s.failure ? " | " + test::failureText(*s.failure) : QString()) + ")";
      },
      state);
}

}  // namespace

// Each row is one answer and the result that three repository calls must share. Missing data
// counts as empty, including a 500 whose message says NOT FOUND or 404; other errors stay
// failures.
void IcoDataTest::listsAndPortfolioAnswerEmptyOnlyWhenMissing_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("body");
  QTest::addColumn<QString>("expected");  // "empty" or the failure
  QTest::newRow("no list or portfolio keys") << 200 << "{}"
                                             << "empty";
  // A body that is not JSON but came with status 200 is treated as no data, not as an error.
  QTest::newRow("not JSON") << 200 << "oops"
                            << "empty";
  QTest::newRow("404") << 404 << "{}"
                       << "empty";
  QTest::newRow("server says NOT FOUND") << 500 << R"({"message":"Portfolio NOT FOUND"})"
                                         << "empty";
  // The status is 500 here, so it is the 404 inside the message text that makes the result empty.
  QTest::newRow("server says 404") << 500 << R"({"message":"upstream 404"})"
                                   << "empty";
  QTest::newRow("other server message") << 500 << R"({"message":"Database down"})"
                                        << "Server: Database down";
  QTest::newRow("502") << 502 << "{}"
                       << "Server: Server error occurred";
  // The only row that gives an Auth failure: a user who is not signed in must not be shown an
  // empty list.
  QTest::newRow("401") << 401 << "{}"
                       << "Auth: Unauthorized access";
  QTest::newRow("403") << 403 << "{}"
                       << "Server: Access forbidden";
  QTest::newRow("400") << 400 << "{}"
                       << "Server: Bad request";
  QTest::newRow("422") << 422 << "{}"
                       << "Server: Validation failed";
}

// Runs once for each row and puts the same answer through all three calls, so a change in the
// mapping of just one of them is caught.
void IcoDataTest::listsAndPortfolioAnswerEmptyOnlyWhenMissing() {
  QFETCH(int, status);
  QFETCH(QString, body);
  QFETCH(QString, expected);
  IcoStack stack;
  auto& server = stack.backend.server;
  // jsonText takes the body as raw text, which lets a row send something that is not valid JSON.
  for (const QString& path : {kIcoFeaturedPath, kIcoPortfolioPath, kIcoTransactionsPath})
    server.enqueue("GET", path, test::jsonText(status, body));
  const Result<QList<IcoOfferingEntity>> featured = test::await(stack.repository->getFeaturedOfferings());
  const Result<IcoPortfolioEntity> portfolio = test::await(stack.repository->getPortfolio());
  const Result<QList<IcoTransactionEntity>> transactions = test::await(stack.repository->getTransactions());
  if (expected == "empty") {
    // A default Result is a success holding an empty list, so this also fails if the call returned
    // an error.
    QCOMPARE(featured, Result<QList<IcoOfferingEntity>>());
    // The portfolio is compared with its own empty value, as it is a single object and not a list.
    QCOMPARE(portfolio, Result<IcoPortfolioEntity>(IcoPortfolioEntity::empty()));
    QCOMPARE(transactions, Result<QList<IcoTransactionEntity>>());
  } else {
    QCOMPARE(test::failureText(featured), expected);
    QCOMPARE(test::failureText(portfolio), expected);
    QCOMPARE(test::failureText(transactions), expected);
  }
}

// Statistics and performance have no empty fallback: a missing key, a 401 or a NOT FOUND message
// is a failure here. The test also covers calls without a backend and the offline case.
void IcoDataTest::performanceAndStatisticsMapEveryFailure() {
  IcoStack stack;
  auto& server = stack.backend.server;
  const auto performance = [&stack] { return test::await(stack.repository->getPortfolioPerformance("1M")); };
  const auto stats = [&stack] { return test::await(stack.repository->getIcoStats()); };

  // The answers as the backend gives them; "projects": [] is an empty list.
  QCOMPARE(performance()->size(), 2);
  // The timeframe given to the repository must reach the query unchanged.
  QCOMPARE(server.requestsTo(kIcoPerformancePath)[0].query.toString(), QStringLiteral("timeframe=1M"));
  QCOMPARE(stats()->totalInvestors, 15);
  // Used up by the next call. The call after it sees the standing reply again and can read the
  // second offering, which is UPCOMING.
  server.enqueue("GET", kIcoFeaturedPath, Reply::json(Json{{"projects", Json::array()}}));
  QCOMPARE(test::await(stack.repository->getFeaturedOfferings()), Result<QList<IcoOfferingEntity>>());
  QCOMPARE(test::await(stack.repository->getFeaturedOfferings())->at(1).status, IcoOfferingStatus::upcoming);
  QCOMPARE(test::await(stack.repository->getTransactions())->at(0).tokens, 2000.0);

  // The same message gives an empty portfolio in the table above; for statistics it has to stay a
  // Server failure.
  server.enqueue("GET", kIcoStatsPath, Reply::json(Json{{"message", "NOT FOUND"}}, 500));
  QCOMPARE(test::failureText(stats()), QStringLiteral("Server: NOT FOUND"));
  server.enqueue("GET", kIcoPerformancePath, Reply::json(Json{{"message", "Database down"}}, 500));
  QCOMPARE(test::failureText(performance()), QStringLiteral("Server: Database down"));
  // A 401 is Unknown for statistics, whereas offerings, portfolio and transactions report it as
  // Auth.
  server.enqueue("GET", kIcoStatsPath, Reply::json(Json::object(), 401));
  QCOMPARE(test::failureText(stats()), QStringLiteral("Unknown: Unauthorized access"));
  // Removing a single field makes the whole statistics answer unreadable; no default is filled in.
  server.enqueue("GET", kIcoStatsPath, Reply::json(test::without(test::icoStats(), "roiGrowth")));
  QVERIFY(test::failureText(stats()).startsWith("Unknown: "));
  // An object without "performanceData" is an error, in contrast to the lists, where a missing key
  // means empty.
  server.enqueue("GET", kIcoPerformancePath, Reply::json(Json::object()));
  QVERIFY(test::failureText(performance()).startsWith("Unknown: "));

  // Token types and blockchains have no backend call.
  QCOMPARE(test::failureText(test::await(GetIcoTokenTypesUseCase(stack.repository).call({}))),
           QStringLiteral("Unknown: ICO token types is not available: the backend call is not defined"));
  QCOMPARE(test::failureText(test::await(GetIcoBlockchainsUseCase(stack.repository).call({}))),
           QStringLiteral("Unknown: ICO blockchains is not available: the backend call is not defined"));
  QCOMPARE(test::await(GetFeaturedIcoOfferingsUseCase(stack.repository).call({}))->size(), 2);

  // Offline: no request.
  const int before = server.requests().size();
  // Portfolio and statistics stand for the two ways of mapping. Being offline is a failure in
  // both, so an offline user does not get an empty portfolio.
  stack.network->connected = false;
  QCOMPARE(test::failureText(test::await(stack.repository->getPortfolio())),
           QStringLiteral("Network: No internet connection"));
  QCOMPARE(test::failureText(stats()), QStringLiteral("Network: No internet connection"));
  QCOMPARE(server.requests().size(), before);
}

// Checks one call that can fall back to empty and one that cannot: a time-out is a Network failure
// for both.
void IcoDataTest::aTimeOutIsANetworkFailure() {
  IcoStack stack;
  for (const QString& path : {kIcoTransactionsPath, kIcoStatsPath})
    stack.backend.server.enqueue("GET", path, Reply::json(Json::object()).after(60'000));
  // Both calls are started before either is awaited, so a single jump of the clock times out the
  // two.
  auto transactions = stack.repository->getTransactions();
  auto stats = stack.repository->getIcoStats();
  // The clock may move only once both requests have reached the server; otherwise the jump could
  // come before a request is under way.
  QVERIFY(stack.backend.server.waitForRequests(2));
  stack.backend.clock.advance(61'000);
  QCOMPARE(test::failureText(test::await(std::move(transactions))), QStringLiteral("Network: Connection timeout"));
  QCOMPARE(test::failureText(test::await(std::move(stats))), QStringLiteral("Network: Connection timeout"));
}

// The dashboard needs four answers and asks for them side by side. The second half shows that a
// missing portfolio does not stop the others from being shown.
void IcoDataTest::dashboardAsksFourTimesBeforeAnyAnswer() {
  IcoStack stack;
  auto& server = stack.backend.server;
  // Two answers are delayed by 50 ms, so the requests overlap and the dashboard has to wait for
  // the slower ones.
  server.enqueue("GET", kIcoFeaturedPath,
                 Reply::json(Json{{"projects", Json::array({test::icoOffering("o1")})}}).after(50));
  server.enqueue("GET", kIcoTransactionsPath, Reply::json(Json{{"data", Json::array()}}).after(50));
  auto bloc = stack.bloc();
  test::StateRecorder recorder(*bloc, describeIco);
  // The count is read straight after add, before the event loop runs, so the bloc has to send all
  // four requests within this call.
  bloc->add(IcoLoadDashboardDataRequested{});
  // All four are under way before the holder waits for the first answer.
  QCOMPARE(stack.backend.api->requestsInFlight(), 4);
  QVERIFY(recorder.waitIdle());
  // One offering and 0 transactions come from the queued replies, 1500 and 15 from the standing
  // ones.
  QCOMPARE(recorder.take(),
           QStringList({"Loading", "Dashboard(1 offerings, invested 1500, 0 transactions, 15 investors)"}));
  QCOMPARE(server.requests().size(), 4);

  // A 404 for the portfolio still gives the dashboard, with the empty portfolio.
  server.enqueue("GET", kIcoPortfolioPath, Reply::json(Json{{"message", "No portfolio"}}, 404));
  // A refresh loads the dashboard again. The queued lists are used up, so 2 offerings and 1
  // transaction return, and the invested 0 comes from the empty portfolio.
  bloc->add(IcoRefreshRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(),
           QStringList({"Loading", "Dashboard(2 offerings, invested 0, 1 transactions, 15 investors)"}));
}

// When several parts fail, the error shown depends on a fixed order of the parts and not on which
// answer arrives first.
void IcoDataTest::dashboardShowsTheFirstFailureInOrder() {
  IcoStack stack;
  auto& server = stack.backend.server;
  auto bloc = stack.bloc();
  test::StateRecorder recorder(*bloc, describeIco);

  server.enqueue("GET", kIcoFeaturedPath, Reply::json(Json{{"message", "Offerings down"}}, 500));
  // Statistics fail as well, by a lost connection. The error must still be that of the offerings,
  // which come earlier in the order.
  server.enqueue("GET", kIcoStatsPath, Reply::dropConnection());
  bloc->add(IcoLoadDashboardDataRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Error(Offerings down | Server: Offerings down)"}));

  // A 401 for the transactions is an error, not an empty list.
  server.enqueue("GET", kIcoTransactionsPath, Reply::json(Json::object(), 401));
  bloc->add(IcoLoadDashboardDataRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Error(Unauthorized access | Auth: Unauthorized access)"}));

  // Statistics alone are enough for an error; one without a message gets the general text.
  server.enqueue("GET", kIcoStatsPath, Reply::json(Json{{"message", ""}}, 500));
  bloc->add(IcoLoadDashboardDataRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Error(Internal server error | Server: Internal server error)"}));
}

// A portfolio load makes two requests. Only the portfolio decides between success and error; the
// performance curve may be missing.
void IcoDataTest::portfolioAsksForItsMonthAfterIt() {
  IcoStack stack;
  auto& server = stack.backend.server;
  auto bloc = stack.bloc();
  test::StateRecorder recorder(*bloc, describeIco);
  bloc->add(IcoLoadPortfolioRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Portfolio(invested 1500, 2 points)"}));
  QCOMPARE(server.requestsTo(kIcoPerformancePath)[0].query.toString(), QStringLiteral("timeframe=1M"));

  // A failed curve is shown as 0 points, and the portfolio still appears with its 1500.
  server.enqueue("GET", kIcoPerformancePath, Reply::json(Json::object(), 500));
  bloc->add(IcoLoadPortfolioRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Portfolio(invested 1500, 0 points)"}));

  // The curve is asked for even when the portfolio fails.
  server.enqueue("GET", kIcoPortfolioPath, Reply::json(Json{{"message", "Down"}}, 500));
  bloc->add(IcoLoadPortfolioRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Error(Down | Server: Down)"}));
  // Three loads ask for the curve three times, including the last one, whose portfolio failed.
  QCOMPARE(server.countTo(kIcoPerformancePath), 3);
}

// Covers the events that load one thing each, sent one after another to the same bloc.
void IcoDataTest::singleLoadsAndRefresh() {
  IcoStack stack;
  auto& server = stack.backend.server;
  auto bloc = stack.bloc();
  test::StateRecorder recorder(*bloc, describeIco);
  // The events are wrapped in IcoEvent because a braced list in a loop needs one element type.
  // Waiting inside the loop keeps the state pairs from mixing.
  for (const IcoEvent& event : {IcoEvent(IcoLoadFeaturedOfferingsRequested{}), IcoEvent(IcoLoadStatsRequested{}),
                                IcoEvent(IcoLoadOfferingsRequested{})}) {
    bloc->add(event);
    QVERIFY(recorder.waitIdle());
  }
  QCOMPARE(recorder.take(),
           QStringList({"Loading", "Offerings(2, 0)", "Loading", "Stats(15)", "Loading", "Offerings(2, 0)"}));
  // A 403 for statistics comes out as Unknown, while the table above expects Server for offerings,
  // portfolio and transactions.
  server.enqueue("GET", kIcoStatsPath, Reply::json(Json::object(), 403));
  bloc->add(IcoLoadStatsRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Error(Access forbidden | Unknown: Access forbidden)"}));
}

// Takes one bloc through offering details, the transaction list and investments, with good,
// refused and invalid amounts.
void IcoDataTest::offeringDetailTransactionsAndInvestment() {
  IcoStack stack;
  auto& server = stack.backend.server;
  // The answer holds nothing but an id. The amount and offering shown later must therefore come
  // from the request, and only t9 from the backend.
  server.on("POST", kIcoTransactionsPath, Reply::json(Json{{"data", Json{{"id", "t9"}}}}, 201));
  auto bloc = stack.bloc();
  test::StateRecorder recorder(*bloc, describeIco);

  // o2 is in the fixture's featured list and o7 is not, so the second lookup ends in NotFound.
  bloc->add(IcoLoadOfferingDetailRequested{"o2"});
  QVERIFY(recorder.waitIdle());
  bloc->add(IcoLoadOfferingDetailRequested{"o7"});
  QVERIFY(recorder.waitIdle());
  bloc->add(IcoLoadTransactionsRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(),
           QStringList({"Loading", "Detail(o2)", "Loading", "Error(Offering not found | NotFound: Offering not found)",
                        "Loading", "Transactions(1)"}));

  bloc->add(IcoCreateInvestmentRequested{"o1", 250});
  QVERIFY(recorder.waitIdle());
  // The portfolio's 1500 comes from the standing reply, not from the POST answer, which has no
  // portfolio.
  QCOMPARE(recorder.take(), QStringList({"Loading", "Invested(250 in o1, portfolio 1500)"}));
  QCOMPARE(std::get<IcoInvestmentCreated>(bloc->state()).investment.id, QStringLiteral("t9"));
  // Listing transactions uses the same path with GET, so the requests are filtered by method
  // before they are counted.
  const auto posts = [&server] {
    QList<backend::RecordedRequest> out;
    for (const auto& request : server.requestsTo(kIcoTransactionsPath))
      if (request.method == "POST") out << request;
    return out;
  };
  QCOMPARE(posts().size(), 1);
  // The whole body is compared as text, which fixes the order of the keys and the amount 250 being
  // sent as 250.0.
  QCOMPARE(test::dumped(posts()[0].json()), QStringLiteral(R"({"offeringId":"o1","amount":250.0})"));

  // A refused investment is posted once and shown; a bad amount is not posted.
  server.enqueue("POST", kIcoTransactionsPath, Reply::json(Json{{"message", "Offering closed"}}, 500));
  bloc->add(IcoCreateInvestmentRequested{"o1", 100});
  QVERIFY(recorder.waitIdle());
  bloc->add(IcoCreateInvestmentRequested{"o1", -5});
  QVERIFY(recorder.waitIdle());
  // The amount -5 still passes through Loading; the check comes after that state but before any
  // request.
  QCOMPARE(recorder.take(), QStringList({"Loading", "Error(Offering closed | Server: Offering closed)", "Loading",
                                         "Error(Enter an amount greater than 0 | Validation: Enter an amount "
                                         "greater than 0)"}));
  // Of the three investments, 250 and 100 were posted and -5 was not. The refused one was not
  // tried again.
  QCOMPARE(posts().size(), 2);
}

// Checks that registry lookups build separate objects which work together over the loopback
// client.
void IcoDataTest::registrationsBuildAnewOnEveryLookup() {
  IcoStack stack;
  // Declared after stack and so destroyed before it; the stack's destructor then waits for open
  // requests while the client still exists.
  ServiceRegistry r;
  r.registerEagerSingleton<ApiClient>([&] { return stack.backend.api; });
  r.registerFactory<NetworkInfo>([] { return std::make_shared<NetworkInfoImpl>(); });
  registerIco(r);
  QVERIFY(r.get<IcoRepository>() != r.get<IcoRepository>());
  QVERIFY(r.get<IcoRemoteDataSource>() != r.get<IcoRemoteDataSource>());
  QVERIFY(r.get<IcoBloc>() != r.get<IcoBloc>());
  // These two are only built and not called, as their calls have no backend and end in a failure.
  QVERIFY(r.get<GetIcoTokenTypesUseCase>() && r.get<GetIcoBlockchainsUseCase>());
  QCOMPARE(test::await(r.get<GetFeaturedIcoOfferingsUseCase>()->call({}))->size(), 2);
  auto bloc = r.get<IcoBloc>();
  test::StateRecorder recorder(*bloc, describeIco);
  // A full dashboard load shows that the bloc, repository and data source from the registry are
  // connected to each other.
  bloc->add(IcoLoadDashboardDataRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(),
           QStringList({"Loading", "Dashboard(2 offerings, invested 1500, 1 transactions, 15 investors)"}));
}
