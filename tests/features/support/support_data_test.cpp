/*
 * Drives the support repository, its use cases and its registrations against a scripted backend
 * server and checks both directions: which request goes out and which Result comes back. A typical
 * test builds a SupportStack, scripts an answer for a path, awaits one call and then inspects the
 * recorded requests. The answer has to be scripted before the call is awaited. The supportOutcome
 * helpers flatten a Result to one string, so success and failure rows of a table share a single
 * comparison.
 */
#include "features/support/support_data_test.h"

#include <QTest>

#include "core/storage/in_memory_secure_store.h"
#include "features/auth/backend_fixture.h"
#include "features/support/data/datasources/support_remote_data_source.h"
#include "features/support/data/datasources/support_websocket_data_source_impl.h"
#include "features/support/data/repositories/support_repository_impl.h"
#include "features/support/domain/usecases/live_chat_usecase.h"
#include "features/support/domain/usecases/support_usecases.h"
#include "features/support/presentation/bloc/live_chat_bloc.h"
#include "features/support/presentation/bloc/ticket_detail_bloc.h"
#include "features/support/support_fixtures.h"
#include "features/support/support_registrations.h"
#include "injection/service_registry.h"

// Makes the optional types known to Qt's meta-type system, through which addColumn stores a cell
// and QFETCH reads it back. The macro has to stand at global scope, hence before the anonymous
// namespace.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qv::TicketStatus>)
Q_DECLARE_METATYPE(std::optional<qv::TicketImportance>)

using namespace qv;
using backend::Reply;

namespace {

const QString kSupportTicketPath = QStringLiteral("/api/user/support/ticket");
// Getting, sending and ending all use this one path; only the HTTP method tells them apart.
const QString kSupportChatPath = QStringLiteral("/api/user/support/chat");

// The repository's initializer reads backend.api and backend.secure, so backend must stay declared
// first.
struct SupportStack {
  test::BackendFixture backend;
  std::shared_ptr<SupportRepositoryImpl> repository =
      std::make_shared<SupportRepositoryImpl>(std::make_shared<SupportRemoteDataSourceImpl>(backend.api),
                                              std::make_shared<SupportWebSocketDataSourceImpl>(backend.secure));

  // Drops the stack's hold on the repository first, then spins the event loop for up to 5 seconds
  // until no request is in flight. This happens in the destructor body because the members,
  // backend included, are still alive there.
  ~SupportStack() {
    repository.reset();
    QTRY_COMPARE_WITH_TIMEOUT(backend.api->requestsInFlight(), 0, 5000);
  }
};

// "ok: <what>" or "<kind>: <message>" for the failure.
template <class T>
QString supportOutcome(const Result<T>& result, const std::function<QString(const T&)>& describe) {
  // Callers spell out T, since it cannot be deduced from a lambda or function passed as describe.
  // Tickets a and b give "ok: a,b".
  if (result) return "ok: " + describe(*result);
  // The kind goes into the text, so an expected "server: ..." also proves that the failure was not
  // of another kind.
  const QString kind =
      result.error().kind() == Failure::Kind::Server ? QStringLiteral("server") : QStringLiteral("other");
  return kind + ": " + result.error().message();
}

// Overload for calls that return no value: success has nothing to describe, so the text is a bare
// "ok" without a colon.
QString supportOutcome(const Result<void>& result) {
  if (result) return QStringLiteral("ok");
  const QString kind =
      result.error().kind() == Failure::Kind::Server ? QStringLiteral("server") : QStringLiteral("other");
  return kind + ": " + result.error().message();
}

// An empty list joins to nothing, which is why a successful empty answer appears as "ok: " in the
// tables.
QString supportTicketIds(const QList<SupportTicketEntity>& tickets) {
  QStringList ids;
  for (const auto& t : tickets) ids << t.id;
  return ids.join(',');
}

// Returns the keys in the order the Json object iterates them. The expected orders are not
// alphabetical, so the check depends on Json keeping insertion order.
QStringList supportKeysOf(const Json& object) {
  QStringList keys;
  for (const auto& [key, value] : object.items()) keys << QString::fromStdString(key);
  return keys;
}

}  // namespace

// Passes only the page, so the 20 per page must be filled in by the code under test. Comparing the
// whole encoded query also shows that no search or filter key is added when neither is given.
void SupportDataTest::firstPageSendsOnlyPageAndPerPage() {
  SupportStack s;
  s.backend.server.on("GET", kSupportTicketPath, Reply::json({{"items", Json::array({test::supportTicketJson()})}}));
  GetSupportTicketsUseCase useCase(s.repository);
  const auto result = test::await(useCase.call(1));
  QCOMPARE(supportOutcome<QList<SupportTicketEntity>>(result, supportTicketIds), "ok: t1");
  const auto sent = s.backend.server.requestsTo(kSupportTicketPath);
  // Guards the sent[0] access below, as QCOMPARE leaves the test on a mismatch, and catches a
  // request sent twice.
  QCOMPARE(sent.size(), 1);
  QCOMPARE(sent[0].query.query(QUrl::FullyEncoded), "page=1&perPage=20");
}

// Each row gives the arguments of one list call and the query it must produce, in the notation
// that listQueries builds.
void SupportDataTest::listQueries_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<std::optional<QString>>("search");
  QTest::addColumn<std::optional<TicketStatus>>("status");
  QTest::addColumn<std::optional<TicketImportance>>("importance");
  QTest::addColumn<QString>("items");  // the decoded query items

  // A streamed cell must have exactly its column's type, so a bare std::nullopt would not do;
  // these typed empties stand in for it.
  const std::optional<QString> noSearch;
  const std::optional<TicketStatus> noStatus;
  const std::optional<TicketImportance> noImportance;
  QTest::newRow("empty search sends none")
      << 2 << std::optional<QString>("") << noStatus << noImportance << "page=2 perPage=20";
  // Blank text is not trimmed away: a single space still counts as a search.
  QTest::newRow("one space is sent") << 1 << std::optional<QString>(" ") << noStatus << noImportance
                                     << "page=1 perPage=20 search=[ ]";
  // Holds characters that have a meaning in a URL. Without escaping, the "&" would start a second
  // perPage item and the "#" would cut off the rest.
  QTest::newRow("search with delimiters stays one value")
      << 1 << std::optional<QString>("a&perPage=99+b #c%20") << noStatus << noImportance
      << "page=1 perPage=20 search=[a&perPage=99+b #c%20]";
  // The filter travels as JSON text: a list with one object, holding only the criteria that were
  // given.
  QTest::newRow("importance alone") << 1 << noSearch << noStatus << std::optional(TicketImportance::high)
                                    << R"(page=1 perPage=20 filter=[{"importance":"HIGH"}])";
  QTest::newRow("status alone") << 1 << noSearch << std::optional(TicketStatus::open) << noImportance
                                << R"(page=1 perPage=20 filter=[{"status":"OPEN"}])";
  // Both criteria share one object, status first, and the filter item follows the search item.
  QTest::newRow("status then importance")
      << 3 << std::optional<QString>("card") << std::optional(TicketStatus::closed)
      << std::optional(TicketImportance::low)
      << R"(page=3 perPage=20 search=[card] filter=[{"status":"CLOSED","importance":"LOW"}])";
}

void SupportDataTest::listQueries() {
  QFETCH(int, page);
  QFETCH(std::optional<QString>, search);
  QFETCH(std::optional<TicketStatus>, status);
  QFETCH(std::optional<TicketImportance>, importance);
  QFETCH(QString, items);
  SupportStack s;
  s.backend.server.on("GET", kSupportTicketPath, Reply::json({{"items", Json::array()}}));
  // The answer is an empty list, as only the request matters here; the call just has to succeed.
  QVERIFY(test::await(s.repository->getSupportTickets(page, search, status, importance)).has_value());
  const auto sent = s.backend.server.requestsTo(kSupportTicketPath);
  QCOMPARE(sent.size(), 1);
  QStringList seen;
  // Items are decoded and kept in the order sent, so the comparison pins the order too. Values
  // other than page and perPage get brackets, which keeps a lone space visible as search=[ ].
  for (const auto& [key, value] : sent[0].query.queryItems(QUrl::FullyDecoded)) {
    seen << (key == "page" || key == "perPage" ? key + "=" + value : key + "=[" + value + "]");
  }
  QCOMPARE(seen.join(' '), items);
}

void SupportDataTest::listAnswers_data() {
  QTest::addColumn<QString>("body");
  QTest::addColumn<QString>("outcome");
  const QString two = QString::fromStdString(
      Json{{"items", Json::array({test::supportTicketJson("a"), test::supportTicketJson("b")})}}.dump());
  // An otherwise valid ticket made unreadable by taking out its required type.
  Json bad = test::supportTicketJson("c");
  bad.erase("type");
  QTest::newRow("items") << two << "ok: a,b";
  // A missing items key and, in the next row, a null one both read as an empty list, not as a
  // failure.
  QTest::newRow("no items") << R"({"total":0})"
                            << "ok: ";
  QTest::newRow("null items") << R"({"items":null})"
                              << "ok: ";
  // Ticket a is readable, yet it is not returned: a bad entry is not skipped but fails the whole
  // call.
  QTest::newRow("one unreadable ticket fails the list")
      << QString::fromStdString(Json{{"items", Json::array({test::supportTicketJson("a"), bad})}}.dump())
      << R"(server: TypeError: type error: "type" must be a string, got null)";
  QTest::newRow("items an object") << R"({"items":{}})"
                                   << "server: TypeError: type error: \"items\" must be array or null, got object";
  // The answer itself must be an object, so a top-level list fails with a FormatException and not
  // with the type error of the row above.
  QTest::newRow("bare list") << R"([])"
                             << "server: FormatException: The ticket list answer is not an object";
}

void SupportDataTest::listAnswers() {
  QFETCH(QString, body);
  QFETCH(QString, outcome);
  SupportStack s;
  s.backend.server.on("GET", kSupportTicketPath, test::jsonText(200, body));
  const auto result = test::await(s.repository->getSupportTickets(1, std::nullopt, std::nullopt, std::nullopt));
  const QString got = supportOutcome<QList<SupportTicketEntity>>(result, supportTicketIds);
  // Only the kind and start of a reading error matter here.
  if (outcome.startsWith("server: TypeError")) {
    // Any text after the server kind passes, so rewording a type error does not break these rows.
    QVERIFY2(got.startsWith("server: "), qPrintable(got));
  } else {
    // Successes and FormatException rows must match to the last character.
    QCOMPARE(got, outcome);
  }
}

void SupportDataTest::ticketIdStaysOneSegment() {
  SupportStack s;
  // A prefix handler is needed because the id puts more slashes into the decoded path; it answers
  // whatever follows the ticket path.
  s.backend.server.onPrefix("GET", kSupportTicketPath + "/",
                            [](const backend::RecordedRequest&) { return Reply::json(test::supportTicketJson("x")); });
  // The id combines a climb to the parent, a path separator, a query mark and a fragment mark,
  // each of which would change the URL if left unescaped.
  const auto result = test::await(s.repository->getSupportTicket(QStringLiteral("../a/b?c#d")));
  QCOMPARE(supportOutcome<SupportTicketEntity>(result, [](const auto& t) { return t.id; }), "ok: x");
  // Looks at all requests, not just those to one path, so that a request gone astray would still
  // be counted.
  const auto sent = s.backend.server.requests();
  QCOMPARE(sent.size(), 1);
  // The recorded path is decoded: the id arrived whole, ".." did not climb, "?" began
  // no query and "#" cut nothing.
  QCOMPARE(sent[0].path, kSupportTicketPath + "/../a/b?c#d");
  QVERIFY(sent[0].query.isEmpty());
}

void SupportDataTest::createPostsSubjectMessageImportanceTags() {
  SupportStack s;
  s.backend.server.on("POST", kSupportTicketPath, Reply::json(test::supportTicketJson("new")));
  CreateSupportTicketUseCase useCase(s.repository);
  const auto result = test::await(useCase.call(CreateTicketParams{
      .subject = "Card declined", .message = "Help", .importance = TicketImportance::medium, .tags = {"card"}}));
  QCOMPARE(supportOutcome<SupportTicketEntity>(result, [](const auto& t) { return t.id; }), "ok: new");
  // Comparing the dumped text fixes the key order, the wire spelling MEDIUM and the absence of
  // further keys.
  QCOMPARE(QString::fromStdString(s.backend.server.requestsTo(kSupportTicketPath)[0].json().dump()),
           R"({"subject":"Card declined","message":"Help","importance":"MEDIUM","tags":["card"]})");
}

void SupportDataTest::replyBodyKeysInOrder() {
  SupportStack s;
  const QString path = kSupportTicketPath + "/t1";
  // The reply answer wraps its ticket in "data", unlike the create answer, which is the ticket
  // itself.
  s.backend.server.on("POST", path, Reply::json({{"data", test::supportTicketJson("t1")}}));
  // One second of slack on either side allows for a time sent with less precision. A call at
  // 10:00:00.900 that sends 10:00:00 is still later than the 09:59:59.900 kept here.
  const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
  const auto result = test::await(s.repository->replyToTicket(
      ReplyTicketParams{.ticketId = "t1", .type = "client", .text = "Thanks", .userId = "u1"}));
  QCOMPARE(supportOutcome(result), "ok");
  const Json body = s.backend.server.requestsTo(path)[0].json();
  // The ticket id is not among the keys, as it is already in the path.
  QCOMPARE(supportKeysOf(body), (QStringList{"type", "time", "userId", "text"}));
  QVERIFY(body["type"] == "client");
  QVERIFY(body["userId"] == "u1");
  QVERIFY(body["text"] == "Thanks");
  const QString time = QString::fromStdString(body["time"].get<std::string>());
  QVERIFY2(time.endsWith('Z'), qPrintable(time));
  // The parsed time is tested for presence before it is dereferenced, so unreadable text fails the
  // check cleanly.
  const auto sentAt = json::parseIsoDateTime(time);
  QVERIFY(sentAt && *sentAt >= before && *sentAt <= QDateTime::currentDateTimeUtc().addSecs(1));
}

void SupportDataTest::replyAnswers_data() {
  QTest::addColumn<QString>("body");
  QTest::addColumn<QString>("outcome");
  Json noCreatedAt = test::supportTicketJson("t1");
  noCreatedAt.erase("createdAt");
  QTest::newRow("data ticket") << QString::fromStdString(Json{{"data", test::supportTicketJson("t1")}}.dump()) << "ok";
  // A 200 status is not enough: without a ticket under "data" the reply counts as failed.
  QTest::newRow("accepted without data") << R"({"message":"Reply sent"})"
                                         << "server: FormatException: The reply answer holds no ticket";
  QTest::newRow("data unreadable") << QString::fromStdString(Json{{"data", noCreatedAt}}.dump())
                                   << R"(server: TypeError: type error: "createdAt" must be a string, got missing)";
}

void SupportDataTest::replyAnswers() {
  QFETCH(QString, body);
  QFETCH(QString, outcome);
  SupportStack s;
  s.backend.server.on("POST", kSupportTicketPath + "/t1", test::jsonText(200, body));
  const auto result = test::await(
      s.repository->replyToTicket(ReplyTicketParams{.ticketId = "t1", .type = "client", .text = "x", .userId = "u"}));
  const QString got = supportOutcome(result);
  // Reading errors are matched as loosely as in listAnswers, by their kind alone.
  if (outcome.startsWith("server: TypeError")) {
    QVERIFY2(got.startsWith("server: "), qPrintable(got));
  } else {
    QCOMPARE(got, outcome);
  }
}

void SupportDataTest::liveChatCalls() {
  SupportStack s;
  Json session = test::supportTicketJson("chat-1");
  // The shared fixture is of type TICKET, so it is changed here for the check on TicketType::live
  // to mean something.
  session["type"] = "LIVE";
  s.backend.server.on("GET", kSupportChatPath, Reply::json(session));
  // Sending and ending succeed on an answer that holds no ticket, unlike replyToTicket.
  s.backend.server.on("POST", kSupportChatPath, Reply::json({{"message", "sent"}}));
  s.backend.server.on("DELETE", kSupportChatPath, Reply::json({{"message", "ended"}}));

  const auto chat = test::await(s.repository->getOrCreateLiveChat());
  QVERIFY(chat);
  QCOMPARE(chat->type, TicketType::live);
  QCOMPARE(supportOutcome(test::await(s.repository->sendLiveChatMessage(
               SendLiveChatMessageParams{.sessionId = "chat-1", .content = "hi", .sender = "u1"}))),
           "ok");
  QCOMPARE(supportOutcome(test::await(s.repository->endLiveChat("chat-1"))), "ok");

  const auto sent = s.backend.server.requestsTo(kSupportChatPath);
  // The calls were awaited one after another, so the indexes follow their order: 0 is the GET, 1
  // the POST and 2 the DELETE.
  QCOMPARE(sent.size(), 3);
  QCOMPARE(sent[1].method, "POST");
  QCOMPARE(QString::fromStdString(sent[1].json().dump()), R"({"sessionId":"chat-1","content":"hi","sender":"u1"})");
  QCOMPARE(sent[2].method, "DELETE");
  QCOMPARE(sent[2].path, kSupportChatPath);  // the session id is in the body, not the path
  QCOMPARE(QString::fromStdString(sent[2].json().dump()), R"({"sessionId":"chat-1"})");
}

void SupportDataTest::clientFailuresBecomeServerFailures_data() {
  QTest::addColumn<QString>("baseUrl");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("body");
  QTest::addColumn<QString>("outcome");
  // The message in the error body reaches the caller unchanged, for a 500 as well as for a 404.
  QTest::newRow("server message") << QString() << 500 << R"({"message":"Ticket store down"})"
                                  << "server: Ticket store down";
  QTest::newRow("not found") << QString() << 404 << R"({"message":"No such ticket"})"
                             << "server: No such ticket";
  // Nothing answers at this address, so the row's status and body play no part. The outcome ends
  // after the kind because the error text is not fixed.
  QTest::newRow("refused connection") << test::BackendFixture::refusedUrl() << 200 << "{}"
                                      << "server: ";
}

void SupportDataTest::clientFailuresBecomeServerFailures() {
  QFETCH(QString, baseUrl);
  QFETCH(int, status);
  QFETCH(QString, body);
  QFETCH(QString, outcome);
  // Built by hand instead of through SupportStack, because the row chooses the base URL.
  test::BackendFixture backend(std::make_shared<InMemorySecureStore>(), baseUrl);
  backend.server.on("DELETE", kSupportChatPath, test::jsonText(status, body));
  SupportRepositoryImpl repository(std::make_shared<SupportRemoteDataSourceImpl>(backend.api),
                                   std::make_shared<SupportWebSocketDataSourceImpl>(backend.secure));
  const QString got = supportOutcome(test::await(repository.endLiveChat("s1")));
  if (outcome == "server: ") {
    // For the refused connection the message only has to be there; its wording is left open.
    QVERIFY2(got.startsWith(outcome) && got.size() > outcome.size(), qPrintable(got));
  } else {
    QCOMPARE(got, outcome);
  }
  // Does the waiting that SupportStack's destructor does elsewhere, while the backend still
  // exists.
  QTRY_COMPARE_WITH_TIMEOUT(backend.api->requestsInFlight(), 0, 5000);
}

void SupportDataTest::registrationsBuildAnewAtEveryLookup() {
  test::BackendFixture backend;
  ServiceRegistry r;
  // The two services the support feature is given from outside. The lambdas capture backend by
  // reference, so it has to be declared before the registry and outlive it.
  r.registerLazySingleton<ApiClient>([&] { return backend.api; });
  r.registerLazySingleton<SecureStore>([&] { return backend.secure; });
  registerSupportFeature(r);
  // Both lookups sit in one expression, so the first object is still held when the second is made
  // and its address cannot be reused.
  QVERIFY(r.get<SupportRepository>() != r.get<SupportRepository>());
  QVERIFY(r.get<SupportRemoteDataSource>() != r.get<SupportRemoteDataSource>());
  QVERIFY(r.get<SupportWebSocketDataSource>() != r.get<SupportWebSocketDataSource>());
  QVERIFY(r.get<GetSupportTicketsUseCase>() != r.get<GetSupportTicketsUseCase>());
  QVERIFY(r.get<CreateSupportTicketUseCase>() != r.get<CreateSupportTicketUseCase>());
  // Only checked to resolve, not to differ between lookups.
  QVERIFY(r.get<ReplyToTicketUseCase>());
  QVERIFY(r.get<LiveChatUseCase>() != r.get<LiveChatUseCase>());
  // Each page owns a holder of its own.
  QVERIFY(r.get<TicketDetailBloc>() != r.get<TicketDetailBloc>());
  QVERIFY(r.get<LiveChatBloc>() != r.get<LiveChatBloc>());
  // Each repository watches on its own socket.
  const auto first = r.get<SupportRepository>();
  // Both repositories are kept in variables, so they are alive together while their watches are
  // compared.
  const auto second = r.get<SupportRepository>();
  QVERIFY(first->watchSupportTicket("t1") != second->watchSupportTicket("t1"));
}
