/*
 * Paints a rounded, optionally bordered box around one content widget and can act as a button.
 * Setting a tap action turns on the hand cursor, keyboard focus and the hover and press tint;
 * clearing it turns them off. Mouse releases and the Enter and Space keys meet in one activation
 * step, which emits the signal and then runs the action. Colours not set by the caller come from
 * the theme.
 */
#include "core/widgets/ink_surface.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/theme/global_theme_extensions.h"

namespace qv {

InkSurface::InkSurface(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  setAttribute(Qt::WA_Hover);
}

// The surface owns its content: a replaced widget is deleted, but only later from the event loop,
// so content may be swapped from within its own handlers. Null just removes the old one.
void InkSurface::setContent(QWidget* content) {
  if (content_ == content) return;
  if (content_) content_->deleteLater();
  content_ = content;
  if (content_) layout_->addWidget(content_);
}

void InkSurface::setPadding(const QMargins& padding) {
  layout_->setContentsMargins(padding);
}
QMargins InkSurface::padding() const {
  return layout_->contentsMargins();
}

void InkSurface::setRadius(qreal radius) {
  radius_ = radius;
  update();
}
void InkSurface::setFillColor(std::optional<QColor> color) {
  fill_ = color;
  update();
}
void InkSurface::setBorderColor(std::optional<QColor> color) {
  border_ = color;
  update();
}
void InkSurface::setBorderWidth(qreal width) {
  borderWidth_ = width;
  update();
}

void InkSurface::setOnTap(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFocusPolicy(onTap_ ? Qt::TabFocus : Qt::NoFocus);
}

QColor InkSurface::defaultFill(const GlobalThemeExtensions& t) const {
  return t.cardBackground();
}
QColor InkSurface::defaultBorder(const GlobalThemeExtensions& t) const {
  return t.borderColor();
}

// The theme is consulted on each call and nothing is stored, so an unset colour follows the
// current theme.
QColor InkSurface::resolvedFill() const {
  return fill_.value_or(defaultFill(GlobalThemeExtensions(this)));
}
QColor InkSurface::resolvedBorder() const {
  return border_.value_or(defaultBorder(GlobalThemeExtensions(this)));
}

void InkSurface::paintEvent(QPaintEvent*) {
  GlobalThemeExtensions t(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The border is stroked centred on the path, so the box shrinks by half its width: a border of 2
  // insets the box by 1 and its outer edge meets the widget's.
  const qreal inset = borderWidth_ / 2;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  QPainterPath path;
  path.addRoundedRect(box, radius_, radius_);
  p.fillPath(path, resolvedFill());
  if (onTap_ && (hovered_ || pressed_)) {
    QColor ink = t.textPrimary();
    // The press tint wins over the weaker hover tint when both states are set.
    ink.setAlphaF(pressed_ ? 0.10f : 0.04f);
    p.fillPath(path, ink);
  }
  if (borderWidth_ > 0) {
    p.setPen(QPen(resolvedBorder(), borderWidth_));
    p.drawPath(path);
  }
}

void InkSurface::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void InkSurface::leaveEvent(QEvent* event) {
  hovered_ = false;
  // Leaving also drops the press, so a release that arrives afterwards does not activate.
  pressed_ = false;
  update();
  QWidget::leaveEvent(event);
}

void InkSurface::mousePressEvent(QMouseEvent* event) {
  if (onTap_ && event->button() == Qt::LeftButton) {
    pressed_ = true;
    update();
    // Accepting the press keeps it from passing on to the parent and makes this widget the
    // receiver of the release.
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void InkSurface::mouseReleaseEvent(QMouseEvent* event) {
  // The press state is cleared and the repaint requested before activation, since the action may
  // delete this object.
  const bool wasPressed = pressed_;
  pressed_ = false;
  update();
  // Releasing outside the box cancels the tap, so a user can still back out after pressing.
  if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    activate();
    // Returns without touching the object again, which may no longer exist after the action; the
    // key handler does the same.
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void InkSurface::keyPressEvent(QKeyEvent* event) {
  if (onTap_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
    activate();
    return;
  }
  QWidget::keyPressEvent(event);
}

void InkSurface::activate() {
  // The action may delete this surface: copy it first.
  auto action = onTap_;
  // The signal goes out before the action runs, so its directly connected listeners are called
  // while the surface has not yet been affected by the action.
  emit tapped();
  if (action) action();
}

}  // namespace qv
