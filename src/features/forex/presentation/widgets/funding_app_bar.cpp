#include "features/forex/presentation/widgets/funding_app_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_fonts.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/themed_label.h"

namespace qv {

FundingIconButton::FundingIconButton(QString icon, QString tooltip, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)) {
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
  setFixedSize(sizeHint());
}

void FundingIconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const GlobalThemeExtensions t(this);
  if (underMouse() || isDown() || hasFocus()) {
    QColor tint = t.textPrimary();
    tint.setAlphaF(isDown() ? 0.16 : 0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
  }
  const QColor ink = isEnabled() ? t.textPrimary() : t.textTertiary();
  QvIcons::paint(p, QRectF((width() - 22) / 2.0, (height() - 22) / 2.0, 22, 22), icon_, ink);
}

FundingAppBar::FundingAppBar(QString title, QString leadingIcon, QString leadingTooltip,
                             std::function<void()> onLeading, QWidget* parent)
    : QWidget(parent) {
  setFixedHeight(kHeight);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(8, 0, 8, 1);
  row_->setSpacing(4);
  leading_ = new FundingIconButton(std::move(leadingIcon), std::move(leadingTooltip));
  connect(leading_, &QAbstractButton::clicked, this, [onLeading = std::move(onLeading)] {
    if (onLeading) onLeading();
  });
  row_->addWidget(leading_);
  row_->addSpacing(8);
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(1);
  title_ =
      new ThemedLabel(title, [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textPrimary(), 700, 16); });
  title_->setElided(true);
  subtitle_ =
      new ThemedLabel({}, [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textSecondary(), 500, 11.5); });
  subtitle_->setElided(true);
  subtitle_->hide();
  texts->addStretch(1);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  texts->addStretch(1);
  row_->addLayout(texts, 1);
}

void FundingAppBar::setSubtitle(const QString& text) {
  subtitle_->setText(text);
  subtitle_->setVisible(!text.isEmpty());
}

QString FundingAppBar::title() const {
  return title_->text();
}

QString FundingAppBar::subtitle() const {
  return subtitle_->text();
}

FundingIconButton* FundingAppBar::addAction(const QString& icon, const QString& tooltip,
                                            std::function<void()> onPressed) {
  auto* button = new FundingIconButton(icon, tooltip, this);
  connect(button, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
    if (onPressed) onPressed();
  });
  row_->addWidget(button);
  return button;
}

FundingIconButton* FundingAppBar::action(const QString& tooltip) const {
  for (auto* button : findChildren<FundingIconButton*>()) {
    if (button != leading_ && button->toolTip() == tooltip) return button;
  }
  return nullptr;
}

void FundingAppBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const GlobalThemeExtensions t(this);
  p.fillRect(rect(), t.background());
  p.fillRect(QRect(0, height() - 1, width(), 1), t.dividerColor());
}

}  // namespace qv
