/*
 * Shows a card whose badge swells and shrinks while three dots change opacity. Two endless
 * animations write pulse_ and dots_, and the badge and dots views hold references to those fields
 * and read them when repainted. setState only sets visibility; the show and hide events start and
 * stop both animations, so they do not run behind a hidden card.
 */
#include "features/support/presentation/widgets/waiting_indicator.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/themed_label.h"
#include "features/support/presentation/utils/live_chat_look.h"
#include "features/support/presentation/widgets/support_icons.h"

namespace qv {

namespace {

constexpr int kWaitingBadgeSize = 40;

class WaitingBadge : public QWidget {
 public:
  // The scale is the indicator's own field, held by reference: a new value needs only update(),
  // and the field must stay alive as long as the badge can paint.
  WaitingBadge(const double& scale, QWidget* parent) : QWidget(parent), scale_(scale) {
    // The 6 px leave room for the largest pulse: 40 * 1.1 = 44, so 1 px stays free on each side.
    setFixedSize(kWaitingBadgeSize + 6, kWaitingBadgeSize + 6);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const GlobalThemeExtensions t(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = kWaitingBadgeSize * scale_;
    // Keeps the badge centred at each scale: at 0.9 the side is 36 and the offset (46 - 36) / 2 =
    // 5.
    const QRectF box(QPointF(width() - side, height() - side) / 2, QSizeF(side, side));
    paintSupportBadge(p, box, side * 0.3, t.colors().primary, QStringLiteral("support_agent"), side * 0.22);
  }

 private:
  const double& scale_;
};

class WaitingDots : public QWidget {
 public:
  WaitingDots(const double& phase, QWidget* parent) : QWidget(parent), phase_(phase) { setFixedSize(18, 16); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const GlobalThemeExtensions t(this);
    QPainter p(this);
    p.setFont(t.labelL().font());
    // Each dot is drawn on its own because each has its own opacity. The last box ends at 10 + 6 =
    // 16, within the 18 px width.
    for (int i = 0; i < 3; ++i) {
      p.setOpacity(waitingDotOpacity(phase_, i));
      p.setPen(t.textPrimary());
      p.drawText(QRect(i * 5, 0, 6, height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("."));
    }
  }

 private:
  const double& phase_;
};

}  // namespace

WaitingIndicator::WaitingIndicator(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(24, 18, 24, 14);
  row->setSpacing(12);
  badge_ = new WaitingBadge(pulse_, this);
  row->addWidget(badge_);
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  auto* headline = new QHBoxLayout;
  headline->setSpacing(0);
  headline->addWidget(new ThemedLabel(QStringLiteral("Connecting to agent"),
                                      [](const GlobalThemeExtensions& t) { return t.labelL().withWeight(600); }));
  dotsView_ = new WaitingDots(dots_, this);
  headline->addWidget(dotsView_);
  headline->addStretch(1);
  column->addLayout(headline);
  column->addWidget(
      new ThemedLabel(QStringLiteral("Feel free to describe your issue"),
                      [](const GlobalThemeExtensions& t) { return AppFonts::bodySmall(t.textSecondary()); }));
  row->addLayout(column, 1);

  // The pulse runs 2 s each way; the dots restart every 1.5 s.
  pulseAnimation_ = new QVariantAnimation(this);
  pulseAnimation_->setDuration(4000);
  pulseAnimation_->setStartValue(0.0);
  pulseAnimation_->setEndValue(1.0);
  pulseAnimation_->setLoopCount(-1);
  connect(pulseAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    const double t = v.toDouble();
    // Folds the linear run into there and back before easing it: 0.125 gives 0.25, eased 0.0625,
    // scale 0.9125, and 0.5 gives the peak of 1.1. Both ends give 0.9, so the loop restarts
    // without a jump.
    const double there = t < 0.5 ? 2 * t : 2 - 2 * t;
    pulse_ = 0.9 + 0.2 * QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(there);
    badge_->update();
  });
  dotsAnimation_ = new QVariantAnimation(this);
  dotsAnimation_->setDuration(1500);
  dotsAnimation_->setStartValue(0.0);
  dotsAnimation_->setEndValue(1.0);
  dotsAnimation_->setLoopCount(-1);
  connect(dotsAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    dots_ = v.toDouble();
    dotsView_->update();
  });
}

void WaitingIndicator::setState(const LiveChatSessionActive& state) {
  setVisible(showsLiveChatWaitingCard(state));
}

// The pulse stands for both animations, as they start and stop together.
bool WaitingIndicator::isAnimating() const {
  return pulseAnimation_->state() == QAbstractAnimation::Running;
}

void WaitingIndicator::showEvent(QShowEvent*) {
  // start() after stop() rewinds, so a card shown again begins with the smallest badge; on a
  // running animation it does nothing.
  pulseAnimation_->start();
  dotsAnimation_->start();
}

void WaitingIndicator::hideEvent(QHideEvent*) {
  pulseAnimation_->stop();
  dotsAnimation_->stop();
}

void WaitingIndicator::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(t.borderColor(), 1));
  p.setBrush(t.cardBackground());
  // The card lies 12 px inside the widget at the sides, 8 above and 4 below, which leaves 12 and
  // 10 px of the layout margins as padding. The extra half pixel keeps the border sharp.
  p.drawRoundedRect(QRectF(rect()).adjusted(12.5, 8.5, -12.5, -4.5), 12, 12);
}

}  // namespace qv
