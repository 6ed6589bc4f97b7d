#include "tools/sim_backend/simulated_support_test.h"

#include <QTest>

#include "features/support/data/models/support_ticket_model.h"
#include "simulated_support.h"

using namespace qv;
using namespace qv::backend;

namespace {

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
  QVERIFY(support.getOrCreateLiveChat("u1")["id"] == first["id"]);
  QVERIFY(support.getOrCreateLiveChat("u2")["id"] != first["id"]);

  QCOMPARE(support.sendLiveChatMessage("u1", chatBody(session.id, "Where is my withdrawal?")).status, 200);
  QCOMPARE(support.liveChatMessages("u1"), std::vector<QString>{"Where is my withdrawal?"});
  const SupportTicketModel again = SupportTicketModel::fromJson(support.getOrCreateLiveChat("u1"));
  QCOMPARE(again.messages.size(), 1);
  QCOMPARE(again.messages[0].type, "client");

  // Ending counts once; the next get starts a new session.
  QCOMPARE(support.endLiveChat("u1", chatBody(session.id)).status, 200);
  QCOMPARE(support.endLiveChat("u1", chatBody(session.id)).status, 200);
  QCOMPARE(support.endedLiveChats("u1"), 1);
  const SupportTicketModel next = SupportTicketModel::fromJson(support.getOrCreateLiveChat("u1"));
  QVERIFY(next.id != session.id);
  QCOMPARE(next.status, TicketStatus::pending);
  QVERIFY(next.messages.isEmpty());
}

void SimulatedSupportTest::sendAndEndRefuse_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<int>("sendStatus");
  QTest::addColumn<int>("endStatus");
  QTest::newRow("another user's session") << "other" << 404 << 404;
  QTest::newRow("no session id") << "missing" << 404 << 404;
  QTest::newRow("blank message") << "blank" << 400 << 200;
  QTest::newRow("after the end") << "ended" << 409 << 200;
}

void SimulatedSupportTest::sendAndEndRefuse() {
  QFETCH(QString, kind);
  QFETCH(int, sendStatus);
  QFETCH(int, endStatus);
  ManualClock clock;
  SimulatedSupport support(clock);
  const QString own = json::text(json::find(support.getOrCreateLiveChat("u1"), "id"));
  const QString other = json::text(json::find(support.getOrCreateLiveChat("u2"), "id"));
  QString target = own;
  const char* content = "hello";
  if (kind == "other") target = other;
  if (kind == "missing") target.clear();
  if (kind == "blank") content = "   ";
  if (kind == "ended") support.endLiveChat("u1", chatBody(own));
  QCOMPARE(support.sendLiveChatMessage("u1", chatBody(target, content)).status, sendStatus);
  QCOMPARE(support.endLiveChat("u1", chatBody(target)).status, endStatus);
  QVERIFY(support.liveChatMessages("u1").empty());
  QVERIFY(support.liveChatMessages("u2").empty());
}
