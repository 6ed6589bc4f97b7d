#include "simulated_support.h"

#include <QUuid>
#include <algorithm>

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

SimAnswer SimulatedSupport::listTickets(const QString& userId, const QUrlQuery& query) const {
  const auto value = [&query](const char* key) { return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
  bool pageRead = false;
  bool sizeRead = false;
  const int page = std::max(1, value("page").toInt(&pageRead));
  int perPage = value("perPage").toInt(&sizeRead);
  if (!sizeRead || perPage < 1) perPage = kDefaultPageSize;
  perPage = std::min(perPage, kMaxPageSize);
  const QString search = value("search").trimmed();
  QString status;
  QString importance;
  if (const QString filterText = value("filter"); !filterText.isEmpty()) {
    const Json filter = json::parse(filterText.toUtf8());
    if (!filter.is_object()) return SimAnswer::error(400, QStringLiteral("The filter does not read"));
    status = json::text(json::find(filter, "status")).toUpper();
    importance = json::text(json::find(filter, "importance")).toUpper();
  }

  std::vector<Json> matching;
  const auto consider = [&](const Json& ticket) {
    if (!status.isEmpty() && json::text(json::find(ticket, "status")) != status) return;
    if (!importance.isEmpty() && json::text(json::find(ticket, "importance")) != importance) return;
    if (!search.isEmpty()) {
      bool found = json::text(json::find(ticket, "subject")).contains(search, Qt::CaseInsensitive);
      for (const Json& m : ticket["messages"]) {
        found = found || json::text(json::find(m, "text")).contains(search, Qt::CaseInsensitive);
      }
      if (!found) return;
    }
    matching.push_back(ticket);
  };
  for (const Ticket& t : tickets_) {
    if (t.userId == userId) consider(ticketJson(t));
  }
  if (const auto session = sessions_.constFind(userId); session != sessions_.cend()) consider(toTicket(*session));
  // Newest change first; the later made first among equal times.
  std::stable_sort(matching.begin(), matching.end(), [](const Json& a, const Json& b) {
    return json::text(json::find(a, "updatedAt")) > json::text(json::find(b, "updatedAt"));
  });

  Json items = Json::array();
  const std::size_t first = static_cast<std::size_t>(page - 1) * static_cast<std::size_t>(perPage);
  for (std::size_t i = first; i < matching.size() && i < first + static_cast<std::size_t>(perPage); ++i) {
    items.push_back(matching[i]);
  }
  const int total = static_cast<int>(matching.size());
  return SimAnswer{200,
                   Json{{"items", std::move(items)},
                        {"pagination",
                         {{"totalItems", total},
                          {"currentPage", page},
                          {"perPage", perPage},
                          {"totalPages", (total + perPage - 1) / perPage}}}},
                   {}};
}

SimAnswer SimulatedSupport::createTicket(const QString& userId, const Json& body) {
  const QString subject = json::text(json::find(body, "subject")).trimmed();
  const QString message = json::text(json::find(body, "message")).trimmed();
  if (subject.isEmpty() || subject.size() > kMaxSubjectLength) {
    return SimAnswer::error(400, QStringLiteral("A subject needs between 1 and 200 characters"));
  }
  if (message.isEmpty() || message.size() > kMaxMessageLength) {
    return SimAnswer::error(400, QStringLiteral("A message needs between 1 and 5000 characters"));
  }
  const QString importance = json::text(json::find(body, "importance")).toUpper();
  if (importance != QLatin1String("LOW") && importance != QLatin1String("MEDIUM") &&
      importance != QLatin1String("HIGH")) {
    return SimAnswer::error(400, QStringLiteral("The importance is LOW, MEDIUM or HIGH"));
  }
  QStringList tags;
  if (const Json* list = json::find(body, "tags"); list && list->is_array()) {
    for (const Json& tag : *list) tags.append(json::text(&tag));
  }
  if (tags.size() > kMaxTags) return SimAnswer::error(400, QStringLiteral("At most 20 tags"));

  const qint64 now = clock_.nowMs();
  Ticket ticket{QUuid::createUuid().toString(QUuid::WithoutBraces),
                userId,
                subject,
                importance,
                QStringLiteral("PENDING"),
                tags,
                now,
                now,
                {}};
  ticket.messages.push_back({QStringLiteral("%1-m1").arg(ticket.id), message, iso(now)});
  ++nextTicket_;
  tickets_.push_back(std::move(ticket));
  return SimAnswer{200, ticketJson(tickets_.back()), {}};
}

SimAnswer SimulatedSupport::ticket(const QString& userId, const QString& id) const {
  for (const Ticket& t : tickets_) {
    if (t.id == id && t.userId == userId) return SimAnswer{200, ticketJson(t), {}};
  }
  if (const auto session = sessions_.constFind(userId); session != sessions_.cend() && session->id == id) {
    return SimAnswer{200, toTicket(*session), {}};
  }
  return SimAnswer::error(404, QStringLiteral("Ticket not found"));
}

SimAnswer SimulatedSupport::replyToTicket(const QString& userId, const QString& id, const Json& body) {
  const QString text = json::text(json::find(body, "text")).trimmed();
  if (text.isEmpty() || text.size() > kMaxMessageLength) {
    return SimAnswer::error(400, QStringLiteral("A message needs between 1 and 5000 characters"));
  }
  const auto it =
      std::find_if(tickets_.begin(), tickets_.end(), [&](const Ticket& t) { return t.id == id && t.userId == userId; });
  if (it == tickets_.end()) return SimAnswer::error(404, QStringLiteral("Ticket not found"));
  if (it->status == QLatin1String("CLOSED")) return SimAnswer::error(409, QStringLiteral("This ticket is closed"));
  if (it->messages.size() >= kMaxMessagesPerSession) {
    return SimAnswer::error(429, QStringLiteral("This ticket holds too many messages"));
  }
  it->updatedAtMs = clock_.nowMs();
  it->status = QStringLiteral("OPEN");
  it->messages.push_back(
      {QStringLiteral("%1-m%2").arg(it->id).arg(it->messages.size() + 1), text, iso(it->updatedAtMs)});
  return SimAnswer{200, Json{{"data", ticketJson(*it)}}, {}};
}

std::optional<Json> SimulatedSupport::answerAsAgent(const QString& ticketId) {
  const auto it = std::find_if(tickets_.begin(), tickets_.end(), [&](const Ticket& t) { return t.id == ticketId; });
  if (it == tickets_.end()) return std::nullopt;
  QString asked;
  for (auto m = it->messages.rbegin(); m != it->messages.rend() && asked.isEmpty(); ++m) {
    if (m->type == QLatin1String("client")) asked = m->text;
  }
  it->updatedAtMs = clock_.nowMs();
  it->status = QStringLiteral("REPLIED");
  Message answer{
      QStringLiteral("%1-m%2").arg(it->id).arg(it->messages.size() + 1),
      QStringLiteral("Thanks, we have your message \"%1\". An agent is looking into it now.").arg(asked.left(80)),
      iso(it->updatedAtMs), QStringLiteral("agent")};
  it->messages.push_back(std::move(answer));
  return Json{{"method", "update"}, {"id", json::toStd(it->id)}, {"data", ticketJson(*it)}};
}

QString SimulatedSupport::ownerOf(const QString& ticketId) const {
  for (const Ticket& t : tickets_) {
    if (t.id == ticketId) return t.userId;
  }
  for (const Session& s : sessions_) {
    if (s.id == ticketId) return s.userId;
  }
  return {};
}

std::vector<QString> SimulatedSupport::ticketSubjects(const QString& userId) const {
  std::vector<QString> subjects;
  for (const Ticket& t : tickets_) {
    if (t.userId == userId) subjects.push_back(t.subject);
  }
  return subjects;
}

Json SimulatedSupport::messageJson(const Message& m, const QString& userId) const {
  const bool agent = m.type == QLatin1String("agent");
  return Json{{"id", json::toStd(m.id)},
              {"type", json::toStd(m.type)},
              {"text", json::toStd(m.text)},
              {"time", json::toStd(m.time)},
              {"userId", agent ? std::string("agent-1") : json::toStd(userId)}};
}

Json SimulatedSupport::ticketJson(const Ticket& t) const {
  Json messages = Json::array();
  bool answered = false;
  for (const Message& m : t.messages) {
    messages.push_back(messageJson(m, t.userId));
    answered = answered || m.type == QLatin1String("agent");
  }
  Json tags = Json::array();
  for (const QString& tag : t.tags) tags.push_back(json::toStd(tag));
  return Json{{"id", json::toStd(t.id)},
              {"userId", json::toStd(t.userId)},
              {"agentId", answered ? Json("agent-1") : Json(nullptr)},
              {"agentName", answered ? Json("Sam from Support") : Json(nullptr)},
              {"subject", json::toStd(t.subject)},
              {"importance", json::toStd(t.importance)},
              {"status", json::toStd(t.status)},
              {"type", "TICKET"},
              {"messages", std::move(messages)},
              {"tags", std::move(tags)},
              {"responseTime", nullptr},
              {"satisfaction", nullptr},
              {"createdAt", json::toStd(iso(t.createdAtMs))},
              {"updatedAt", json::toStd(iso(t.updatedAtMs))},
              {"deletedAt", nullptr},
              {"user", nullptr},
              {"agent", nullptr}};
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
