/*
 * Drives the staking models, use cases and repository with canned JSON and a loopback backend, and
 * compares most outcomes as short text. The model tests turn a record into one line, or "refused",
 * so a row states its whole expectation in a string. The fetch and action tests program the server
 * first, await the call, then read the recorded requests to check paths, queries and bodies.
 * Failures are compared by kind and message through failureText, which gives "ok" for a success.
 */
#include "features/staking/staking_data_test.h"

#include <QTest>

#include "core/network/running_task.h"
#include "features/staking/data/models/staking_models.h"
#include "features/staking/staking_fixtures.h"

using namespace qv;
using namespace qv::staking;
using backend::Reply;

Q_DECLARE_METATYPE(qv::Json)

namespace {

// The record's fields as one line, or "refused" when it does not read.
QString statsLine(const Json& json) {
  // Only a TypeError counts as a refusal; another exception leaves the function and fails the test
  // instead of passing as "refused".
  try {
    const StakingStatsModel m = StakingStatsModel::fromJson(json);
    return QStringLiteral("%1 %2 %3 %4").arg(m.totalStaked).arg(m.activeUsers).arg(m.avgApr).arg(m.totalRewards);
  } catch (const json::TypeError&) {
    return QStringLiteral("refused");
  }
}

QString positionLine(const Json& json) {
  try {
    // Both reading and the conversion to an entity sit inside the try, so a TypeError from either
    // step gives "refused".
    const StakingPositionEntity p = StakingPositionModel::fromJson(json).toEntity();
    // The five strings fill %1 to %5 in one call; each later arg takes the lowest marker left, so
    // the order amount, total, unclaimed, time remaining must match %6 to %9. ISODate drops the
    // milliseconds: 10:00:00.000Z is written as 10:00:00Z.
    return QStringLiteral("%1 %2 %3 %4 end=%5 %6 earned=%7/%8 left=%9")
        .arg(p.id, p.poolId, p.status, p.createdAt.toUTC().toString(Qt::ISODate),
             p.endDate ? p.endDate->toUTC().toString(Qt::ISODate) : QStringLiteral("none"))
        .arg(p.amount)
        .arg(p.totalEarnings)
        .arg(p.unclaimedEarnings)
        .arg(p.timeRemaining ? QString::number(*p.timeRemaining) : QStringLiteral("none"));
  } catch (const json::TypeError&) {
    return QStringLiteral("refused");
  }
}

// Starts from a full sample position and sets one key, so a row's result can be put down to that
// key alone.
Json positionWith(const char* key, Json value) {
  Json p = test::stakingPosition("s1");
  p[key] = std::move(value);
  return p;
}

Json positionWithout(const char* key) {
  Json p = test::stakingPosition("s1");
  p.erase(key);
  return p;
}

}  // namespace

void StakingDataTest::init() {
  AppConfig::resetForTesting();
}

void StakingDataTest::statisticsReadStrictly_data() {
  QTest::addColumn<Json>("json");
  QTest::addColumn<QString>("line");
  QTest::newRow("as sent") << test::stakingStats() << "1500.5 42 12.5 80";
  QTest::newRow("active users as a real") << test::stakingStats(42.0) << "1500.5 42 12.5 80";
  // Tells truncation from rounding down: -7.9 gives -7, where a floor would give -8.
  QTest::newRow("active users cut toward zero") << test::stakingStats(-7.9) << "1500.5 -7 12.5 80";
  Json noApr = test::stakingStats();
  noApr.erase("avgApr");
  QTest::newRow("no avgApr") << noApr << "refused";
  Json textNumber = test::stakingStats();
  textNumber["totalStaked"] = "1500";
  QTest::newRow("number as text") << textNumber << "refused";
  // 1e300 is far above the 64-bit limit of about 9.2e18, and casting such a double to an integer
  // is undefined in C++, so the reader has to refuse it before any cast.
  Json huge = test::stakingStats(1e300);
  QTest::newRow("active users beyond 64 bits") << huge << "refused";
  QTest::newRow("a list") << Json::array() << "refused";
}

void StakingDataTest::statisticsReadStrictly() {
  QFETCH(Json, json);
  QFETCH(QString, line);
  QCOMPARE(statsLine(json), line);
  // A refused row has no record to write back, and fromJson would throw here outside statsLine's
  // try.
  if (line != "refused") {
    // Written back with the four keys in field order.
    const Json written = StakingStatsModel::fromJson(json).toJson();
    // The vectors are compared element by element, so a changed key order fails as well as a
    // missing or extra key.
    QCOMPARE(test::jsonKeys(written),
             (std::vector<std::string>{"totalStaked", "activeUsers", "avgApr", "totalRewards"}));
    // Reading the written form again shows that the values survive the round trip, not just the
    // keys.
    QCOMPARE(statsLine(written), line);
  }
}

void StakingDataTest::positionsReadStrictly_data() {
  QTest::addColumn<Json>("json");
  QTest::addColumn<QString>("line");
  // Spells out the sample from stakingPosition: earned is total/unclaimed, 5.5 and 2, and left is
  // timeRemaining.
  const QString full = "s1 pool-1 ACTIVE 2024-03-01T10:00:00Z end=2024-06-01T10:00:00Z 100 earned=5.5/2 left=3600";
  QTest::newRow("as sent") << test::stakingPosition("s1") << full;
  QTest::newRow("no earnings")
      << positionWithout("earnings")
      << "s1 pool-1 ACTIVE 2024-03-01T10:00:00Z end=2024-06-01T10:00:00Z 100 earned=0/0 left=3600";
  // The two earnings values default separately: the given total of 3 is kept while the missing
  // unclaimed becomes 0.
  QTest::newRow("earnings without unclaimed")
      << positionWith("earnings", Json{{"total", 3}})
      << "s1 pool-1 ACTIVE 2024-03-01T10:00:00Z end=2024-06-01T10:00:00Z 100 earned=3/0 left=3600";
  QTest::newRow("no end date") << positionWithout("endDate")
                               << "s1 pool-1 ACTIVE 2024-03-01T10:00:00Z end=none 100 earned=5.5/2 left=3600";
  // An explicit null reads as an absent value, not as 0 and not as an error.
  QTest::newRow("null time remaining") << positionWith("timeRemaining", nullptr)
                                       << "s1 pool-1 ACTIVE 2024-03-01T10:00:00Z end=2024-06-01T10:00:00Z 100 "
                                          "earned=5.5/2 left=none";
  // createdAt is required, unlike endDate above, which may be missing.
  QTest::newRow("no createdAt") << positionWithout("createdAt") << "refused";
  QTest::newRow("createdAt not ISO") << positionWith("createdAt", "yesterday") << "refused";
  QTest::newRow("amount as text") << positionWith("amount", "100") << "refused";
  // The zero default is for missing earnings; a value of the wrong type is still refused.
  QTest::newRow("earnings a list") << positionWith("earnings", Json::array()) << "refused";
  // Stricter than activeUsers in the statistics, where a fraction is cut off: here 1.5 is refused.
  QTest::newRow("time remaining a real") << positionWith("timeRemaining", 1.5) << "refused";
  QTest::newRow("no id") << positionWithout("id") << "refused";
}

void StakingDataTest::positionsReadStrictly() {
  QFETCH(Json, json);
  QFETCH(QString, line);
  QCOMPARE(positionLine(json), line);
}

void StakingDataTest::statisticsAndPositionsAreFetched() {
  test::StakingStack s;
  s.server().on("GET", test::kStakingStatsPath, Reply::json(test::stakingStats(42.0)));
  // s2 is sent before s1 so that a sort by id anywhere on the way would show.
  s.server().on("GET", test::kStakingPositionsPath,
                Reply::json(Json::array({test::stakingPosition("s2"), test::stakingPosition("s1")})));
  GetStakingStatsUseCase stats(s.repository);
  const auto got = test::await(stats.call(NoParams{}));
  QCOMPARE(test::failureText(got), "ok");
  QCOMPARE(*got, (StakingStatsEntity{1500.5, 42, 12.5, 80}));

  GetUserPositionsUseCase positions(s.repository);
  const auto list = test::await(positions.call(GetUserPositionsParams{}));
  QCOMPARE(test::failureText(list), "ok");
  QCOMPARE(list->size(), 2);
  QCOMPARE(list->at(0).id, "s2");  // the order of the answer
  // Filters that are not set must be left out of the query, not sent as empty values.
  QVERIFY(s.server().requestsTo(test::kStakingPositionsPath).at(0).query.isEmpty());

  // Filters, when a caller gives them, go as query values.
  const GetUserPositionsParams filtered{QStringLiteral("pool/1&x"), QStringLiteral("ACTIVE")};
  QVERIFY(test::await(positions.call(filtered)));
  // Index 1 is the second request to this path; index 0 was the unfiltered one.
  const QUrlQuery query = s.server().requestsTo(test::kStakingPositionsPath).at(1).query;
  // The & must be percent-encoded by the client, or the server would see poolId=pool/1 and a
  // separate key x. FullyDecoded is needed because the default decoding may leave %26 as it is.
  QCOMPARE(query.queryItemValue("poolId", QUrl::FullyDecoded), "pool/1&x");
  QCOMPARE(query.queryItemValue("status"), "ACTIVE");
}

void StakingDataTest::failuresBecomeServerFailures_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("body");
  QTest::addColumn<QString>("outcome");
  const QString stats = test::kStakingStatsPath;
  const QString positions = test::kStakingPositionsPath;
  // A read accepts status 200 alone: other success codes are failures too, even with a readable
  // body such as the [] of the 201 row.
  QTest::newRow("stats 204") << stats << 204 << ""
                             << "Server: Failed to fetch staking stats: 204";
  QTest::newRow("positions 201") << positions << 201 << "[]"
                                 << "Server: Failed to fetch positions: 201";
  QTest::newRow("stats 401") << stats << 401 << ""
                             << "Server: Unauthorized access";
  // A message in the error body takes the place of the generic text.
  QTest::newRow("server's message") << positions << 500 << R"({"message":"Pool closed"})"
                                    << "Server: Pool closed";
  QTest::newRow("stats without avgApr") << stats << 200 << R"({"totalStaked":1,"activeUsers":1,"totalRewards":1})"
                                        << "Server: type error: \"avgApr\" holds nothing, expected number";
  // One unreadable entry fails the whole answer; the good s1 is not returned as a partial list.
  QTest::newRow("a position without createdAt fails the list")
      << positions << 200
      << QString::fromStdString(Json::array({test::stakingPosition("s1"), positionWithout("createdAt")}).dump())
      << "Server: type error: \"createdAt\" holds nothing, expected text";
  QTest::newRow("positions an object") << positions << 200 << R"({"data":[]})"
                                       << "Server: type error: the positions answer is object, expected an array";
}

void StakingDataTest::failuresBecomeServerFailures() {
  QFETCH(QString, path);
  QFETCH(int, status);
  QFETCH(QString, body);
  QFETCH(QString, outcome);
  test::StakingStack s;
  s.server().on("GET", path, test::jsonText(status, body));
  // The path column also picks the repository call, so a row with a path other than these two
  // would end up in the positions branch.
  if (path == test::kStakingStatsPath) {
    QCOMPARE(test::failureText(test::await(s.repository->getStats())), outcome);
  } else {
    QCOMPARE(test::failureText(test::await(s.repository->getUserPositions(std::nullopt, std::nullopt))), outcome);
  }
}

void StakingDataTest::aTimeOutIsAServerFailure() {
  // The source wraps every error as ServerException, so a time-out is a server failure.
  test::StakingStack s;
  // The answer is delayed by 120'000, longer than the 70'000 given to advanceUntil, so the time
  // limit is reached first.
  s.server().on("GET", test::kStakingStatsPath, Reply::json(test::stakingStats()).after(120'000));
  test::RunningTask<Result<StakingStatsEntity>> stats(s.repository->getStats());
  // The request has to be at the server before the clock moves, so that the limit runs out on a
  // request under way.
  QVERIFY(s.server().waitForRequests(1, 5000, test::kStakingStatsPath));
  QVERIFY(stats.advanceUntil(s.backend.clock, 1'000, 70'000));
  // value() is dereferenced only after the QVERIFY above has shown that the task finished; on
  // failure that macro returns from the test.
  QCOMPARE(test::failureText(*stats.value()), "Server: Connection timeout");
}

void StakingDataTest::actionsPostToThePositionPaths() {
  test::StakingStack s;
  s.server().on("POST", test::kStakingPositionsPath, Reply::json(Json{{"id", "s9"}, {"amount", 25}}));
  s.server().on("POST", "/api/staking/position/p1/withdraw", Reply::json(Json{{"status", "WITHDRAWN"}}));
  // The server matches the decoded path, so the id appears here with its own slash and question
  // mark. Unlike the reads, an action accepts a 204.
  s.server().on("POST", "/api/staking/position/a/b?x=1/claim", Reply::empty(204));
  s.server().on("POST", "/api/staking/position/p1/claim", Reply::json(Json{{"message", "Nothing to claim"}}, 400));

  StakeUseCase stake(s.repository);
  const StakeParams stakeParams{QStringLiteral("pool-1"), 25};
  const auto staked = test::await(stake.call(stakeParams));
  QCOMPARE(test::failureText(staked), "ok");
  QCOMPARE(test::stakingDump(staked->body), R"({"id":"s9","amount":25})");
  // The amount goes out as a real, so 25 is sent as 25.0, while the integer 25 in the server's
  // answer keeps its form in the body.
  QCOMPARE(test::stakingDump(s.server().requestsTo(test::kStakingPositionsPath).at(0).json()),
           R"({"poolId":"pool-1","amount":25.0})");

  WithdrawUseCase withdraw(s.repository);
  const WithdrawParams withdrawParams{QStringLiteral("p1")};
  const auto withdrawn = test::await(withdraw.call(withdrawParams));
  QCOMPARE(test::stakingDump(withdrawn->body), R"({"status":"WITHDRAWN"})");

  // The id is one path segment, whatever it holds; an empty answer is an empty object.
  ClaimRewardsUseCase claim(s.repository);
  const ClaimRewardsParams slashed{QStringLiteral("a/b?x=1")};
  const auto claimed = test::await(claim.call(slashed));
  QCOMPARE(test::failureText(claimed), "ok");
  QCOMPARE(test::stakingDump(claimed->body), "{}");
  const auto claims = s.server().requestsTo("/api/staking/position/a/b?x=1/claim");
  QCOMPARE(claims.size(), 1);
  // An unescaped ? in the id would have cut the path at a/b and turned x=1/claim into a query.
  QVERIFY(claims.at(0).query.isEmpty());

  const ClaimRewardsParams refused{QStringLiteral("p1")};
  QCOMPARE(test::failureText(test::await(claim.call(refused))), "Server: Nothing to claim");
}

void StakingDataTest::poolsAndAnalyticsAreNotAvailable() {
  test::StakingStack s;
  GetStakingPoolsUseCase pools(s.repository);
  QCOMPARE(test::failureText(test::await(pools.call(GetStakingPoolsParams{}))),
           "Unknown: Staking pools is not available: the backend call is not defined");
  GetPoolAnalyticsUseCase analytics(s.repository);
  const GetPoolAnalyticsParams params{QStringLiteral("pool-1")};
  QCOMPARE(test::failureText(test::await(analytics.call(params))),
           "Unknown: Staking pool analytics is not available: the backend call is not defined");
  // The calls fail before any network use: the server has seen no request at all.
  QCOMPARE(s.server().requests().size(), 0);
}
