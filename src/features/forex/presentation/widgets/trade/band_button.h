#pragma once
// The base of the small buttons a section band carries: it remembers whether the
// focus came from the keyboard, so a button marks focus only then and not when
// the window hands its first focusable widget the focus.

#include <QAbstractButton>
#include <QFocusEvent>
#include <QPainter>

namespace qv {

class BandButton : public QAbstractButton {
 public:
  explicit BandButton(QWidget* parent = nullptr) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
  }

 protected:
  bool hasKeyboardFocus() const { return keyboardFocus_; }

  // A round tint of `color` in `box` while the button is hovered, pressed or
  // focused from the keyboard; stronger while pressed.
  void paintStateTint(QPainter& p, QColor color, qreal hoverAlpha, qreal downAlpha, const QRectF& box) const {
    if (!underMouse() && !isDown() && !hasKeyboardFocus()) return;
    color.setAlphaF(isDown() ? downAlpha : hoverAlpha);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(box);
  }

  void focusInEvent(QFocusEvent* event) override {
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
  }

 private:
  bool keyboardFocus_ = false;
};

}  // namespace qv
