#pragma once
// One message of a support conversation: on the sender's side with an avatar, the
// canned assistant replies marked, a relative time under the text, sliding in when
// first shown. Used by the ticket thread and the live chat.

#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/time/clock.h"
#include "features/support/domain/entities/support_message_entity.h"

class QVariantAnimation;

namespace qv {

class GlobalThemeExtensions;
class ThemedLabel;

// The colours and corners of a bubble, worked out without painting.
struct ChatBubbleLook {
  QColor fill;
  std::optional<QColor> border;  // support side only
  QColor text;
  QColor time;
  QColor label;  // the "Assistant" line
  // Corner radii: 16, except 4 at the bottom corner next to the avatar.
  qreal bottomLeftRadius = 16;
  qreal bottomRightRadius = 16;

  static ChatBubbleLook of(bool isAgent, bool isSystem, const GlobalThemeExtensions& t);
};

class ChatMessageBubble : public QWidget {
  Q_OBJECT
 public:
  ChatMessageBubble(SupportMessageEntity message, bool isAgent, bool isSystem, int index,
                    const Clock& clock = Clock::system(), QWidget* parent = nullptr);

  // New values redraw the bubble without sliding it in again.
  void setMessage(SupportMessageEntity message, bool isAgent, bool isSystem);

  const SupportMessageEntity& message() const { return message_; }
  bool isAgent() const { return isAgent_; }
  bool isSystem() const { return isSystem_; }
  QString timeText() const;
  // The share of its width the bubble still sits away from its place (0.3 .. 0).
  double slideOffset() const { return slide_; }
  bool isEntering() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void build();
  void placeRow();
  int bubbleWidthFor(int width) const;
  void startEntry();

  SupportMessageEntity message_;
  bool isAgent_;
  bool isSystem_;
  int index_;
  const Clock& clock_;
  double slide_;
  bool entryScheduled_ = false;
  QWidget* row_ = nullptr;
  QWidget* surface_ = nullptr;
  QWidget* avatar_ = nullptr;
  QWidget* assistantLine_ = nullptr;
  ThemedLabel* text_ = nullptr;
  ThemedLabel* time_ = nullptr;
  QPointer<QVariantAnimation> entry_;
};

}  // namespace qv
