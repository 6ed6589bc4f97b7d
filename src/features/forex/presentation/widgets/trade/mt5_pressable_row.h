#pragma once
// A row that answers a tap and a long press: a left click (Enter, Space) taps; a
// right click, a left press held for the platform's press-and-hold time, or the
// menu key is a long press. Both can be switched off together (a row whose close
// request is under way).

#include <QWidget>
#include <functional>

class QTimer;

namespace qv {

class Mt5PressableRow : public QWidget {
  Q_OBJECT
 public:
  explicit Mt5PressableRow(QWidget* parent = nullptr);

  void setOnTap(std::function<void()> onTap);
  void setOnLongPress(std::function<void()> onLongPress);
  void setPressEnabled(bool enabled);
  bool isPressEnabled() const { return pressEnabled_; }
  // True while the row has the focus and the trader's Tab key brought it there:
  // the focus a window hands on when a page above it goes is no reason to mark
  // the row, whatever keys were pressed before the clicks that led there.
  bool hasKeyboardFocus() const { return hasFocus() && tabbedTo_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void tap();
  void longPress();
  void updateCursor();

  std::function<void()> onTap_;
  std::function<void()> onLongPress_;
  bool pressEnabled_ = true;
  QTimer* hold_;
  QPoint pressAt_;
  bool pressed_ = false;
  bool tabbedTo_ = false;
};

}  // namespace qv
