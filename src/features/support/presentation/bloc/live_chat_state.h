#pragma once
// Events and states of one live chat page.

#include <QList>
#include <QString>
#include <optional>
#include <variant>

#include "features/support/domain/entities/support_ticket_entity.h"

namespace qv {

// The chat status of a session as it was loaded: pending "WAITING", open and
// replied "CONNECTED", closed "ENDED".
inline const QString kLiveChatWaiting = QStringLiteral("WAITING");
inline const QString kLiveChatConnected = QStringLiteral("CONNECTED");
inline const QString kLiveChatEnded = QStringLiteral("ENDED");
QString liveChatStatusOf(TicketStatus status);

// Gets or creates the user's session (page opened without a session id, and retry).
struct InitializeLiveChatRequested {
  bool operator==(const InitializeLiveChatRequested&) const = default;
};
struct ResumeLiveChatRequested {
  QString sessionId;
  bool operator==(const ResumeLiveChatRequested&) const = default;
};
// Already trimmed and not empty.
struct SendMessageRequested {
  QString message;
  bool operator==(const SendMessageRequested&) const = default;
};
struct EndChatRequested {
  bool operator==(const EndChatRequested&) const = default;
};
// Accepted but nothing raises it: no source of incoming live chat messages exists.
struct ReceiveMessageRequested {
  bool operator==(const ReceiveMessageRequested&) const = default;
};

using LiveChatEvent = std::variant<InitializeLiveChatRequested, ResumeLiveChatRequested, SendMessageRequested,
                                   EndChatRequested, ReceiveMessageRequested>;

struct LiveChatInitial {
  bool operator==(const LiveChatInitial&) const = default;
};
struct LiveChatLoading {
  bool operator==(const LiveChatLoading&) const = default;
};

struct LiveChatSessionActive {
  SupportTicketEntity session;  // as loaded; its status never changes here
  QList<SupportMessageEntity> messages;
  bool isAgentConnected = false;
  std::optional<QString> error;

  QString chatStatus() const { return liveChatStatusOf(session.status); }
  // Keeps the session, and messages and isAgentConnected unless given; the error is
  // always the given one, so a copy clears an earlier error.
  LiveChatSessionActive copyWith(std::optional<QList<SupportMessageEntity>> newMessages = std::nullopt,
                                 std::optional<bool> agentConnected = std::nullopt,
                                 std::optional<QString> newError = std::nullopt) const {
    return LiveChatSessionActive{session, newMessages ? std::move(*newMessages) : messages,
                                 agentConnected.value_or(isAgentConnected), std::move(newError)};
  }
  bool operator==(const LiveChatSessionActive&) const = default;
};

struct LiveChatEnded {
  bool operator==(const LiveChatEnded&) const = default;
};
struct LiveChatError {
  QString message;
  bool operator==(const LiveChatError&) const = default;
};

using LiveChatState =
    std::variant<LiveChatInitial, LiveChatLoading, LiveChatSessionActive, LiveChatEnded, LiveChatError>;

}  // namespace qv
