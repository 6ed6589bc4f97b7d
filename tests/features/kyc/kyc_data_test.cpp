/*
 * Exercises the KYC data code from a use case or repository call down to the HTTP exchange with a
 * scripted backend. A typical test builds its own KycStack, registers the reply, awaits the call
 * and then compares the result, the requests the server recorded, or both. kycOutcome folds
 * success and failure into one line of text, so a data table can state either in the same column.
 * List tables go through kycListAnswer, which turns a shape into a JSON answer, while upload tests
 * cut the recorded body apart with kycParts.
 */
#include "features/kyc/kyc_data_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "features/auth/backend_fixture.h"
#include "features/kyc/data/datasources/kyc_remote_data_source.h"
#include "features/kyc/data/repositories/kyc_repository_impl.h"
#include "features/kyc/domain/usecases/get_kyc_applications_usecase.h"
#include "features/kyc/domain/usecases/get_kyc_levels_usecase.h"
#include "features/kyc/domain/usecases/submit_kyc_application_usecase.h"
#include "features/kyc/kyc_fixtures.h"
#include "features/kyc/kyc_registrations.h"
#include "injection/service_registry.h"

using namespace qv;
using backend::Reply;

namespace {

const QString kKycLevelPath = QStringLiteral("/api/user/kyc/level");
const QString kKycApplicationPath = QStringLiteral("/api/user/kyc/application");
const QString kKycDocumentPath = QStringLiteral("/api/user/kyc/document");

// The member order matters: the initializer of repository reads backend.api, and members are built
// in declaration order, so backend has to come first.
struct KycStack {
  test::BackendFixture backend;
  std::shared_ptr<KycRepositoryImpl> repository =
      std::make_shared<KycRepositoryImpl>(std::make_shared<KycRemoteDataSourceImpl>(backend.api));
};

// "ok: <what>" or the failure's message; every failure here is a server failure without code.
template <class T>
QString kycOutcome(const Result<T>& result, const std::function<QString(const T&)>& describe) {
  // The value is read only on success and the error only after this return. The two fixed texts
  // below match no expected outcome in the tables, so a failure of another kind, or one with a
  // code, shows up as a mismatch.
  if (result) return "ok: " + describe(*result);
  if (result.error().kind() != Failure::Kind::Server) return QStringLiteral("not a server failure");
  if (result.error().code()) return QStringLiteral("carries a code");
  return result.error().message();
}

// Keeps the order of the records, so a reordered list fails too. An empty list gives an empty
// text, which makes the whole outcome "ok: ".
template <class Entity>
QString kycIds(const QList<Entity>& records) {
  QStringList ids;
  for (const auto& r : records) ids << r.id;
  return ids.join(',');
}

// A level with just enough fields to be read; only the id varies, because the tables tell records
// apart by it.
Json kycLevel(const char* id) {
  return Json{{"id", id}, {"name", "Level"}, {"level", 1}, {"status", "ACTIVE"}};
}

Json kycApplication(const char* id) {
  return Json{{"id", id}, {"userId", "u"}, {"levelId", "l"}, {"status", "PENDING"}};
}

// A list answer: `shape` with %1 standing for a list of records "a" and "b",
// %2 for a list of record "c" and %3 for record "c" alone.
QString kycListAnswer(const QString& shape, const std::function<Json(const char*)>& record) {
  // Works on a copy because replace changes the string in place. Chained arg calls would not do:
  // arg fills the lowest marker present, so a shape holding only %3 would receive the list of "a"
  // and "b". The shape {"data": %1} becomes {"data": [record a, record b]}.
  return QString(shape)
      .replace("%1", QString::fromStdString(Json::array({record("a"), record("b")}).dump()))
      .replace("%2", QString::fromStdString(Json::array({record("c")}).dump()))
      .replace("%3", QString::fromStdString(record("c").dump()));
}

// A file of its own folder, so its base name is exactly `name`.
QString kycFileNamed(const QString& name, const QByteArray& bytes) {
  // The name may hold spaces, quotes or control characters, so it is used as it stands, and the
  // parent folder is created before the file is opened.
  const QString path = test::freshTempPath(name);
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  // A short write throws as well, so no test goes on with a truncated file. Leaving the function
  // destroys the QFile, which flushes and closes it before the path is used.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) throw std::runtime_error("cannot write");
  return path;
}

// Rows shared by the level and application lists, which accept the same wrappers and differ only
// in the text of the format error. Together the rows fix the search order: a list under "data"
// wins over "levels", and a wrapper without a list is passed over for the next key.
void addKycListShapes(const QString& formatError) {
  QTest::addColumn<QString>("shape");
  QTest::addColumn<QString>("outcome");
  QTest::newRow("bare array") << "%1"
                              << "ok: a,b";
  QTest::newRow("empty array") << "[]"
                               << "ok: ";
  QTest::newRow("data array") << R"({"data": %1})"
                              << "ok: a,b";
  QTest::newRow("levels array") << R"({"levels": %1})"
                                << "ok: a,b";
  QTest::newRow("results array") << R"({"results": %1})"
                                 << "ok: a,b";
  QTest::newRow("applications array") << R"({"applications": %1})"
                                      << "ok: a,b";
  QTest::newRow("data holding levels") << R"({"data": {"levels": %1}})"
                                       << "ok: a,b";
  // Inside a wrapper "items" wins over "data": the expected ids are "a,b" from %1, not "c" from
  // %2.
  QTest::newRow("data holding items") << R"({"data": {"items": %1, "data": %2}})"
                                      << "ok: a,b";
  QTest::newRow("data array before levels") << R"({"levels": %2, "data": %1})"
                                            << "ok: a,b";
  // An object under "data" that holds no list does not end the search; the outer "items" is still
  // found.
  QTest::newRow("data without a list, then items") << R"({"data": {"page": 1}, "items": %1})"
                                                   << "ok: a,b";
  QTest::newRow("items holding results") << R"({"items": {"results": %1}})"
                                         << "ok: a,b";
  QTest::newRow("no list") << R"({"success": true})" << formatError;
  // The search goes one wrapper deep. Here the list sits under "data" and then "page", so the
  // answer counts as having no list.
  QTest::newRow("list two levels down") << R"({"data": {"page": {"items": %1}}})" << formatError;
  QTest::newRow("a text answer") << R"("levels")" << formatError;
  QTest::newRow("null answer") << "null" << formatError;
  // One bad element fails the whole answer; the valid record "c" before it is not returned alone.
  QTest::newRow("list holding a text") << R"([%3, "b"])"
                                       << R"(type error: "list element" holds string, expected object)";
}

// The parts of a multipart body: each part's header lines and content.
struct KycPart {
  // Lines are split at "\n" alone, so each header line but the last still ends in "\r". The last
  // has none because the part is cut before the "\r\n\r\n" that ends the headers.
  QList<QByteArray> headers;
  QByteArray content;
};

// Returns an empty list when the body does not open and close with the announced boundary, so
// callers check the number of parts before indexing.
QList<KycPart> kycParts(const backend::RecordedRequest& request) {
  const QByteArray type = request.header("content-type");
  // The 9 is the length of "boundary=". The two leading dashes belong to every delimiter line in
  // the body but not to the header's value.
  const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9);
  QList<KycPart> parts;
  QByteArray body = request.body;
  if (!body.startsWith(boundary + "\r\n") || !body.endsWith(boundary + "--\r\n")) return parts;
  // Drops the opening delimiter and its line break, then the closing one, whose extra four bytes
  // are "--" and "\r\n". With boundary B the first cut takes the 5 bytes of "--B\r\n" and the
  // second the 7 bytes of "--B--\r\n".
  body = body.mid(boundary.size() + 2);
  body.chop(boundary.size() + 4);
  qsizetype from = 0;
  while (from < body.size()) {
    const qsizetype end = body.indexOf("\r\n" + boundary + "\r\n", from);
    // The last part has no delimiter after it, but the "\r\n" that stood before the closing one is
    // still there, hence the 2 taken off. Without that, the content would be two bytes too long.
    const QByteArray part = body.mid(from, end < 0 ? body.size() - from - 2 : end - from);
    // The first blank line ends the headers; a later one belongs to the content, which may be
    // binary.
    const qsizetype split = part.indexOf("\r\n\r\n");
    parts.append({part.left(split).split('\n'), part.mid(split + 4)});
    if (end < 0) break;
    from = end + boundary.size() + 4;
  }
  return parts;
}

}  // namespace

void KycDataTest::levelsFromEachAnswerShape_data() {
  addKycListShapes("FormatException: Invalid response format for KYC levels");
  // The number 1.0 is refused as a level instead of being converted to 1.
  QTest::newRow("level failing to read") << R"({"data": [{"id": "a", "name": "A", "level": 1.0, "status": "s"}]})"
                                         << R"(type error: "level" holds number, expected integer)";
}

void KycDataTest::levelsFromEachAnswerShape() {
  QFETCH(QString, shape);
  QFETCH(QString, outcome);
  KycStack k;
  k.backend.server.on("GET", kKycLevelPath, test::jsonText(200, kycListAnswer(shape, kycLevel)));
  const auto levels = test::await(GetKycLevelsUseCase(k.repository).call({}));
  // The type is spelled out because it cannot be deduced through the std::function parameter from
  // a function name or a lambda.
  QCOMPARE(kycOutcome<QList<KycLevelEntity>>(levels, kycIds<KycLevelEntity>), outcome);
}

void KycDataTest::applicationsFromEachAnswerShape_data() {
  addKycListShapes("FormatException: Invalid response format for KYC applications");
}

void KycDataTest::applicationsFromEachAnswerShape() {
  QFETCH(QString, shape);
  QFETCH(QString, outcome);
  KycStack k;
  k.backend.server.on("GET", kKycApplicationPath, test::jsonText(200, kycListAnswer(shape, kycApplication)));
  const auto applications = test::await(GetKycApplicationsUseCase(k.repository).call({}));
  QCOMPARE(kycOutcome<QList<KycApplicationEntity>>(applications, kycIds<KycApplicationEntity>), outcome);
}

void KycDataTest::submitPostsLevelAndFields() {
  KycStack k;
  // The token has to be stored before the call, since the test expects it in the authorization
  // header. The static_cast is unchecked and relies on the fixture's store being an
  // InMemorySecureStore.
  static_cast<InMemorySecureStore&>(*k.backend.secure).values().insert("access_token", "t");
  k.backend.server.on("POST", kKycApplicationPath, Reply::json(Json{{"data", fixtures::kycApplicationJson()}}, 201));
  // Mixes a text, a number, an empty list, false and a nested object, so that dropping empty or
  // false values, or flattening the object, would change the posted body.
  const Json fields = json::parse(R"({"name": "Ada", "age": 36, "tags": [], "agree": false,
                                      "doc": {"type": "passport", "front": "https://x/f.png"}})");
  const auto submitted =
      test::await(SubmitKycApplicationUseCase(k.repository).call({.fields = fields, .levelId = "lvl-1"}));
  QVERIFY(submitted);
  QCOMPARE(*submitted, KycApplicationModel::fromJson(fixtures::kycApplicationJson()));

  const auto sent = k.backend.server.requestsTo(kKycApplicationPath).at(0);
  QCOMPARE(sent.method, QByteArray("POST"));
  QCOMPARE(sent.header("content-type"), QByteArray("application/json"));
  QCOMPARE(sent.header("authorization"), QByteArray("Bearer t"));
  // Comparing the dumps as text makes a mismatch print both bodies.
  QCOMPARE(QString::fromStdString(sent.json().dump()),
           QString::fromStdString((Json{{"levelId", "lvl-1"}, {"fields", fields}}).dump()));
}

// An object under "application" wins over "data", and a body without either wrapper is read as the
// record itself. An object with no record in it and an answer that is no object fail with
// different messages, ending in "payload" and "response".
void KycDataTest::submitAnswers_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QString>("outcome");
  const QString app = QString::fromStdString(kycApplication("x").dump());
  QTest::newRow("data object") << QString(R"({"data": %1})").arg(app) << "ok: x";
  QTest::newRow("application object first")
      << QString(R"({"data": {"id": "no"}, "application": %1})").arg(app) << "ok: x";
  // Position 1 is just after the opening brace, so the text becomes {"application": [1], ...}
  // followed by the record's own fields. The list is ignored and the body is read as the record.
  QTest::newRow("application not an object, body with id")
      << QString(app).insert(1, R"("application": [1], )") << "ok: x";
  QTest::newRow("bare record") << app << "ok: x";
  QTest::newRow("only a message") << R"({"message": "created"})"
                                  << "FormatException: Invalid KYC application payload";
  QTest::newRow("a text answer") << R"("created")"
                                 << "FormatException: Invalid KYC application response";
  QTest::newRow("a list answer") << QString("[%1]").arg(app) << "FormatException: Invalid KYC application response";
  QTest::newRow("record failing to read") << R"({"data": {"id": "x"}})"
                                          << R"(type error: "userId" holds nothing, expected text)";
}

void KycDataTest::submitAnswers() {
  QFETCH(QString, answer);
  QFETCH(QString, outcome);
  KycStack k;
  k.backend.server.on("POST", kKycApplicationPath, test::jsonText(200, answer));
  const auto submitted = test::await(k.repository->submitKycApplication(Json::object(), "l"));
  QCOMPARE(kycOutcome<KycApplicationEntity>(submitted, [](const auto& a) { return a.id; }), outcome);
}

void KycDataTest::uploadSendsFileThenFieldId() {
  KycStack k;
  static_cast<InMemorySecureStore&>(*k.backend.secure).values().insert("access_token", "t");
  k.backend.server.on("POST", kKycDocumentPath, Reply::json(Json{{"data", {{"url", "https://cdn/doc-1.png"}}}}));
  // The length is given because the bytes contain a zero, where a plain C string would end. The
  // line that resembles a delimiter checks that content is not mistaken for the boundary.
  const QByteArray bytes("\x89PNG\r\n\x1a\n\0\r\n--not-a-boundary\r\n", 30);
  const QString path = kycFileNamed(QStringLiteral("passport front.png"), bytes);

  const auto url = test::await(k.repository->uploadKycDocument("doc::front", path));
  QCOMPARE(kycOutcome<QString>(url, [](const QString& u) { return u; }), QStringLiteral("ok: https://cdn/doc-1.png"));

  const auto sent = k.backend.server.requestsTo(kKycDocumentPath).at(0);
  QVERIFY(sent.header("content-type").startsWith("multipart/form-data; boundary="));
  QCOMPARE(sent.header("authorization"), QByteArray("Bearer t"));
  const auto parts = kycParts(sent);
  QCOMPARE(parts.size(), 2);
  // The order of the parts is checked too: the file comes first and the field id second. The
  // trailing "\r" is left over from the splitting in kycParts.
  QCOMPARE(parts[0].headers.value(0),
           QByteArray("Content-Disposition: form-data; name=\"file\"; filename=\"passport front.png\"\r"));
  QCOMPARE(parts[0].headers.value(1), QByteArray("Content-Type: application/octet-stream"));
  QCOMPARE(parts[0].content, bytes);
  QCOMPARE(parts[1].headers, QList<QByteArray>{"Content-Disposition: form-data; name=\"fieldId\""});
  QCOMPARE(parts[1].content, QByteArray("doc::front"));
  // Only the base name travels.
  QVERIFY(!sent.body.contains(QDir::tempPath().toUtf8()));
}

// The rows give the order data.url, data.fileUrl, url, fileUrl, where null counts as absent.
// Unlike a submit, an upload whose answer holds no link still succeeds, with an empty text.
void KycDataTest::uploadAnswers_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<bool>("isJson");
  QTest::addColumn<QString>("url");
  QTest::newRow("data fileUrl before url") << R"({"data": {"fileUrl": "in"}, "url": "out"})" << true << "in";
  QTest::newRow("data url before data fileUrl") << R"({"data": {"fileUrl": "f", "url": "u"}})" << true << "u";
  QTest::newRow("null data url") << R"({"data": {"url": null}, "fileUrl": "outer"})" << true << "outer";
  QTest::newRow("url before fileUrl") << R"({"fileUrl": "f", "url": "u"})" << true << "u";
  QTest::newRow("data as a text") << R"({"data": "https://cdn/x"})" << true << "";
  QTest::newRow("number url") << R"({"url": 42})" << true << "42";
  QTest::newRow("plain text answer") << "https://cdn/plain.png" << false << "https://cdn/plain.png";
  QTest::newRow("JSON text answer") << R"("https://cdn/quoted.png")" << true << "https://cdn/quoted.png";
  QTest::newRow("no url") << R"({"success": true})" << true << "";
  QTest::newRow("empty answer") << "" << true << "";
}

void KycDataTest::uploadAnswers() {
  QFETCH(QString, answer);
  QFETCH(bool, isJson);
  QFETCH(QString, url);
  KycStack k;
  // With isJson false the link arrives as a bare text without JSON quotes, and it must come back
  // unchanged.
  k.backend.server.on("POST", kKycDocumentPath, isJson ? test::jsonText(200, answer) : Reply::text(answer.toUtf8()));
  const QString path = test::writeTempFile("bytes", "scan.png");
  const auto uploaded = test::await(k.repository->uploadKycDocument("scan", path));
  QCOMPARE(kycOutcome<QString>(uploaded, [](const QString& u) { return u; }), "ok: " + url);
}

void KycDataTest::uploadOfUnreadableFileSendsNothing() {
  KycStack k;
  // The path is never created, so opening it fails. The message may name the file but not its
  // folder, and no request may reach the server.
  const QString path = test::freshTempPath(QStringLiteral("missing.png"));
  const auto uploaded = test::await(k.repository->uploadKycDocument("scan", path));
  QVERIFY(!uploaded);
  QCOMPARE(uploaded.error().message(),
           QStringLiteral("Exception: Cannot read the file missing.png: No such file or directory"));
  QVERIFY(!uploaded.error().message().contains(QDir::tempPath()));
  QCOMPARE(k.backend.server.countTo(kKycDocumentPath), 0);
}

// A file name may hold anything but "/" and NUL: quotes and control characters
// must not end the header line or add a parameter.
void KycDataTest::craftedFileNameStaysOneHeaderParameter() {
  KycStack k;
  k.backend.server.on("POST", kKycDocumentPath, Reply::json(Json{{"url", "u"}}));
  // The name tries to close the quoted value, add a second filename and start a new header line.
  // Quotes arrive with a backslash, "\r\n\t" as two spaces, and the 0x7f character is gone.
  const QString path = kycFileNamed(QStringLiteral("id \"card\"; filename=\"x.sh\"\r\n\tX-Evil: 1\x7f.png"), "img");
  QVERIFY(test::await(k.repository->uploadKycDocument("scan", path)));

  const auto parts = kycParts(k.backend.server.requestsTo(kKycDocumentPath).at(0));
  QCOMPARE(parts.size(), 2);
  // A line break that got through would add a third header line here.
  QCOMPARE(parts[0].headers.size(), 2);
  const QByteArray disposition = parts[0].headers[0].chopped(1);  // the line's "\r"
  QCOMPARE(
      disposition,
      QByteArray(
          R"(Content-Disposition: form-data; name="file"; filename="id \"card\"; filename=\"x.sh\"  X-Evil: 1.png")"));
  // The filename inside the crafted name does not count, because a backslash now stands between
  // its "=" and the quote.
  QCOMPARE(disposition.count("; filename=\""), 1);
  // The cast keeps bytes from 0x80 up from turning negative where char is signed, which would make
  // them fail the comparison.
  for (const char c : disposition) QVERIFY(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
  QCOMPARE(parts[0].content, QByteArray("img"));
}

// A message in the body wins over the standard text for the status; an empty body, an empty object
// or a body with only "errors" falls back to that text.
void KycDataTest::clientFailures_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("body");
  QTest::addColumn<QString>("message");
  QTest::newRow("404 without message") << 404 << ""
                                       << "Resource not found";
  QTest::newRow("404 with empty object") << 404 << "{}"
                                         << "Resource not found";
  QTest::newRow("401 with message") << 401 << R"({"message": "Session expired"})"
                                    << "Session expired";
  QTest::newRow("422") << 422 << R"({"errors": {"a": "b"}})"
                       << "Validation failed";
  QTest::newRow("500 with message") << 500 << R"({"message": "DB down"})"
                                    << "DB down";
  QTest::newRow("503") << 503 << ""
                       << "Server error occurred";
}

// All four calls must report a status in the same way. Through kycOutcome each row also requires a
// server failure without a code, even for 401 and 422.
void KycDataTest::clientFailures() {
  QFETCH(int, status);
  QFETCH(QString, body);
  QFETCH(QString, message);
  KycStack k;
  k.backend.server.on("GET", kKycLevelPath, test::jsonText(status, body));
  k.backend.server.on("GET", kKycApplicationPath, test::jsonText(status, body));
  k.backend.server.on("POST", kKycApplicationPath, test::jsonText(status, body));
  k.backend.server.on("POST", kKycDocumentPath, test::jsonText(status, body));
  const auto levels = test::await(k.repository->getKycLevels());
  QCOMPARE(kycOutcome<QList<KycLevelEntity>>(levels, kycIds<KycLevelEntity>), message);
  const auto applications = test::await(k.repository->getKycApplications());
  QCOMPARE(kycOutcome<QList<KycApplicationEntity>>(applications, kycIds<KycApplicationEntity>), message);
  const auto submitted = test::await(k.repository->submitKycApplication(Json::object(), "l"));
  QCOMPARE(kycOutcome<KycApplicationEntity>(submitted, [](const auto& a) { return a.id; }), message);
  // The file has to exist, because an unreadable one fails before any request and would hide the
  // server's answer.
  const auto uploaded = test::await(k.repository->uploadKycDocument("f", test::writeTempFile("x", "a.png")));
  QCOMPARE(kycOutcome<QString>(uploaded, [](const QString& u) { return u; }), message);
}

void KycDataTest::registrationsBuildAnewAtEveryLookup() {
  KycStack k;
  ServiceRegistry registry;
  // The registry outlives neither k nor its client: k is declared first and so destroyed last,
  // which keeps the captured reference valid.
  registry.registerLazySingleton<ApiClient>([&k] { return k.backend.api; });
  registerKyc(registry);
  QVERIFY(registry.get<KycRepository>() != registry.get<KycRepository>());
  QVERIFY(registry.get<KycRemoteDataSource>() != registry.get<KycRemoteDataSource>());
  QVERIFY(registry.get<GetKycLevelsUseCase>() != registry.get<GetKycLevelsUseCase>());
  // Reads the registered lifetime without building the use case; factory means a new object for
  // each lookup.
  QCOMPARE(registry.lifetimeOf(typeid(SubmitKycApplicationUseCase)), ServiceRegistry::Lifetime::factory);
  QCOMPARE(registry.lifetimeOf(typeid(GetKycApplicationsUseCase)), ServiceRegistry::Lifetime::factory);

  // The inner braces around the single record make a JSON array, so the answer is a list of one
  // level under "data". The call then shows that the objects built by the registry work together.
  k.backend.server.on("GET", kKycLevelPath, Reply::json(Json{{"data", {fixtures::kycLevelJson()}}}));
  const auto levels = test::await(registry.get<GetKycLevelsUseCase>()->call({}));
  QVERIFY(levels);
  QCOMPARE(levels->at(0), KycLevelModel::fromJson(fixtures::kycLevelJson()));
}
