#pragma once
// What a chat bubble writes under its text and how it enters, as pure functions.

#include <QDateTime>
#include <QString>

namespace qv {

// "Just now" under a minute (also for a time ahead of now), "Nm ago" up to 59
// minutes, "Nh ago" up to 23 hours, else "HH:mm" of the time in its own zone (a
// UTC time shows UTC hours; one without a zone is local). Units are whole, cut
// toward zero. A time that does not read as ISO 8601 gives the empty text.
QString chatMessageTimeText(const QString& isoTime, const QDateTime& now);

// The slide-in of the bubble at `index`: it waits 50 ms per index, then slides for
// 300 ms plus 100 ms per index. The index counts up to 10 only, so a long thread's
// last bubbles do not wait seconds to appear.
struct ChatBubbleEntryTiming {
  int delayMs = 0;
  int durationMs = 0;
  bool operator==(const ChatBubbleEntryTiming&) const = default;
};
ChatBubbleEntryTiming chatBubbleEntryTiming(int index);

// Bubbles start 30 % of their width away on their own side.
inline constexpr double kChatBubbleSlideFraction = 0.3;

}  // namespace qv
