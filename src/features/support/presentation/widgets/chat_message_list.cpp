/*
 * Matches a list of entries to bubble widgets by index: existing bubbles take the new values,
 * missing ones are made, surplus ones are deleted from the end. The bubbles sit in one column
 * inside a scroll area. Scrolling to the end waits for the event loop, so it can be asked for
 * right after the messages are set.
 */
#include "features/support/presentation/widgets/chat_message_list.h"

#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "features/support/presentation/widgets/chat_message_bubble.h"

namespace qv {

ChatMessageList::ChatMessageList(const Clock& clock, QWidget* parent) : QScrollArea(parent), clock_(clock) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  column_ = new QWidget;
  column_->setAutoFillBackground(false);
  layout_ = new QVBoxLayout(column_);
  layout_->setContentsMargins(16, 12, 16, 12);
  layout_->setSpacing(4);
  // Takes up the spare height below the bubbles; setMessages relies on it staying the last item.
  layout_->addStretch(1);
  setWidget(column_);
}

void ChatMessageList::setMessages(const QList<ChatBubbleEntry>& entries) {
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const ChatBubbleEntry& e = entries[i];
    if (i < bubbles_.size()) {
      ChatMessageBubble* bubble = bubbles_[i];
      if (bubble->message() != e.message || bubble->isAgent() != e.isAgent || bubble->isSystem() != e.isSystem) {
        bubble->setMessage(e.message, e.isAgent, e.isSystem);
      }
      continue;
    }
    auto* bubble = new ChatMessageBubble(e.message, e.isAgent, e.isSystem, static_cast<int>(i), clock_, column_);
    // Just before the stretch: with two bubbles the count is 3, so the third goes in at index 2.
    layout_->insertWidget(layout_->count() - 1, bubble);
    bubbles_.append(bubble);
  }
  while (bubbles_.size() > entries.size()) delete bubbles_.takeLast();
}

bool ChatMessageList::isAtEnd() const {
  return verticalScrollBar()->value() == verticalScrollBar()->maximum();
}

void ChatMessageList::scrollToEnd(bool animated) {
  // With the list as context object, the call is dropped if the list is destroyed first.
  QTimer::singleShot(0, this, [this, animated] {
    // Sizes the column to its current bubbles before the bar's maximum is read.
    column_->adjustSize();
    QScrollBar* bar = verticalScrollBar();
    if (!animated) {
      bar->setValue(bar->maximum());
      return;
    }
    // No start value is set, so it runs from wherever the bar stands when it starts.
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(bar->maximum());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
  });
}

}  // namespace qv
