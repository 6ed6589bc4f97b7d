#pragma once
// The live chat's top bar, 64 px: back, the title over the subtitle, the status
// pill, and the end button while the session runs.

#include <QWidget>
#include <functional>

#include "features/support/presentation/utils/live_chat_look.h"

class QToolButton;

namespace qv {

class CircularProgressIndicator;
class ThemedLabel;

class ChatHeader : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 64;

  ChatHeader(QString appName, std::function<void()> onBack, std::function<void()> onEndChat, QWidget* parent = nullptr);
  void setState(const LiveChatState& state);

  const ChatHeaderLook& look() const { return look_; }
  ThemedLabel* title() const { return title_; }
  ThemedLabel* subtitle() const { return subtitle_; }
  ThemedLabel* pill() const { return pillText_; }
  QToolButton* backButton() const { return back_; }
  QToolButton* endButton() const { return end_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString appName_;
  ChatHeaderLook look_;
  QToolButton* back_;
  ThemedLabel* title_;
  ThemedLabel* subtitle_;
  QWidget* pillBox_;
  QWidget* pillDot_;
  CircularProgressIndicator* pillRing_;
  ThemedLabel* pillText_;
  QToolButton* end_;
};

}  // namespace qv
