#include "features/forex/presentation/widgets/trade/mt5_pressable_row.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>

#include "core/widgets/stray_press_guard.h"
#include "core/widgets/tab_key_focus.h"

namespace qv {

Mt5PressableRow::Mt5PressableRow(QWidget* parent) : QWidget(parent), hold_(new QTimer(this)) {
  hold_->setSingleShot(true);
  // Rows come and go under the pointer: a double click's second press on another row is not a tap.
  guardAgainstStrayPresses(this);
  watchTabKeyFocus();
  connect(hold_, &QTimer::timeout, this, [this] {
    pressed_ = false;  // the release that follows is not a tap
    longPress();
  });
}

void Mt5PressableRow::setOnTap(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  updateCursor();
}

void Mt5PressableRow::setOnLongPress(std::function<void()> onLongPress) {
  onLongPress_ = std::move(onLongPress);
  updateCursor();
}

void Mt5PressableRow::setPressEnabled(bool enabled) {
  pressEnabled_ = enabled;
  if (!enabled) {
    hold_->stop();
    pressed_ = false;
  }
  updateCursor();
}

void Mt5PressableRow::updateCursor() {
  const bool active = pressEnabled_ && (onTap_ || onLongPress_);
  setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
}

// The handler runs from a copy: it may give the row another handler (a list that
// reuses its rows shows another position on it).
void Mt5PressableRow::tap() {
  if (!pressEnabled_ || !onTap_) return;
  const std::function<void()> onTap = onTap_;
  onTap();
}

void Mt5PressableRow::longPress() {
  if (!pressEnabled_ || !onLongPress_) return;
  const std::function<void()> onLongPress = onLongPress_;
  onLongPress();
}

void Mt5PressableRow::focusInEvent(QFocusEvent* event) {
  tabbedTo_ = focusCameByTabKey(event);
  QWidget::focusInEvent(event);
}

void Mt5PressableRow::focusOutEvent(QFocusEvent* event) {
  tabbedTo_ = false;
  QWidget::focusOutEvent(event);
}

void Mt5PressableRow::mousePressEvent(QMouseEvent* event) {
  if (tabbedTo_) {
    tabbedTo_ = false;  // the trader went on with the mouse
    update();
  }
  if (event->button() == Qt::RightButton) {
    longPress();
  } else if (event->button() == Qt::LeftButton) {
    pressed_ = true;
    pressAt_ = event->position().toPoint();
    if (onLongPress_ && pressEnabled_) hold_->start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
  }
  event->accept();
}

void Mt5PressableRow::mouseMoveEvent(QMouseEvent* event) {
  // A drag is neither a tap nor a long press.
  if (pressed_ && (event->position().toPoint() - pressAt_).manhattanLength() > QApplication::startDragDistance()) {
    pressed_ = false;
    hold_->stop();
  }
}

void Mt5PressableRow::mouseReleaseEvent(QMouseEvent* event) {
  const bool wasPressed = pressed_;
  pressed_ = false;
  hold_->stop();
  if (event->button() == Qt::LeftButton && wasPressed && rect().contains(event->position().toPoint())) tap();
}

void Mt5PressableRow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      tap();
      return;
    case Qt::Key_Menu:
      longPress();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace qv
