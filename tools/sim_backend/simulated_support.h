#pragma once
// The simulated support desk's live chat: one session per user, kept in memory.
// Getting the chat gives the user's session that has not ended, or a new one
// waiting for an agent; messages are kept with it; ending closes it, and a later
// get starts a new one.

#include <QHash>
#include <QString>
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

 private:
  struct Message {
    QString id, text, time;
  };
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
  QHash<QString, int> ended_;
  int nextId_ = 1;
};

}  // namespace qv::backend
