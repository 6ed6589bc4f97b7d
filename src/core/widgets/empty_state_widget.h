#pragma once
// A centred empty state: icon in a tinted circle, title, message and an optional
// raised button (shown only when both a label and an action are given).

#include <QWidget>
#include <functional>

class QPushButton;

namespace qv {

class ThemedLabel;

class EmptyStateWidget : public QWidget {
  Q_OBJECT
 public:
  // `iconName` from QvIcons.
  EmptyStateWidget(const QString& iconName, const QString& title, const QString& message,
                   const QString& actionLabel = {}, std::function<void()> action = {}, QWidget* parent = nullptr);

  ThemedLabel* titleLabel() const { return title_; }
  ThemedLabel* messageLabel() const { return message_; }
  // None unless both a label and an action were given.
  QPushButton* actionButton() const { return button_; }

 private:
  ThemedLabel* title_;
  ThemedLabel* message_;
  QPushButton* button_ = nullptr;
};

}  // namespace qv
