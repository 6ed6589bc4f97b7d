#pragma once

#include <QWidget>

namespace qv {

class ThemedLabel;

// Fills the window while the window cannot be used: the app icon, a spinner and
// a short text ("Please wait..." during the session check, "Signing out...").
class BlockingWaitScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kIconSize = 72;

  explicit BlockingWaitScreen(const QString& text, QWidget* parent = nullptr);
  QString text() const;

 private:
  ThemedLabel* text_;
};

}  // namespace qv
