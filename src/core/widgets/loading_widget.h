#pragma once
// A centred spinner with an optional message; announced as the message or "Loading".

#include <QWidget>

namespace qv {

class CircularProgressIndicator;
class ThemedLabel;

class LoadingWidget : public QWidget {
  Q_OBJECT
 public:
  explicit LoadingWidget(const QString& message = {}, QWidget* parent = nullptr);

  CircularProgressIndicator* spinner() const { return spinner_; }
  // None without a message.
  ThemedLabel* messageLabel() const { return message_; }

 private:
  CircularProgressIndicator* spinner_;
  ThemedLabel* message_ = nullptr;
};

}  // namespace qv
