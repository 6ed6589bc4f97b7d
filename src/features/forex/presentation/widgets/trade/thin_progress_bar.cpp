/*
 * Draws an endless sweep by stepping a phase counter on a timer and repainting the line from it.
 * The timer is started by the show event and stopped by the hide event, so a hidden bar asks for
 * no repaints and the next show carries on from the phase it had reached.
 */
#include "features/forex/presentation/widgets/trade/thin_progress_bar.h"

#include <QPainter>
#include <QTimer>

#include "core/theme/global_theme_extensions.h"

namespace qv {

namespace {
constexpr int kSweepStepMs = 16;
constexpr int kSweepSteps = 100;
}  // namespace

ThinProgressBar::ThinProgressBar(QWidget* parent) : QWidget(parent), sweep_(new QTimer(this)) {
  setFixedHeight(2);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  sweep_->setInterval(kSweepStepMs);
  connect(sweep_, &QTimer::timeout, this, [this] {
    phase_ = (phase_ + 1) % kSweepSteps;
    update();
  });
}

void ThinProgressBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  sweep_->start();
}

void ThinProgressBar::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  sweep_->stop();
}

void ThinProgressBar::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter p(this);
  QColor track = t.colors().primary;
  track.setAlphaF(0.18f);
  const QRectF line(0, 0, width(), kThickness);
  p.fillRect(line, track);
  // A segment a third of the width long, entering at the left and leaving at the right.
  const qreal span = width() / 3.0;
  // With a width of 300 the span is 100: phase 0 starts at -100, phase 50 at 100 and phase 99 at
  // 296, so the wrap back happens almost out of sight.
  const qreal start = (width() + span) * phase_ / kSweepSteps - span;
  p.fillRect(QRectF(start, 0, span, kThickness).intersected(line), t.colors().primary);
}

}  // namespace qv
