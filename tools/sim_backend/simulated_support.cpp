#include "simulated_support.h"

#include "iso_time.h"

namespace qv::backend {

Json SimulatedSupport::getOrCreateLiveChat(const QString& userId) {
  auto it = sessions_.find(userId);
  if (it == sessions_.end() || it->ended) {
    const qint64 now = clock_.nowMs();
    Session session{QStringLiteral("live-%1").arg(nextId_++), userId, false, now, now, {}};
    it = sessions_.insert(userId, std::move(session));
  }
  return toTicket(*it);
}

SimulatedSupport::Session* SimulatedSupport::ownSession(const QString& userId, const Json& body) {
  const QString sessionId = json::text(json::find(body, "sessionId"));
  auto it = sessions_.find(userId);
  if (sessionId.isEmpty() || it == sessions_.end() || it->id != sessionId) return nullptr;
  return &*it;
}

SimAnswer SimulatedSupport::sendLiveChatMessage(const QString& userId, const Json& body) {
  const QString content = json::text(json::find(body, "content"));
  if (content.trimmed().isEmpty() || content.size() > kMaxMessageLength) {
    return SimAnswer::error(400, QStringLiteral("A message needs between 1 and 5000 characters"));
  }
  Session* session = ownSession(userId, body);
  if (session == nullptr) return SimAnswer::error(404, QStringLiteral("Chat session not found"));
  if (session->ended) return SimAnswer::error(409, QStringLiteral("This chat has ended"));
  if (session->messages.size() >= kMaxMessagesPerSession) {
    return SimAnswer::error(429, QStringLiteral("This chat holds too many messages"));
  }
  session->updatedAtMs = clock_.nowMs();
  session->messages.push_back({QStringLiteral("%1-m%2").arg(session->id).arg(session->messages.size() + 1), content,
                               iso(session->updatedAtMs)});
  return SimAnswer{200, Json{{"message", "Message sent"}}, {}};
}

SimAnswer SimulatedSupport::endLiveChat(const QString& userId, const Json& body) {
  Session* session = ownSession(userId, body);
  if (session == nullptr) return SimAnswer::error(404, QStringLiteral("Chat session not found"));
  if (!session->ended) {
    session->ended = true;
    session->updatedAtMs = clock_.nowMs();
    ++ended_[userId];
  }
  return SimAnswer{200, Json{{"message", "Chat ended"}}, {}};
}

std::vector<QString> SimulatedSupport::liveChatMessages(const QString& userId) const {
  std::vector<QString> texts;
  const auto it = sessions_.constFind(userId);
  if (it == sessions_.cend()) return texts;
  for (const Message& m : it->messages) texts.push_back(m.text);
  return texts;
}

Json SimulatedSupport::toTicket(const Session& session) const {
  Json messages = Json::array();
  for (const Message& m : session.messages) {
    messages.push_back(Json{{"id", json::toStd(m.id)},
                            {"type", "client"},
                            {"text", json::toStd(m.text)},
                            {"time", json::toStd(m.time)},
                            {"userId", json::toStd(session.userId)}});
  }
  return Json{{"id", json::toStd(session.id)},
              {"userId", json::toStd(session.userId)},
              {"agentId", nullptr},
              {"agentName", nullptr},
              {"subject", "Live chat"},
              {"importance", "LOW"},
              {"status", session.ended ? "CLOSED" : "PENDING"},
              {"type", "LIVE"},
              {"messages", std::move(messages)},
              {"tags", Json::array()},
              {"responseTime", nullptr},
              {"satisfaction", nullptr},
              {"createdAt", json::toStd(iso(session.createdAtMs))},
              {"updatedAt", json::toStd(iso(session.updatedAtMs))},
              {"deletedAt", nullptr},
              {"user", nullptr},
              {"agent", nullptr}};
}

}  // namespace qv::backend
