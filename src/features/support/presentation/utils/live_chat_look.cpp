#include "features/support/presentation/utils/live_chat_look.h"

#include <algorithm>
#include <cmath>

namespace qv {

QString ChatHeaderLook::pillText() const {
  switch (pill) {
    case LiveChatPill::online:
      return QStringLiteral("Online");
    case LiveChatPill::waiting:
      return QStringLiteral("Waiting");
    case LiveChatPill::offline:
      return QStringLiteral("Offline");
  }
  return QStringLiteral("Offline");
}

ChatHeaderLook chatHeaderLook(const LiveChatState& state, const QString& appName) {
  const QString agent = QStringLiteral("Support Agent");
  const QString supportName = appName + QStringLiteral(" Support");
  if (std::holds_alternative<LiveChatLoading>(state)) return {agent, QStringLiteral("Initializing...")};
  if (std::holds_alternative<LiveChatError>(state)) return {agent, QStringLiteral("Connection failed")};
  const auto* active = std::get_if<LiveChatSessionActive>(&state);
  if (active == nullptr) return {agent, supportName};

  const QString status = active->chatStatus();
  ChatHeaderLook look;
  look.showEndButton = status != kLiveChatEnded;
  if (status == kLiveChatWaiting) {
    look.title = QStringLiteral("Connecting...");
    look.subtitle = QStringLiteral("Please wait for an agent...");
    look.pill = LiveChatPill::waiting;
    return look;
  }
  look.title = active->session.agentName.value_or(agent);
  if (active->isAgentConnected) {
    look.subtitle = QStringLiteral("Online • Ready to help");
  } else {
    look.subtitle = supportName;
  }
  look.pill = active->isAgentConnected && status == kLiveChatConnected ? LiveChatPill::online : LiveChatPill::offline;
  return look;
}

bool showsLiveChatWaitingCard(const LiveChatSessionActive& state) {
  if (state.chatStatus() != kLiveChatWaiting) return false;
  return std::none_of(state.messages.cbegin(), state.messages.cend(),
                      [](const SupportMessageEntity& m) { return m.type == QStringLiteral("client"); });
}

double waitingDotOpacity(double t, int dot) {
  double phase = std::fmod(3.0 * t - dot, 3.0);
  if (phase < 0) phase += 3.0;
  return std::clamp(phase, 0.0, 1.0);
}

}  // namespace qv
