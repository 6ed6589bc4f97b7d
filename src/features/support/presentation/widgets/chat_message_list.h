#pragma once
// The scrolling column of bubbles of a conversation. Bubbles are kept by position
// across updates, so a message already on screen is redrawn, not slid in again.

#include <QList>
#include <QScrollArea>

#include "core/time/clock.h"
#include "features/support/domain/entities/support_message_entity.h"

class QVBoxLayout;

namespace qv {

class ChatMessageBubble;

struct ChatBubbleEntry {
  SupportMessageEntity message;
  bool isAgent = false;
  bool isSystem = false;
};

class ChatMessageList : public QScrollArea {
  Q_OBJECT
 public:
  explicit ChatMessageList(const Clock& clock = Clock::system(), QWidget* parent = nullptr);

  void setMessages(const QList<ChatBubbleEntry>& entries);
  QList<ChatMessageBubble*> bubbles() const { return bubbles_; }

  // After the next layout pass, moves to the end: at once, or over 300 ms easing out.
  void scrollToEnd(bool animated);
  bool isAtEnd() const;

 private:
  const Clock& clock_;
  QWidget* column_;
  QVBoxLayout* layout_;
  QList<ChatMessageBubble*> bubbles_;
};

}  // namespace qv
