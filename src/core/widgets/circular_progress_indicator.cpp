/*
 * Paints a round progress arc that either spins on a 16 ms timer or stands still at a given
 * fraction. The timer only advances a phase and asks for a repaint; the paint step derives the
 * arc's place and length from that phase. Whether a fraction is set and whether the widget is
 * shown together decide if the timer runs, so a hidden or fixed arc costs no ticks.
 */
#include "core/widgets/circular_progress_indicator.h"

#include <QPainter>
#include <QTimer>
#include <cmath>

#include "core/theme/global_theme_extensions.h"

namespace qv {

CircularProgressIndicator::CircularProgressIndicator(int size, qreal strokeWidth, QWidget* parent)
    : QWidget(parent), size_(size), stroke_(strokeWidth), timer_(new QTimer(this)) {
  setFixedSize(size, size);
  timer_->setInterval(16);
  connect(timer_, &QTimer::timeout, this, [this] {
    phase_ = (phase_ + 1) % 120;  // one turn in about two seconds
    update();
  });
}

void CircularProgressIndicator::setColor(std::optional<QColor> color) {
  color_ = color;
  update();
}

QColor CircularProgressIndicator::resolvedColor() const {
  return color_.value_or(GlobalThemeExtensions(this).colors().primary);
}

// Without a fraction the timer starts here only when the widget is visible; otherwise the show
// event starts it later.
void CircularProgressIndicator::setValue(std::optional<double> fraction) {
  value_ = fraction;
  if (value_)
    timer_->stop();
  else if (isVisible())
    timer_->start();
  update();
}

bool CircularProgressIndicator::isSpinning() const {
  return timer_->isActive();
}

// Only a shown spinner animates.
void CircularProgressIndicator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!value_) timer_->start();
}

void CircularProgressIndicator::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  timer_->stop();
}

void CircularProgressIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The pen is centred on the path, so half the stroke is taken off each side to keep the arc
  // inside the widget.
  const QRectF box = QRectF(rect()).adjusted(stroke_ / 2, stroke_ / 2, -stroke_ / 2, -stroke_ / 2);
  p.setPen(QPen(resolvedColor(), stroke_, Qt::SolidLine, Qt::RoundCap));
  if (value_) {
    const double f = std::clamp(*value_, 0.0, 1.0);
    // Qt counts angles in sixteenths of a degree, with 90 at the top and negative spans running
    // clockwise: 0.25 gives -1440, a quarter circle to the right.
    p.drawArc(box, 90 * 16, -static_cast<int>(f * 360 * 16));
    return;
  }
  // The arc grows and shrinks while the whole turns.
  const double t = phase_ / 120.0;
  const double length = 40 + 220 * (0.5 - 0.5 * std::cos(t * 2 * M_PI));
  // The start goes back 720 degrees per cycle, two whole turns, so nothing jumps when the phase
  // wraps to 0. Halfway, at phase 60, the arc is at its longest, 260 degrees.
  const int start = static_cast<int>(90 - t * 720) * 16;
  p.drawArc(box, start, -static_cast<int>(length * 16));
}

}  // namespace qv
