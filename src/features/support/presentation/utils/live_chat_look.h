#pragma once
// What the live chat screen shows for a state, worked out without widgets.

#include <QString>

#include "features/support/presentation/bloc/live_chat_state.h"

namespace qv {

enum class LiveChatPill { online, waiting, offline };

struct ChatHeaderLook {
  QString title;
  QString subtitle;
  LiveChatPill pill = LiveChatPill::offline;
  bool showEndButton = false;

  QString pillText() const;
  bool operator==(const ChatHeaderLook&) const = default;
};

// The header of each state: waiting first, then a connected agent, else the app's
// support name. The end button shows for a session that has not ended.
ChatHeaderLook chatHeaderLook(const LiveChatState& state, const QString& appName);

// The waiting card shows while the session waits and the user has sent nothing.
bool showsLiveChatWaitingCard(const LiveChatSessionActive& state);

// The opacity of waiting dot `dot` (0..2) at `t` (0..1) of its 1.5 s cycle:
// ((3t - dot) mod 3) clamped to 0..1, the modulo never negative.
double waitingDotOpacity(double t, int dot);

}  // namespace qv
