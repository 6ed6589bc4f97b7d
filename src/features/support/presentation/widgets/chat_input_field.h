#pragma once
// The live chat's input row: a growing text box where Enter sends, and a round
// send button that grows to full size once there is text to send.

#include <QAbstractButton>
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace qv {

class ChatTextBox;

// 48 px round button drawn at its animated scale.
class ChatSendButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit ChatSendButton(QWidget* parent = nullptr);
  void setScale(double scale);
  double scale() const { return scale_; }
  QSize sizeHint() const override { return {48, 48}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double scale_ = 0.8;
};

class ChatInputField : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kIdleScale = 0.8;

  explicit ChatInputField(std::function<void()> onSend, QWidget* parent = nullptr);

  ChatTextBox* textBox() const { return box_; }
  ChatSendButton* sendButton() const { return send_; }
  // True while the trimmed text is not empty.
  bool hasText() const { return hasText_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void onTextChanged();
  void submit();

  std::function<void()> onSend_;
  ChatTextBox* box_;
  ChatSendButton* send_;
  QVariantAnimation* scale_;
  bool hasText_ = false;
};

}  // namespace qv
