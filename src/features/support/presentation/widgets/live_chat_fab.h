#pragma once
// The tickets page's floating button: green with a chat bubble, tag
// "live_chat_fab"; a tap pushes the live chat page made by its owner, with no
// session id, so the backend gets or creates the user's chat.

#include <QAbstractButton>
#include <functional>

namespace qv {

class LiveChatFab : public QAbstractButton {
  Q_OBJECT
 public:
  static inline const QColor kGreen = QColor(0x10, 0xB9, 0x81);

  explicit LiveChatFab(std::function<QWidget*()> makeLiveChatPage, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {56, 56}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void openLiveChat();

  std::function<QWidget*()> makeLiveChatPage_;
};

}  // namespace qv
