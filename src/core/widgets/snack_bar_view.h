/*
 * Holds its own copy of the spec and offers its buttons and their presses to the code that shows
 * it.
 */
#pragma once
// The floating panel of one snack bar (shown by SnackBarHost).

#include <QWidget>

#include "core/widgets/snack_bar.h"

class QPushButton;

namespace qv {

class ThemedLabel;

class SnackBarView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 600;
  static constexpr int kMargin = 16;

  SnackBarView(const SnackBarSpec& spec, QWidget* window);

  QString message() const;
  QColor background() const;
  QPushButton* actionButton() const { return action_; }
  QPushButton* secondActionButton() const { return secondAction_; }

 signals:
  void actionPressed();
  void secondActionPressed();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SnackBarSpec spec_;
  ThemedLabel* text_;
  // Stays null when the spec's label for it is empty, so callers check actionButton() before using
  // it; the same goes for the second.
  QPushButton* action_ = nullptr;
  QPushButton* secondAction_ = nullptr;
};

}  // namespace qv
