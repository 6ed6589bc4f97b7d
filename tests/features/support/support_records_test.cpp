/*
 * Checks how support JSON turns into records and back, without a server: tickets and messages
 * through their models, and socket frames through decodeSupportTicketFrame. Many inputs start from
 * the shared fixture ticket and change one key, so a row shows the effect of that key alone.
 * Results are flattened to short strings to let readable and failing input share one table. A
 * wrongly typed scalar field makes a ticket throw json::TypeError, messages and tags often fall
 * back to empty lists, and the frame decoder returns nothing for input it cannot use.
 */
#include "features/support/support_records_test.h"

#include <QTest>

#include "features/support/data/datasources/support_ticket_frame.h"
#include "features/support/data/models/support_message_model.h"
#include "features/support/data/models/support_ticket_model.h"
#include "features/support/support_fixtures.h"

// Lets ticketReading keep a Json value directly in a column; like other uses of this macro it
// belongs at global scope.
Q_DECLARE_METATYPE(qv::Json)

using namespace qv;

namespace {

// "fails" or a short description of what was read.
QString supportTicketOutcome(const Json& json) {
  try {
    const auto t = SupportTicketModel::fromJson(json);
    QStringList messageIds;
    // A message without an id shows as "-", so it can be told from an empty message list, which
    // leaves nothing after "messages=".
    for (const auto& m : t.messages) messageIds << m.id.value_or(QStringLiteral("-"));
    // One arg call fills all four places in a single pass, so a percent sign inside an id or a tag
    // is not taken for a place marker. Satisfaction is printed with one decimal, so an integer 4
    // shows as 4.0.
    return QStringLiteral("messages=%1 tags=%2 responseTime=%3 satisfaction=%4")
        .arg(messageIds.join(','), t.tags.join(','),
             t.responseTime ? QString::number(*t.responseTime) : QStringLiteral("none"),
             t.satisfaction ? QString::number(*t.satisfaction, 'f', 1) : QStringLiteral("none"));
  } catch (const json::TypeError&) {
    // Only json::TypeError counts as the expected failure.
    return QStringLiteral("fails");
  } catch (const std::exception& e) {
    // Another exception type gives a text that no row expects, so the row fails and shows what was
    // thrown.
    return QStringLiteral("throws another error: ") + e.what();
  }
}

// Replacing an existing key leaves all others as the fixture has them. A nullptr value stores a
// JSON null, which is not the same as a missing key.
Json supportTicketWith(const char* key, Json value) {
  Json t = test::supportTicketJson();
  t[key] = std::move(value);
  return t;
}

// Removes the key itself, for rows that tell an absent field from a null one.
Json supportTicketWithout(const char* key) {
  Json t = test::supportTicketJson();
  t.erase(key);
  return t;
}

QString dumped(const Json& json) {
  return QString::fromStdString(json.dump());
}

}  // namespace

void SupportRecordsTest::enumerationsReadCaseInsensitively_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("wire");
  QTest::newRow("status mixed case") << "status"
                                     << "Closed"
                                     << "CLOSED";
  QTest::newRow("status replied") << "status"
                                  << "replied"
                                  << "REPLIED";
  // A status that is not known does not fail the ticket; it reads as PENDING.
  QTest::newRow("status unknown") << "status"
                                  << "ARCHIVED"
                                  << "PENDING";
  // Letter case is ignored but spaces are not: a leading blank makes the text unknown.
  QTest::newRow("status padded is unknown") << "status"
                                            << " OPEN"
                                            << "PENDING";
  QTest::newRow("importance medium") << "importance"
                                     << "Medium"
                                     << "MEDIUM";
  // The fallback for importance is LOW, even where the unknown word sounds more pressing.
  QTest::newRow("importance unknown") << "importance"
                                      << "URGENT"
                                      << "LOW";
  QTest::newRow("type live") << "type"
                             << "Live"
                             << "LIVE";
  // An unknown type falls back to TICKET, while a missing or null type fails the whole ticket, as
  // ticketReading shows.
  QTest::newRow("type unknown") << "type"
                                << ""
                                << "TICKET";
}

void SupportRecordsTest::enumerationsReadCaseInsensitively() {
  QFETCH(QString, kind);
  QFETCH(QString, text);
  QFETCH(QString, wire);
  // The kind column doubles as the JSON key to replace. The byte array behind constData lives
  // until the end of this statement, long enough for the call.
  const auto ticket = SupportTicketModel::fromJson(supportTicketWith(kind.toUtf8().constData(), json::toStd(text)));
  // Turning the enum back into its wire name lets one text column serve three enum types. A kind
  // other than status or importance is taken as type.
  const QString read = kind == "status"       ? ticketStatusWireName(ticket.status)
                       : kind == "importance" ? ticketImportanceWireName(ticket.importance)
                                              : ticketTypeWireName(ticket.type);
  QCOMPARE(read, wire);
}

void SupportRecordsTest::wholeTicketReadsEveryField() {
  const auto t = SupportTicketModel::fromJson(test::supportTicketJson());
  QCOMPARE(t.id, "t1");
  QCOMPARE(t.userId, "u1");
  // Comparing with a filled optional checks presence and value in one step, and gives QCOMPARE the
  // same type on both sides.
  QCOMPARE(t.agentId, std::optional<QString>("a1"));
  QCOMPARE(t.agentName, std::optional<QString>("Ann Agent"));
  QCOMPARE(t.subject, "Withdrawal stuck");
  QCOMPARE(t.importance, TicketImportance::high);
  QCOMPARE(t.status, TicketStatus::open);
  QCOMPARE(t.type, TicketType::ticket);
  QCOMPARE(t.messages.size(), 1);
  QCOMPARE(t.messages[0].id, std::optional<QString>("m1"));
  QVERIFY(t.messages[0].isFromAgent());
  QCOMPARE(t.messages[0].time, "2024-03-01T10:00:00.000Z");  // kept as received
  QCOMPARE(t.tags, (QStringList{"billing", "urgent"}));
  // Unlike the time of a message, which stays text, the ticket's dates are parsed and are expected
  // in UTC.
  QCOMPARE(t.createdAt, QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC));
  QCOMPARE(t.updatedAt, QDateTime(QDate(2024, 3, 2), QTime(11, 30), Qt::UTC));
  // The fixture writes deletedAt, the user's avatar and agent as null, and each must come out as
  // absent.
  QVERIFY(!t.deletedAt);
  QVERIFY(t.user);
  QCOMPARE(t.user->email, "u@x.test");
  QVERIFY(!t.user->avatar);
  QVERIFY(!t.agent);
}

// Each row pairs a ticket with the text that supportTicketOutcome must give. Rows whose names
// start alike show how the same field behaves in different wrong shapes.
void SupportRecordsTest::ticketReading_data() {
  QTest::addColumn<Json>("ticket");
  QTest::addColumn<QString>("outcome");
  const Json messageList = Json::array({test::supportMessageJson("m1"), test::supportMessageJson("m2")});
  // A message without its required userId, used below both inside a real list and inside a list
  // encoded as text.
  Json noUserId = test::supportMessageJson("m2");
  noUserId.erase("userId");

  QTest::newRow("complete") << test::supportTicketJson()
                            << "messages=m1 tags=billing,urgent responseTime=12 satisfaction=4.5";
  QTest::newRow("no type") << supportTicketWithout("type") << "fails";
  QTest::newRow("null type") << supportTicketWith("type", nullptr) << "fails";
  QTest::newRow("bad createdAt") << supportTicketWith("createdAt", "yesterday") << "fails";
  QTest::newRow("createdAt as number") << supportTicketWith("createdAt", 1700000000) << "fails";
  // deletedAt may be null, but a value that is there has to be a readable date; it is not quietly
  // treated as absent.
  QTest::newRow("bad deletedAt") << supportTicketWith("deletedAt", "soon") << "fails";
  QTest::newRow("subject as number") << supportTicketWith("subject", 3) << "fails";
  QTest::newRow("agentId as number") << supportTicketWith("agentId", 3) << "fails";
  // The list may also arrive as a string holding JSON, which is parsed and read like a real list.
  QTest::newRow("messages as JSON text") << supportTicketWith("messages", messageList.dump())
                                         << "messages=m1,m2 tags=billing,urgent responseTime=12 satisfaction=4.5";
  QTest::newRow("messages as non-JSON text")
      << supportTicketWith("messages", "not json") << "messages= tags=billing,urgent responseTime=12 satisfaction=4.5";
  // In the text form one bad message empties the whole list: m1 is lost too, but the ticket is
  // still read.
  QTest::newRow("messages text with a bad message")
      << supportTicketWith("messages", Json::array({test::supportMessageJson("m1"), noUserId}).dump())
      << "messages= tags=billing,urgent responseTime=12 satisfaction=4.5";
  // The text is valid JSON, yet it holds an object and not a list, so it gives no messages.
  QTest::newRow("messages text of an object") << supportTicketWith("messages", test::supportMessageJson("m1").dump())
                                              << "messages= tags=billing,urgent responseTime=12 satisfaction=4.5";
  // The same bad message as in the text row above, but in a real list it fails the ticket.
  QTest::newRow("messages list with a message lacking userId")
      << supportTicketWith("messages", Json::array({test::supportMessageJson("m1"), noUserId})) << "fails";
  QTest::newRow("messages list holding a text") << supportTicketWith("messages", Json::array({"m1"})) << "fails";
  // A value that is neither a list nor a string reads as no messages, in contrast to a real list
  // with a bad entry.
  QTest::newRow("messages as number") << supportTicketWith("messages", 3)
                                      << "messages= tags=billing,urgent responseTime=12 satisfaction=4.5";
  QTest::newRow("messages null") << supportTicketWith("messages", nullptr)
                                 << "messages= tags=billing,urgent responseTime=12 satisfaction=4.5";
  QTest::newRow("message without id") << supportTicketWith("messages", Json::array({test::supportMessageJson(nullptr)}))
                                      << "messages=- tags=billing,urgent responseTime=12 satisfaction=4.5";
  // Tags follow the split seen with messages: a bad entry fails a real list, while the same list
  // as text reads as empty.
  QTest::newRow("tags list holding a number") << supportTicketWith("tags", Json::array({"a", 1})) << "fails";
  QTest::newRow("tags text of a list holding a number") << supportTicketWith("tags", Json::array({"a", 1}).dump())
                                                        << "messages=m1 tags= responseTime=12 satisfaction=4.5";
  QTest::newRow("tags text of texts") << supportTicketWith("tags", R"(["x","y"])")
                                      << "messages=m1 tags=x,y responseTime=12 satisfaction=4.5";
  // Plain text is not split at its commas; only text that holds a JSON list gives tags.
  QTest::newRow("tags non-JSON text") << supportTicketWith("tags", "x,y")
                                      << "messages=m1 tags= responseTime=12 satisfaction=4.5";
  QTest::newRow("tags object") << supportTicketWith("tags", Json::object())
                               << "messages=m1 tags= responseTime=12 satisfaction=4.5";
  // An integer is accepted where a real number is expected and widened, so 4 is printed as 4.0.
  QTest::newRow("satisfaction integer") << supportTicketWith("satisfaction", 4)
                                        << "messages=m1 tags=billing,urgent responseTime=12 satisfaction=4.0";
  QTest::newRow("satisfaction as text") << supportTicketWith("satisfaction", "4") << "fails";
  QTest::newRow("responseTime real") << supportTicketWith("responseTime", 12.5) << "fails";
  // Even a whole value is refused when it is stored as a floating-point number; responseTime takes
  // JSON integers only.
  QTest::newRow("responseTime 12.0") << supportTicketWith("responseTime", 12.0) << "fails";
  QTest::newRow("responseTime text") << supportTicketWith("responseTime", "12") << "fails";
  // This is 2^64 - 1, twice the largest signed 64-bit value plus one. Squeezed into a signed
  // integer it would turn into -1, so it must be refused.
  QTest::newRow("responseTime past 64 bits")
      << supportTicketWith("responseTime", Json(18446744073709551615ULL)) << "fails";
  QTest::newRow("responseTime absent") << supportTicketWithout("responseTime")
                                       << "messages=m1 tags=billing,urgent responseTime=none satisfaction=4.5";
  // The user may be null, but once it is given it needs its email.
  QTest::newRow("user without email") << supportTicketWith("user",
                                                           Json{{"id", "u"}, {"firstName", "a"}, {"lastName", "b"}})
                                      << "fails";
  QTest::newRow("user as text") << supportTicketWith("user", "u1") << "fails";
  // The list holds a perfectly good ticket, which shows that reading does not look inside a list
  // for one.
  QTest::newRow("not an object") << Json::array({test::supportTicketJson()}) << "fails";
}

void SupportRecordsTest::ticketReading() {
  QFETCH(Json, ticket);
  QFETCH(QString, outcome);
  QCOMPARE(supportTicketOutcome(ticket), outcome);
}

void SupportRecordsTest::messageWithoutIdWritesNull() {
  const auto message = SupportMessageModel::fromJson(test::supportMessageJson(nullptr, "hi", "client"));
  QVERIFY(!message.id);
  QVERIFY(!message.isFromAgent());
  // The key was missing in the input, yet the writer puts it out as null. The time comes back as
  // the text that was received, and userId is the fixture's default.
  QCOMPARE(dumped(message.toJson()),
           R"({"id":null,"type":"client","text":"hi","time":"2024-03-01T10:00:00.000Z","userId":"agent-1"})");
  Json numberId = test::supportMessageJson("m1");
  // The id is optional but not untyped: a number throws and is neither converted nor ignored.
  numberId["id"] = 7;
  QVERIFY_THROWS_EXCEPTION(json::TypeError, SupportMessageModel::fromJson(numberId));
}

void SupportRecordsTest::ticketWritesKeysInFieldOrderAndReadsBack() {
  const Json source = test::supportTicketJson();
  const auto ticket = SupportTicketModel::fromJson(source);
  const Json written = ticket.toJson();
  QStringList keys;
  for (const auto& [key, value] : written.items()) keys << QString::fromStdString(key);
  // The list names every key, so a field added to the writer has to be added here and to the
  // fixture, in the same place.
  QCOMPARE(keys, (QStringList{"id", "userId", "agentId", "agentName", "subject", "importance", "status", "type",
                              "messages", "tags", "responseTime", "satisfaction", "createdAt", "updatedAt", "deletedAt",
                              "user", "agent"}));
  QCOMPARE(dumped(written), dumped(source));  // the fixture is written as the writer writes
  // Closes the circle: reading what was written must give a record equal to the first one.
  QCOMPARE(SupportTicketModel::fromJson(written), ticket);
}

void SupportRecordsTest::copyWithReplacesOnlyMessages() {
  const auto ticket = SupportTicketModel::fromJson(test::supportTicketJson());
  // Differs from the fixture's message in every field, so a copy that kept any of the old message
  // would show.
  SupportMessageEntity mine{.id = "temp_1", .type = "client", .text = "thanks", .time = "t", .userId = "u1"};
  const SupportTicketEntity copy = ticket.copyWith({mine});
  QCOMPARE(copy.messages, QList<SupportMessageEntity>{mine});
  // Putting the old messages back must restore the original, which proves that the first copy
  // changed no other field. The cast is there because QCOMPARE wants the same type on both sides
  // and copyWith returns the entity.
  QCOMPARE(copy.copyWith(ticket.messages), static_cast<const SupportTicketEntity&>(ticket));
}

// Outcomes come in three forms: "whole" when data is a full ticket, "partial" when it holds a
// single message, and "dropped" when the decoder returns nothing.
void SupportRecordsTest::frames_data() {
  QTest::addColumn<QString>("frame");
  QTest::addColumn<QString>("outcome");
  const Json message = test::supportMessageJson("m9", "new");
  // Taking Json by value lets the rows pass nested braces, which become an object when each
  // element is a pair led by a string.
  const auto frameText = [](Json frame) { return QString::fromStdString(frame.dump()); };
  Json noCreatedAt = test::supportTicketJson("t1");
  noCreatedAt.erase("createdAt");

  QTest::newRow("whole update") << frameText({{"method", "update"}, {"data", test::supportTicketJson("t1")}})
                                << "whole t1 subject=Withdrawal stuck";
  QTest::newRow("whole reply") << frameText({{"method", "reply"}, {"data", test::supportTicketJson("t2")}})
                               << "whole t2 subject=Withdrawal stuck";
  // The data holds only a message, so the ticket has to be named by the frame around it. The
  // result has no subject and takes the status REPLIED.
  QTest::newRow("by ticketId") << frameText({{"method", "reply"}, {"ticketId", "t1"}, {"data", {{"message", message}}}})
                               << "partial t1 subject= status=REPLIED";
  // With both names present the id wins, so the update goes to t1 and not to t2.
  QTest::newRow("id beats ticketId")
      << frameText({{"method", "reply"}, {"ticketId", "t2"}, {"id", "t1"}, {"data", {{"message", message}}}})
      << "partial t1 subject= status=REPLIED";
  // The id is also looked for inside params. The method is update here, yet the status still
  // becomes REPLIED.
  QTest::newRow("by params id") << frameText({{"method", "update"},
                                              {"params", {{"id", "t3"}}},
                                              {"data", {{"message", message}}}})
                                << "partial t3 subject= status=REPLIED";
  QTest::newRow("no ticket named") << frameText({{"method", "reply"}, {"data", {{"message", message}}}}) << "dropped";
  // A numeric id is not turned into text, so the frame counts as naming no ticket.
  QTest::newRow("ticket id a number") << frameText({{"method", "reply"}, {"id", 5}, {"data", {{"message", message}}}})
                                      << "dropped";
  QTest::newRow("no message") << frameText({{"method", "reply"}, {"id", "t1"}, {"data", Json::object()}}) << "dropped";
  // The message has a text but lacks its type, time and userId; the frame is dropped without an
  // exception reaching the caller.
  QTest::newRow("unreadable message")
      << frameText({{"method", "reply"}, {"id", "t1"}, {"data", {{"message", {{"text", "x"}}}}}}) << "dropped";
  // The ticket is the same valid one as in the first row, so the method alone causes the drop.
  QTest::newRow("create ignored") << frameText({{"method", "create"}, {"data", test::supportTicketJson("t1")}})
                                  << "dropped";
  QTest::newRow("no method") << frameText({{"data", test::supportTicketJson("t1")}}) << "dropped";
  QTest::newRow("no data") << frameText({{"method", "update"}}) << "dropped";
  QTest::newRow("data a list") << frameText({{"method", "update"}, {"data", Json::array()}}) << "dropped";
  // An unreadable ticket that fromJson would reject by throwing ends here as a dropped frame.
  QTest::newRow("whole without createdAt") << frameText({{"method", "update"}, {"data", noCreatedAt}}) << "dropped";
  QTest::newRow("not JSON") << "{\"method\":"
                            << "dropped";
  QTest::newRow("not an object") << "[1,2]"
                                 << "dropped";
}

void SupportRecordsTest::frames() {
  QFETCH(QString, frame);
  QFETCH(QString, outcome);
  // The clock value is passed in, so the dates filled into a partial ticket can be compared
  // exactly further down.
  const QDateTime now(QDate(2025, 1, 2), QTime(3, 4, 5));
  const auto update = decodeSupportTicketFrame(frame, now);
  if (!update) {
    QCOMPARE(QStringLiteral("dropped"), outcome);
    // Leaves before update is dereferenced below, as a dropped frame has no ticket to look at.
    return;
  }
  const auto& t = update->ticket;
  // Only a frame with a lone message goes on to the checks at the end; whole tickets are covered
  // field by field in wholeTicketReadsEveryField.
  if (!update->messageOnly) {
    QCOMPARE(QStringLiteral("whole %1 subject=%2").arg(t.id, t.subject), outcome);
    return;
  }
  QCOMPARE(QStringLiteral("partial %1 subject=%2 status=%3").arg(t.id, t.subject, ticketStatusWireName(t.status)),
           outcome);
  // From here on the test pins what a partial ticket holds for fields the frame does not give:
  // importance low and type ticket.
  QCOMPARE(t.importance, TicketImportance::low);
  QCOMPARE(t.type, TicketType::ticket);
  // The ticket's user id is the one in the message, which the fixture sets to agent-1, so it need
  // not be the ticket's owner.
  QCOMPARE(t.userId, "agent-1");
  QCOMPARE(t.messages.size(), 1);
  QCOMPARE(t.messages[0].id, std::optional<QString>("m9"));
  QCOMPARE(t.messages[0].text, "new");
  QVERIFY(t.tags.isEmpty());
  // The message carries a time of its own from 2024, but both dates take the passed-in now.
  QCOMPARE(t.createdAt, now);
  QCOMPARE(t.updatedAt, now);
  // Optional fields stay unset, so a consumer can tell them from values that were really received.
  QVERIFY(!t.agentId && !t.agentName && !t.responseTime && !t.satisfaction && !t.deletedAt && !t.user && !t.agent);
}
