#pragma once
// The app's error view: error icon, "Error", the message and "Try Again".

#include <QWidget>
#include <functional>

class QPushButton;

namespace qv {

class ThemedLabel;

class ErrorWidget : public QWidget {
  Q_OBJECT
 public:
  ErrorWidget(const QString& message, std::function<void()> onRetry, QWidget* parent = nullptr);

  ThemedLabel* messageLabel() const { return message_; }
  QPushButton* retryButton() const { return retry_; }

 private:
  ThemedLabel* message_;
  QPushButton* retry_;
};

}  // namespace qv
