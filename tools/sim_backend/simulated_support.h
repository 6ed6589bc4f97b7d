#pragma once
// The simulated support desk, kept in memory. Live chat: one session per user;
// getting the chat gives the user's session that has not ended, or a new one
// waiting for an agent; messages are kept with it; ending closes it, and a later
// get starts a new one. Tickets: each user's own, listed newest first in pages
// with a search text (subject or any message, any letter case) and the filter
// text {"status", "importance"}; live chat sessions are listed among them. A
// client reply makes a ticket OPEN; the agent's answer follows on the ticket
// socket (the backend asks for it a moment after the reply).

#include <QHash>
#include <QString>
#include <QUrlQuery>
#include <optional>
#include <vector>

#include "core/json/json_reader.h"
#include "core/time/clock.h"
#include "simulated_exchange.h"

namespace qv::backend {

class SimulatedSupport {
 public:
  static constexpr int kMaxMessageLength = 5000;
  static constexpr int kMaxMessagesPerSession = 500;

  explicit SimulatedSupport(Clock& clock) : clock_(clock) {}

  // The session as a ticket object ("type": "LIVE").
  Json getOrCreateLiveChat(const QString& userId);
  // 200, or 400 for a bad body, 404 for a session that is not the user's, 409 once ended.
  SimAnswer sendLiveChatMessage(const QString& userId, const Json& body);
  SimAnswer endLiveChat(const QString& userId, const Json& body);

  // For tests and the run log: the user's sessions that were ended, and the messages
  // of the current one.
  int endedLiveChats(const QString& userId) const { return ended_.value(userId); }
  std::vector<QString> liveChatMessages(const QString& userId) const;

  static constexpr int kDefaultPageSize = 20;
  static constexpr int kMaxPageSize = 100;
  static constexpr int kMaxSubjectLength = 200;
  static constexpr int kMaxTags = 20;

  // {"items": [...], "pagination": {...}}; 400 for a filter text that does not read.
  SimAnswer listTickets(const QString& userId, const QUrlQuery& query) const;
  // The new ticket (PENDING, the message as its first), or 400.
  SimAnswer createTicket(const QString& userId, const Json& body);
  // The ticket or live chat session, or 404 unless it is the user's.
  SimAnswer ticket(const QString& userId, const QString& id) const;
  // {"data": ticket} with the reply added, 400 for a bad body, 404, 409 once closed.
  SimAnswer replyToTicket(const QString& userId, const QString& id, const Json& body);
  // Adds the agent's answer to the ticket's latest client reply and gives the
  // frame that carries the whole ticket; none for a ticket that is gone.
  std::optional<Json> answerAsAgent(const QString& ticketId);
  // The owner of a ticket or session, empty when there is none.
  QString ownerOf(const QString& ticketId) const;
  // The user's tickets, for tests: subjects in creation order.
  std::vector<QString> ticketSubjects(const QString& userId) const;

 private:
  struct Message {
    QString id, text, time;
    QString type = QStringLiteral("client");
  };
  struct Ticket {
    QString id, userId, subject, importance, status;
    QStringList tags;
    qint64 createdAtMs = 0;
    qint64 updatedAtMs = 0;
    std::vector<Message> messages;
  };
  Json ticketJson(const Ticket& ticket) const;
  Json messageJson(const Message& m, const QString& userId) const;
  struct Session {
    QString id, userId;
    bool ended = false;
    qint64 createdAtMs = 0;
    qint64 updatedAtMs = 0;
    std::vector<Message> messages;
  };

  Session* ownSession(const QString& userId, const Json& body);
  Json toTicket(const Session& session) const;

  Clock& clock_;
  QHash<QString, Session> sessions_;  // the latest session of each user
  std::vector<Ticket> tickets_;       // every user's, in creation order
  int nextTicket_ = 1;
  QHash<QString, int> ended_;
  int nextId_ = 1;
};

}  // namespace qv::backend
