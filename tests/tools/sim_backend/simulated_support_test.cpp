/*
 * Tests the simulated support desk, covering live chats and tickets, by calling it directly and
 * reading most answers through the client's SupportTicketModel. Each test starts from an empty
 * SimulatedSupport on a ManualClock, which moves only when the test advances it. A chat has to be
 * obtained with getOrCreateLiveChat before a message can be sent or the session ended, since both
 * calls name its id. Refusals are checked twice over: by status, and by making sure that nothing
 * was stored.
 */
#include "tools/sim_backend/simulated_support_test.h"

#include <QTest>

#include "features/support/data/models/support_ticket_model.h"
#include "simulated_support.h"

using namespace qv;
using namespace qv::backend;

namespace {

// Builds the body for both chat calls: without content it carries just the session id, which is
// what ending needs; with content it becomes a message from the user.
Json chatBody(const QString& sessionId, const char* content = nullptr) {
  Json body{{"sessionId", json::toStd(sessionId)}};
  if (content != nullptr) {
    body["content"] = content;
    body["sender"] = "user";
  }
  return body;
}

}  // namespace

void SimulatedSupportTest::liveChatSessionLifecycle() {
  ManualClock clock;
  SimulatedSupport support(clock);
  const Json first = support.getOrCreateLiveChat("u1");
  // The client reads it as a live ticket waiting for an agent.
  const SupportTicketModel session = SupportTicketModel::fromJson(first);
  QCOMPARE(session.type, TicketType::live);
  QCOMPARE(session.status, TicketStatus::pending);
  QCOMPARE(session.userId, "u1");
  // Asking again while the session is open returns the same one, and two users get different ones.
  QVERIFY(support.getOrCreateLiveChat("u1")["id"] == first["id"]);
  QVERIFY(support.getOrCreateLiveChat("u2")["id"] != first["id"]);

  QCOMPARE(support.sendLiveChatMessage("u1", chatBody(session.id, "Where is my withdrawal?")).status, 200);
  QCOMPARE(support.liveChatMessages("u1"), std::vector<QString>{"Where is my withdrawal?"});
  const SupportTicketModel again = SupportTicketModel::fromJson(support.getOrCreateLiveChat("u1"));
  QCOMPARE(again.messages.size(), 1);
  // The message went in with the sender "user" but is listed with the type "client", the word used
  // for the user's side of a ticket.
  QCOMPARE(again.messages[0].type, "client");

  // Ending counts once; the next get starts a new session.
  QCOMPARE(support.endLiveChat("u1", chatBody(session.id)).status, 200);
  // A repeated end still answers 200, so a client may retry it, but the count below stays at 1.
  QCOMPARE(support.endLiveChat("u1", chatBody(session.id)).status, 200);
  QCOMPARE(support.endedLiveChats("u1"), 1);
  const SupportTicketModel next = SupportTicketModel::fromJson(support.getOrCreateLiveChat("u1"));
  QVERIFY(next.id != session.id);
  QCOMPARE(next.status, TicketStatus::pending);
  QVERIFY(next.messages.isEmpty());
}

// Each row pairs the status of a send with that of an end on the same session, because the two
// differ in what they refuse.
void SimulatedSupportTest::sendAndEndRefuse_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<int>("sendStatus");
  QTest::addColumn<int>("endStatus");
  QTest::newRow("another user's session") << "other" << 404 << 404;
  QTest::newRow("no session id") << "missing" << 404 << 404;
  // The blank text spoils the send alone; the session is valid, so ending it still works.
  QTest::newRow("blank message") << "blank" << 400 << 200;
  // A closed session refuses new messages with 409, yet accepts another end.
  QTest::newRow("after the end") << "ended" << 409 << 200;
}

void SimulatedSupportTest::sendAndEndRefuse() {
  QFETCH(QString, kind);
  QFETCH(int, sendStatus);
  QFETCH(int, endStatus);
  ManualClock clock;
  SimulatedSupport support(clock);
  const QString own = json::text(json::find(support.getOrCreateLiveChat("u1"), "id"));
  // The second user's chat really exists, so the "other" row tests ownership and not just an
  // unknown id.
  const QString other = json::text(json::find(support.getOrCreateLiveChat("u2"), "id"));
  QString target = own;
  const char* content = "hello";
  if (kind == "other") target = other;
  // chatBody still writes the sessionId key, so this row sends an empty string and not a body
  // without the key.
  if (kind == "missing") target.clear();
  if (kind == "blank") content = "   ";
  if (kind == "ended") support.endLiveChat("u1", chatBody(own));
  // The send has to come before the end; the other way round, the blank row would meet a closed
  // session instead of its own refusal.
  QCOMPARE(support.sendLiveChatMessage("u1", chatBody(target, content)).status, sendStatus);
  QCOMPARE(support.endLiveChat("u1", chatBody(target)).status, endStatus);
  // Neither chat may have kept the text, including the one that belongs to the user whose session
  // was named.
  QVERIFY(support.liveChatMessages("u1").empty());
  QVERIFY(support.liveChatMessages("u2").empty());
}

namespace {

// The defaults make a ticket that is accepted, so a test states just the part it cares about.
Json newTicketBody(const QString& subject, const char* importance = "LOW", const char* message = "Please help me.") {
  return Json{{"subject", json::toStd(subject)},
              {"message", message},
              {"importance", importance},
              {"tags", Json::array({"a"})}};
}

// Keeps the order of the answer, which lets callers check sorting and paging by subject.
QStringList listedSubjects(const SimAnswer& answer) {
  QStringList subjects;
  for (const Json& t : answer.body["items"]) subjects << SupportTicketModel::fromJson(t).subject;
  return subjects;
}

// Values are percent-encoded before they go in, so "question 2" travels as question%202 and the
// quotes and braces of a JSON filter do not disturb the query.
QUrlQuery ticketQuery(std::initializer_list<std::pair<QString, QString>> items) {
  QUrlQuery q;
  for (const auto& [k, v] : items) q.addQueryItem(k, QString::fromLatin1(QUrl::toPercentEncoding(v)));
  return q;
}

}  // namespace

void SimulatedSupportTest::ticketsArePagedSearchedAndFiltered() {
  ManualClock clock;
  SimulatedSupport support(clock);
  for (int i = 1; i <= 23; ++i) {
    // Moves one second per ticket so that the creation times differ and newest first has one
    // possible order.
    clock.advance(1000);
    // Multiples of 3 up to 23 are 3, 6, 9, 12, 15, 18 and 21, which gives the 7 HIGH tickets
    // expected from the filter below.
    const char* importance = i % 3 == 0 ? "HIGH" : "LOW";
    QCOMPARE(support.createTicket("u1", newTicketBody(QStringLiteral("Question %1").arg(i), importance)).status, 200);
  }
  const SimAnswer first = support.listTickets("u1", ticketQuery({{"page", "1"}, {"perPage", "20"}}));
  QCOMPARE(first.body["items"].size(), 20u);
  QCOMPARE(listedSubjects(first).first(), QStringLiteral("Question 23"));  // newest first
  // With 23 tickets and 20 on a page, three are left for page 2, and they are the oldest.
  const SimAnswer second = support.listTickets("u1", ticketQuery({{"page", "2"}, {"perPage", "20"}}));
  QCOMPARE(listedSubjects(second), QStringList({"Question 3", "Question 2", "Question 1"}));
  // A page past the end is an empty list, here with perPage left to its default.
  QCOMPARE(support.listTickets("u1", ticketQuery({{"page", "3"}})).body["items"].size(), 0u);

  // Search ignores case and matches part of the subject: "question 2" finds number 2 and also 20
  // to 23, five in all, still newest first.
  const SimAnswer searched = support.listTickets("u1", ticketQuery({{"page", "1"}, {"search", "question 2"}}));
  QCOMPARE(listedSubjects(searched),
           QStringList({"Question 23", "Question 22", "Question 21", "Question 20", "Question 2"}));
  const SimAnswer high =
      support.listTickets("u1", ticketQuery({{"page", "1"}, {"filter", R"({"importance":"HIGH"})"}}));
  QCOMPARE(high.body["items"].size(), 7u);
  const SimAnswer none = support.listTickets("u1", ticketQuery({{"filter", R"({"status":"CLOSED"})"}}));
  QCOMPARE(none.body["items"].size(), 0u);
  // A filter that cannot be parsed is refused; ignoring it would return an unfiltered list that
  // looks like a valid result.
  QCOMPARE(support.listTickets("u1", ticketQuery({{"filter", "{not json"}})).status, 400);
}

void SimulatedSupportTest::ticketsAreTheirOwnersOnly() {
  ManualClock clock;
  SimulatedSupport support(clock);
  const SimAnswer made = support.createTicket("u1", newTicketBody("Mine"));
  const QString id = json::text(json::find(made.body, "id"));
  QCOMPARE(support.ticket("u1", id).status, 200);
  // Another user's ticket answers 404 for reading and replying alike, so the answer does not
  // reveal that the id exists.
  QCOMPARE(support.ticket("u2", id).status, 404);
  QCOMPARE(support.replyToTicket("u2", id, Json{{"text", "hi"}}).status, 404);
  QCOMPARE(support.listTickets("u2", {}).body["items"].size(), 0u);
  QCOMPARE(support.ownerOf(id), QStringLiteral("u1"));
  // The user's live chat is listed and read like a ticket.
  const QString session = json::text(json::find(support.getOrCreateLiveChat("u1"), "id"));
  // Two entries: the ticket made above and the chat session just opened.
  QCOMPARE(support.listTickets("u1", {}).body["items"].size(), 2u);
  QCOMPARE(SupportTicketModel::fromJson(support.ticket("u1", session).body).type, TicketType::live);
}

void SimulatedSupportTest::createRefusesBadBodies_data() {
  QTest::addColumn<QString>("subject");
  QTest::addColumn<QString>("importance");
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("status");
  // The accepted row acts as a control: the other rows differ from it in a refused field, so their
  // 400 cannot come from the shape of the body. It also shows that an empty tag list is allowed.
  QTest::newRow("fine") << "Hello"
                        << "MEDIUM"
                        << "A message." << 200;
  QTest::newRow("blank subject") << "   "
                                 << "LOW"
                                 << "A message." << 400;
  // 201 characters are too many for a subject.
  QTest::newRow("long subject") << QString(201, 'x') << "LOW"
                                << "A message." << 400;
  QTest::newRow("blank message") << "Hello"
                                 << "LOW"
                                 << " " << 400;
  QTest::newRow("unknown importance") << "Hello"
                                      << "URGENT"
                                      << "A message." << 400;
}

void SimulatedSupportTest::createRefusesBadBodies() {
  QFETCH(QString, subject);
  QFETCH(QString, importance);
  QFETCH(QString, message);
  QFETCH(int, status);
  ManualClock clock;
  SimulatedSupport support(clock);
  const Json body{{"subject", json::toStd(subject)},
                  {"message", json::toStd(message)},
                  {"importance", json::toStd(importance)},
                  {"tags", Json::array()}};
  QCOMPARE(support.createTicket("u1", body).status, status);
  // A refused body must not leave a ticket behind, while the accepted one leaves exactly one.
  QCOMPARE(support.ticketSubjects("u1").size(), status == 200 ? 1u : 0u);
}

void SimulatedSupportTest::replyThenAgentAnswer() {
  ManualClock clock;
  SimulatedSupport support(clock);
  const QString id = json::text(json::find(support.createTicket("u1", newTicketBody("Swap fees")).body, "id"));
  const SimAnswer replied = support.replyToTicket("u1", id, Json{{"type", "client"}, {"text", "Any news on this?"}});
  QCOMPARE(replied.status, 200);
  // The reply's answer wraps the ticket in "data", whereas createTicket returns it at the top
  // level, as the id lookup above shows.
  const SupportTicketModel afterReply = SupportTicketModel::fromJson(replied.body["data"]);
  QCOMPARE(afterReply.status, TicketStatus::open);
  // The message given at creation counts as the first, so one reply makes two and the agent's
  // answer below makes three.
  QCOMPARE(afterReply.messages.size(), 2);

  // Returns the update frame meant for the client, holding the whole ticket and not just the new
  // message; an unknown id gives no frame, as the last check shows.
  const auto frame = support.answerAsAgent(id);
  QVERIFY(frame.has_value());
  QCOMPARE(json::text(json::find(*frame, "method")), QStringLiteral("update"));
  const SupportTicketModel answered = SupportTicketModel::fromJson((*frame)["data"]);
  QCOMPARE(answered.status, TicketStatus::replied);
  QCOMPARE(answered.messages.size(), 3);
  QVERIFY(answered.messages.last().isFromAgent());
  // The answer repeats the user's latest message, so a test can tell which message it responds to.
  QVERIFY(answered.messages.last().text.contains(QStringLiteral("Any news on this?")));
  QVERIFY(!support.answerAsAgent(QStringLiteral("gone")).has_value());
}
