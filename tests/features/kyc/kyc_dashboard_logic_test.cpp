/*
 * Checks how KYC levels and applications turn into the dashboard's standing, first on plain
 * functions and then through KycBloc. The function tests build entities from short text specs and
 * compare the results with table rows. The KycBloc tests script replies on a loopback server, add
 * an event, wait until no handler runs and then compare the recorded states and requested paths.
 * Replies have to be registered before the event is added, because the handler starts its work
 * within add().
 */
#include "features/kyc/kyc_dashboard_logic_test.h"

#include <QTest>

#include "features/auth/backend_fixture.h"
#include "features/kyc/data/datasources/kyc_remote_data_source.h"
#include "features/kyc/data/repositories/kyc_repository_impl.h"
#include "features/kyc/domain/usecases/get_kyc_applications_usecase.h"
#include "features/kyc/domain/usecases/get_kyc_levels_usecase.h"
#include "features/kyc/domain/usecases/submit_kyc_application_usecase.h"
#include "features/kyc/kyc_fixtures.h"
#include "features/kyc/presentation/bloc/kyc_bloc.h"
#include "features/kyc/presentation/utils/kyc_dashboard_logic.h"

using namespace qv;
using backend::Reply;

namespace {

const QString kDashLevelPath = QStringLiteral("/api/user/kyc/level");
const QString kDashApplicationPath = QStringLiteral("/api/user/kyc/application");

// "1,2,3": levels "l1", "l2", "l3" numbered 1, 2, 3, named "Level 1" and so on.
QList<KycLevelEntity> dashLevels(const QString& numbers) {
  QList<KycLevelEntity> levels;
  // Skipping empty parts makes an empty spec give an empty list; otherwise it would yield one
  // level with an empty number.
  for (const QString& n : numbers.split(',', Qt::SkipEmptyParts)) {
    levels << KycLevelEntity{.id = "l" + n, .name = "Level " + n, .level = n.toLongLong(), .status = "ACTIVE"};
  }
  return levels;
}

KycApplicationStatus dashStatus(QChar code) {
  switch (code.unicode()) {
    case 'A':
      return KycApplicationStatus::approved;
    case 'R':
      return KycApplicationStatus::rejected;
    case 'I':
      return KycApplicationStatus::additionalInfoRequired;
    default:
      return KycApplicationStatus::pending;
  }
}

// "1A 2P": an application "a1" of level "l1" approved, "a2" of "l2" pending
// (A approved, P pending, R rejected, I additional information required).
QList<KycApplicationEntity> dashApplications(const QString& spec) {
  QList<KycApplicationEntity> applications;
  for (const QString& item : spec.split(' ', Qt::SkipEmptyParts)) {
    // The last character is the status and everything before it the level number, so "12P" would
    // give application "a12" of level "l12". No dates are set here; the date rules are checked in
    // latestApplication().
    const QString level = item.chopped(1);
    applications << KycApplicationEntity{
        .id = "a" + level, .userId = "u", .levelId = "l" + level, .status = dashStatus(item.back())};
  }
  return applications;
}

// "1:A 2:S 3:L": per level in order, its flags (L locked, S can start, A has an
// application, U can update).
QString dashFlags(const QList<KycLevelUiState>& states) {
  QStringList out;
  for (const KycLevelUiState& s : states) {
    // Flags are added in the fixed order L, S, A, U, and expected strings must follow it: a locked
    // level whose application can be updated is "3:LAU". A level that is open but cannot start has
    // no letter, as in "2:".
    QString flags = QString::number(s.level.level) + ':';
    if (s.isLocked) flags += 'L';
    if (s.canStart) flags += 'S';
    if (s.hasApplication) flags += 'A';
    if (s.canUpdate) flags += 'U';
    // Marks a level whose flag and stored application disagree. No expected string holds '!', so
    // such a level fails the comparison.
    if (s.hasApplication != s.latestApplication.has_value()) flags += '!';
    out << flags;
  }
  return out.join(' ');
}

// Takes ISO 8601 text with or without milliseconds. An offset such as +02:00 is respected, so
// comparing two results compares instants and not clock times.
QDateTime dashInstant(const char* iso) {
  return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

// The state holder on real use cases over the loopback backend; records every state.
struct KycBlocHarness {
  // Declared first and so destroyed last, because the repository and the use cases below work on
  // backend.api.
  test::BackendFixture backend;
  std::shared_ptr<KycRepository> repository =
      std::make_shared<KycRepositoryImpl>(std::make_shared<KycRemoteDataSourceImpl>(backend.api));
  std::shared_ptr<KycBloc> bloc = makeStateHolder<KycBloc>(std::make_shared<GetKycLevelsUseCase>(repository),
                                                           std::make_shared<GetKycApplicationsUseCase>(repository),
                                                           std::make_shared<SubmitKycApplicationUseCase>(repository));
  QList<KycState> states;

  KycBlocHarness() {
    // Connected before any event is added, so the first loading state is recorded too. The state
    // in which the holder starts is not in the list.
    QObject::connect(bloc.get(), &StateHolderBase::changed, [this] { states << bloc->state(); });
  }
  ~KycBlocHarness() {
    // The holder is released first. Then the event loop runs until no request is in flight,
    // because the api and the server are destroyed right after this body.
    bloc.reset();
    test::waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }
  // The number of running handlers tells when an event is done, not the current state: an ignored
  // event and a closed holder give no new state to wait for.
  bool settled() const { return bloc->runningHandlers() == 0; }
  QStringList paths() const {
    // Paths come in the order of the recorded requests, so tests can check the order of the calls
    // and not just their number.
    QStringList out;
    for (const auto& r : backend.server.requests()) out << r.path;
    return out;
  }
};

Json dashLevelJson(const char* id, int number) {
  return Json{
      {"id", id}, {"name", std::string("Level ") + std::to_string(number)}, {"level", number}, {"status", "ACTIVE"}};
}

}  // namespace

// Progress is the highest approved level number over the highest number in the list. With levels 2
// and 3 and level 2 approved it is 2 / 3, about 66.7 percent, and not the 50 that counting
// approved levels would give.
void KycDashboardLogicTest::standing_data() {
  QTest::addColumn<QString>("levels");
  QTest::addColumn<QString>("applications");
  QTest::addColumn<QString>("flags");
  // The rows cast their numbers to qint64 because QTest requires the streamed type to match the
  // column; a plain int would not.
  QTest::addColumn<qint64>("highest");
  QTest::addColumn<bool>("verified");
  QTest::addColumn<QString>("currentName");  // "-" for none
  QTest::addColumn<QString>("pendingId");    // "-" for none
  QTest::addColumn<double>("progress");

  QTest::newRow("nothing loaded") << ""
                                  << ""
                                  << "" << qint64(0) << false << "-"
                                  << "-" << 0.0;
  QTest::newRow("no applications: only level 1 opens") << "1,2,3"
                                                       << ""
                                                       << "1:S 2:L 3:L" << qint64(0) << false << "-"
                                                       << "-" << 0.0;
  // buildLevelUiStates() has to sort by itself, since KycBloc keeps its levels in the server's
  // order.
  QTest::newRow("server order is sorted by number") << "3,1,2"
                                                    << ""
                                                    << "1:S 2:L 3:L" << qint64(0) << false << "-"
                                                    << "-" << 0.0;
  QTest::newRow("level 1 approved opens level 2") << "1,2,3"
                                                  << "1A"
                                                  << "1:A 2:S 3:L" << qint64(1) << false << "Level 1"
                                                  << "-" << 100.0 / 3;
  // While a2 is pending no level may start. The approved part of the standing is untouched, so
  // progress stays 1 / 3 and the current level stays Level 1.
  QTest::newRow("a pending level 2 blocks every start") << "1,2,3"
                                                        << "1A 2P"
                                                        << "1:A 2:A 3:L" << qint64(1) << false << "Level 1"
                                                        << "a2" << 100.0 / 3;
  // Level 3 is locked, yet its pending application takes the S from level 2, which is open through
  // the approval of level 1 and therefore shows no flag at all.
  QTest::newRow("a pending locked level still blocks an open one") << "1,2,3"
                                                                   << "1A 3P"
                                                                   << "1:A 2: 3:LA" << qint64(1) << false << "Level 1"
                                                                   << "a3" << 100.0 / 3;
  // A rejection gives the level both S and U: it does not block a new start, and it adds nothing
  // to the standing.
  QTest::newRow("rejected alone: start and update") << "1,2,3"
                                                    << "1R"
                                                    << "1:SAU 2:L 3:L" << qint64(0) << false << "-"
                                                    << "-" << 0.0;
  // A request for information does not count as pending: level 2 keeps its S and pendingId is "-".
  // It also allows an update on a locked level, which a rejection does not, as the next row shows.
  QTest::newRow("information asked on a locked level: update only")
      << "1,2,3"
      << "1A 3I"
      << "1:A 2:S 3:LAU" << qint64(1) << false << "Level 1"
      << "-" << 100.0 / 3;
  QTest::newRow("rejected on a locked level: nothing") << "1,2,3"
                                                       << "3R"
                                                       << "1:S 2:L 3:LA" << qint64(0) << false << "-"
                                                       << "-" << 0.0;
  QTest::newRow("levels 2 and 3, level 2 approved") << "2,3"
                                                    << "2A"
                                                    << "2:A 3:S" << qint64(2) << false << "Level 2"
                                                    << "-" << 200.0 / 3;
  QTest::newRow("all approved") << "1,2,3"
                                << "1A 2A 3A"
                                << "1:A 2:A 3:A" << qint64(3) << true << "Level 3"
                                << "-" << 100.0;
  // Application a9 points at level "l9", which is not in the list, so there is no number to raise
  // the standing with. The outcome equals that of a list without applications.
  QTest::newRow("approved level unknown to the list counts for nothing") << "1,2,3"
                                                                         << "9A"
                                                                         << "1:S 2:L 3:L" << qint64(0) << false << "-"
                                                                         << "-" << 0.0;
  // Number 0 also means "no approved level", so this approval leaves highest at 0, sets no current
  // level and gives no full verification. The level itself still shows its application.
  QTest::newRow("level 0 approved never raises the standing") << "0,1"
                                                              << "0A"
                                                              << "0:A 1:S" << qint64(0) << false << "-"
                                                              << "-" << 0.0;
  // The highest number in the list is 0, so the share would be 0 / 0; the expected progress is 0.
  QTest::newRow("only levels numbered 0: no progress") << "0"
                                                       << ""
                                                       << "0:S" << qint64(0) << false << "-"
                                                       << "-" << 0.0;
}

void KycDashboardLogicTest::standing() {
  QFETCH(QString, levels);
  QFETCH(QString, applications);
  QFETCH(QString, flags);
  QFETCH(qint64, highest);
  QFETCH(bool, verified);
  QFETCH(QString, currentName);
  QFETCH(QString, pendingId);
  QFETCH(double, progress);
  const QList<KycLevelEntity> l = dashLevels(levels);
  const QList<KycApplicationEntity> a = dashApplications(applications);

  // The functions differ in argument order: buildLevelUiStates() and buildKycStatusFromData() take
  // the applications first, the other two take the levels first.
  QCOMPARE(dashFlags(buildLevelUiStates(a, l)), flags);
  QCOMPARE(highestApprovedLevelNumber(l, a), highest);
  const KycStatusEntity status = buildKycStatusFromData(a, l);
  QCOMPARE(status.isFullyVerified, verified);
  // A highest number of 0 becomes an empty currentLevel in the status entity, not a level 0.
  QCOMPARE(status.currentLevel, highest >= 1 ? std::optional<qint64>(highest) : std::nullopt);
  // Empty optionals are turned into the table's "-", so one comparison covers both the present and
  // the absent case.
  QCOMPARE(status.currentLevelName.value_or("-"), currentName);
  QCOMPARE(status.pendingApplication ? status.pendingApplication->id : QStringLiteral("-"), pendingId);
  // QCOMPARE allows doubles a small relative tolerance, so 100.0 / 3 need not match to the last
  // bit.
  QCOMPARE(verificationProgressPercent(l, a), progress);
}

void KycDashboardLogicTest::latestApplication_data() {
  // Applications of level "l1" (and one of "l2"): id, updatedAt, createdAt ("" for none).
  QTest::addColumn<QStringList>("rows");
  QTest::addColumn<QString>("latest");

  QTest::newRow("updated later beats an older created-only one")
      << QStringList{"old||2024-01-01T00:00:00Z", "new|2024-03-01T00:00:00Z|2023-01-01T00:00:00Z"} << "new";
  // a was created later, but its update date of January 1 is the one that counts; b has no update
  // and is dated March 1 by its creation.
  QTest::newRow("the date is updatedAt before createdAt")
      << QStringList{"a|2024-01-01T00:00:00Z|2024-05-01T00:00:00Z", "b||2024-03-01T00:00:00Z"} << "b";
  QTest::newRow("undated sorts last") << QStringList{"undated||", "dated||2020-01-01T00:00:00Z"} << "dated";
  QTest::newRow("equal dates: the first listed")
      << QStringList{"first||2024-01-01T00:00:00Z", "second||2024-01-01T00:00:00Z"} << "first";
  QTest::newRow("all undated: the first listed") << QStringList{"first||", "second||"} << "first";
  // 10:00 at +02:00 is 08:00 UTC, an hour before 09:00 UTC, so "utc" is the later one although its
  // clock time reads earlier.
  QTest::newRow("compared as instants across zones")
      << QStringList{"east||2024-03-05T10:00:00+02:00", "utc||2024-03-05T09:00:00Z"} << "utc";
  QTest::newRow("other levels are ignored")
      << QStringList{"mine||2020-01-01T00:00:00Z", "@other||2030-01-01T00:00:00Z"} << "mine";
  QTest::newRow("none of the level") << QStringList{"@other||"} << "-";
}

void KycDashboardLogicTest::latestApplication() {
  QFETCH(QStringList, rows);
  QFETCH(QString, latest);
  QList<KycApplicationEntity> applications;
  for (const QString& row : rows) {
    // split() keeps empty parts, so "undated||" still gives three parts and parts[1] and parts[2]
    // exist. A row therefore needs both bars even without dates.
    const QStringList parts = row.split('|');
    KycApplicationEntity a{.id = parts[0], .userId = "u", .levelId = "l1"};
    // A leading @ moves the application to level l2, which the lookup for l1 must pass over. The @
    // stays part of the id.
    if (a.id.startsWith('@')) a.levelId = "l2";
    if (!parts[1].isEmpty()) a.updatedAt = dashInstant(parts[1].toLatin1().constData());
    if (!parts[2].isEmpty()) a.createdAt = dashInstant(parts[2].toLatin1().constData());
    applications << a;
  }
  const auto found = latestApplicationForLevel(applications, "l1");
  QCOMPARE(found ? found->id : QStringLiteral("-"), latest);
}

void KycDashboardLogicTest::statusEntitiesCompareByValue() {
  const auto levels = dashLevels("1,2");
  const auto applications = dashApplications("1A 2P");
  // Both sides are built separately, so equality has to come from the fields and not from a shared
  // object. The KycBloc tests rely on this when they compare whole statuses.
  QCOMPARE(buildKycStatusFromData(applications, levels), buildKycStatusFromData(applications, levels));
  QVERIFY(buildKycStatusFromData(applications, levels) != buildKycStatusFromData(dashApplications("1A"), levels));
}

void KycBlocTest::dashboardAsksLevelsThenApplications() {
  KycBlocHarness h;
  // Level 2 is served first, so the check on levels[0] below can tell the received order from a
  // sorted one. These replies wrap the list in "data"; other tests here send the bare array, and
  // both shapes have to load.
  h.backend.server.on("GET", kDashLevelPath,
                      Reply::json(Json{{"data", Json::array({dashLevelJson("l2", 2), dashLevelJson("l1", 1)})}}));
  h.backend.server.on("GET", kDashApplicationPath,
                      Reply::json(Json{{"data", Json::array({fixtures::kycApplicationJson()})}}));
  h.bloc->add(KycDashboardLoadRequested{});
  QVERIFY(test::waitUntil([&] { return h.settled(); }));
  QCOMPARE(h.paths(), QStringList({kDashLevelPath, kDashApplicationPath}));
  // One load gives exactly two states: loading, then its result.
  QCOMPARE(h.states.size(), 2);
  QCOMPARE(std::get<KycLoading>(h.states[0]).message, QStringLiteral("Loading verification..."));
  const auto& loaded = std::get<KycDashboardLoaded>(h.states[1]);
  QCOMPARE(loaded.levels.size(), 2);
  QCOMPARE(loaded.levels[0].id, QStringLiteral("l2"));  // the server's order
  QCOMPARE(loaded.applications.size(), 1);
  // The status must equal what the plain function gives for the same lists, which ties the bloc to
  // the rules checked in standing().
  QCOMPARE(loaded.status, buildKycStatusFromData(loaded.applications, loaded.levels));
  QCOMPARE(loaded.status.pendingApplication->id, QStringLiteral("app-1"));

  // A second load starts again at the loading state.
  h.bloc->add(KycDashboardLoadRequested{});
  // Checked without running the event loop: add() has to set the loading state before it returns.
  QVERIFY(std::holds_alternative<KycLoading>(h.bloc->state()));
  QVERIFY(test::waitUntil([&] { return h.settled(); }));
  QVERIFY(std::holds_alternative<KycDashboardLoaded>(h.bloc->state()));
  QCOMPARE(h.backend.server.countTo(kDashApplicationPath), 2);
}

void KycBlocTest::failedLoadsStopWithTheMessage_data() {
  QTest::addColumn<bool>("levelsFail");
  QTest::addColumn<int>("applicationRequests");
  QTest::newRow("levels fail: applications never asked") << true << 0;
  QTest::newRow("applications fail") << false << 1;
}

void KycBlocTest::failedLoadsStopWithTheMessage() {
  QFETCH(bool, levelsFail);
  QFETCH(int, applicationRequests);
  KycBlocHarness h;
  const Reply failure = Reply::json(Json{{"message", "Verification is closed today"}}, 503);
  // The endpoint that is not meant to fail answers with an empty list, so the error can come only
  // from the chosen one.
  h.backend.server.on("GET", kDashLevelPath, levelsFail ? failure : Reply::json(Json::array()));
  h.backend.server.on("GET", kDashApplicationPath, levelsFail ? Reply::json(Json::array()) : failure);
  h.bloc->add(KycDashboardLoadRequested{});
  QVERIFY(test::waitUntil([&] { return h.settled(); }));
  QCOMPARE(h.backend.server.countTo(kDashApplicationPath), applicationRequests);
  QCOMPARE(h.states.size(), 2);
  QVERIFY(std::holds_alternative<KycLoading>(h.states[0]));
  const auto& error = std::get<KycError>(h.states[1]);
  QCOMPARE(error.message, error.failure.message());
  // contains() leaves room for other text around the server's message.
  QVERIFY2(error.message.contains("Verification is closed today"), qPrintable(error.message));
}

void KycBlocTest::emptyListsGiveAnUnverifiedDashboard() {
  KycBlocHarness h;
  h.backend.server.on("GET", kDashLevelPath, Reply::json(Json::array()));
  h.backend.server.on("GET", kDashApplicationPath, Reply::json(Json::array()));
  h.bloc->add(KycDashboardLoadRequested{});
  QVERIFY(test::waitUntil([&] { return h.settled(); }));
  const auto& loaded = std::get<KycDashboardLoaded>(h.bloc->state());
  QVERIFY(loaded.levels.isEmpty() && loaded.applications.isEmpty());
  // Empty lists must give the same status as a default-built entity.
  QCOMPARE(loaded.status, KycStatusEntity{});
  QVERIFY(!loaded.status.isFullyVerified);
}

void KycBlocTest::singleLoads_data() {
  QTest::addColumn<bool>("levels");
  QTest::addColumn<bool>("fails");
  QTest::newRow("levels") << true << false;
  QTest::newRow("levels failing") << true << true;
  QTest::newRow("applications") << false << false;
  QTest::newRow("applications failing") << false << true;
}

void KycBlocTest::singleLoads() {
  QFETCH(bool, levels);
  QFETCH(bool, fails);
  KycBlocHarness h;
  const QString asked = levels ? kDashLevelPath : kDashApplicationPath;
  const Json list = levels ? Json::array({dashLevelJson("l1", 1)}) : Json::array({fixtures::kycApplicationJson()});
  // Only the asked endpoint gets a reply here, and the single path checked below shows that this
  // load leaves the other list alone.
  h.backend.server.on("GET", asked, fails ? Reply::json(Json{{"message", "nope"}}, 500) : Reply::json(list));
  if (levels) {
    h.bloc->add(KycLevelsLoadRequested{});
  } else {
    h.bloc->add(KycApplicationsLoadRequested{});
  }
  QVERIFY(test::waitUntil([&] { return h.settled(); }));
  QCOMPARE(h.paths(), QStringList{asked});
  QCOMPARE(h.states.size(), 2);
  QCOMPARE(std::get<KycLoading>(h.states[0]).message,
           levels ? QStringLiteral("Loading KYC levels...") : QStringLiteral("Loading your KYC applications..."));
  if (fails) {
    QVERIFY(std::holds_alternative<KycError>(h.states[1]));
  } else if (levels) {
    QCOMPARE(std::get<KycLevelsLoaded>(h.states[1]).levels[0].id, QStringLiteral("l1"));
  } else {
    QCOMPARE(std::get<KycApplicationsLoaded>(h.states[1]).applications[0].id, QStringLiteral("app-1"));
  }
}

void KycBlocTest::resetAndDismissGoBackToInitial() {
  KycBlocHarness h;
  // The levels reply fails on each load, so both rounds of the loop reach KycError before the
  // event under test is added.
  h.backend.server.on("GET", kDashLevelPath, Reply::json(Json{{"message", "down"}}, 500));
  for (const KycEvent& back : {KycEvent(KycErrorDismissed{}), KycEvent(KycStateReset{})}) {
    h.bloc->add(KycDashboardLoadRequested{});
    QVERIFY(test::waitUntil([&] { return h.settled(); }));
    QVERIFY(std::holds_alternative<KycError>(h.bloc->state()));
    h.bloc->add(back);
    QVERIFY(test::waitUntil([&] { return h.settled(); }));
    QVERIFY(std::holds_alternative<KycInitial>(h.bloc->state()));
  }
}

void KycBlocTest::submittedEventDoesNothing() {
  KycBlocHarness h;
  h.bloc->add(KycApplicationSubmitted{});
  // Waiting for the handlers to end comes first; otherwise the empty lists below could merely mean
  // that nothing had happened yet.
  QVERIFY(test::waitUntil([&] { return h.settled(); }));
  QVERIFY(h.states.isEmpty());
  QVERIFY(h.backend.server.requests().isEmpty());
}

void KycBlocTest::closedHolderEmitsNothingMore() {
  KycBlocHarness h;
  // The delay keeps the levels request open while close() is called, so the rest of the handler
  // runs on a closed holder.
  h.backend.server.on("GET", kDashLevelPath, Reply::json(Json::array()).after(150));
  h.bloc->add(KycDashboardLoadRequested{});
  QCOMPARE(h.states.size(), 1);
  h.bloc->close();
  QVERIFY(test::waitUntil([&] { return h.settled(); }));
  // Still one: the result that would normally follow the loading state is not signalled after
  // close().
  QCOMPARE(h.states.size(), 1);
  QCOMPARE(h.backend.server.countTo(kDashApplicationPath), 1);  // the handler ran on, silently
}
