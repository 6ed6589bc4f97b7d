/*
 * Builds a page's top bar as one row: the leading button, a stretching column with title and
 * subtitle, then whatever is appended later at the right end. The look is kept after construction
 * because later actions and the painting read it. A click on the leading button runs the handler
 * set for it, or pops the page stack the bar sits in when there is none.
 */
#include "core/widgets/back_app_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/widgets/back_navigation.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/qv_icons.h"

namespace qv {

AppBarIconButton::AppBarIconButton(QString icon, QString tooltip, int size, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)), size_(size) {
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
  setFixedSize(sizeHint());
}

void AppBarIconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const GlobalThemeExtensions t(this);
  // Without tintOnAnyFocus_, focus counts only while Qt has marked the window as navigated by
  // keyboard, so a mouse click leaves no lasting tint.
  const bool focusShown = hasFocus() && (tintOnAnyFocus_ || window()->testAttribute(Qt::WA_KeyboardFocusChange));
  if (underMouse() || isDown() || focusShown) {
    QColor tint = t.textPrimary();
    tint.setAlphaF(isDown() ? 0.16 : 0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    // With the default size 40 and inset 2 the circle is 36 across.
    p.drawEllipse(QRectF(rect()).adjusted(tintInset_, tintInset_, -tintInset_, -tintInset_));
  }
  const QColor ink = isEnabled() ? t.textPrimary() : t.textTertiary();
  QvIcons::paint(p, QRectF((width() - 22) / 2.0, (height() - 22) / 2.0, 22, 22), icon_, ink);
}

BackAppBar::BackAppBar(const QString& title, BackAppBarLook look, QWidget* parent)
    : QWidget(parent), look_(std::move(look)) {
  if (look_.height > 0) setFixedHeight(look_.height);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(look_.margins);
  row_->setSpacing(look_.spacing);
  leading_ = new AppBarIconButton(look_.leadingIcon, look_.leadingTooltip, look_.buttonSize);
  leading_->setObjectName(QStringLiteral("back"));
  // The mark lets the back keys press this button, so they run the same handler as a click.
  BackNavigation::markBackButton(leading_);
  leading_->setTintOnAnyFocus(look_.tintOnAnyFocus);
  leading_->setTintInset(look_.tintInset);
  connect(leading_, &QAbstractButton::clicked, this, [this] {
    // Read at click time, so the handler may be set or replaced after construction; an empty one
    // brings the pop back.
    if (onLeading_) {
      onLeading_();
    } else {
      PageStack::popFrom(this);
    }
  });
  row_->addWidget(leading_);
  if (look_.titleGap > 0) row_->addSpacing(look_.titleGap);
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(1);
  title_ = new ThemedLabel(title, look_.titleStyle);
  title_->setElided(true);
  subtitle_ = new ThemedLabel({}, look_.subtitleStyle);
  subtitle_->setElided(true);
  subtitle_->hide();
  // Equal stretches above and below keep the texts centred, with or without the subtitle.
  texts->addStretch(1);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  texts->addStretch(1);
  // The only stretching item in the row: it takes the spare width and so pushes later widgets to
  // the right end.
  row_->addLayout(texts, 1);
}

void BackAppBar::setOnLeading(std::function<void()> onLeading) {
  onLeading_ = std::move(onLeading);
}

QString BackAppBar::title() const {
  return title_->text();
}

void BackAppBar::setTitle(const QString& text) {
  title_->setText(text);
}

void BackAppBar::setSubtitle(const QString& text) {
  subtitle_->setText(text);
  subtitle_->setVisible(!text.isEmpty());
}

QString BackAppBar::subtitle() const {
  return subtitle_->text();
}

AppBarIconButton* BackAppBar::addAction(const QString& icon, const QString& tooltip, std::function<void()> onPressed) {
  auto* button = new AppBarIconButton(icon, tooltip, look_.buttonSize, this);
  button->setTintOnAnyFocus(look_.tintOnAnyFocus);
  connect(button, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
    if (onPressed) onPressed();
  });
  row_->addWidget(button);
  return button;
}

void BackAppBar::addTrailing(QWidget* widget) {
  row_->addWidget(widget);
}

AppBarIconButton* BackAppBar::action(const QString& tooltip) const {
  for (auto* button : findChildren<AppBarIconButton*>()) {
    // The leading button is skipped even when its tooltip matches. If several actions share a
    // tooltip, the first one found is returned.
    if (button != leading_ && button->toolTip() == tooltip) return button;
  }
  return nullptr;
}

void BackAppBar::paintEvent(QPaintEvent*) {
  if (!look_.filled) return;
  QPainter p(this);
  const GlobalThemeExtensions t(this);
  p.fillRect(rect(), t.background());
  // The look's default bottom margin of 1 keeps the row's widgets off this line.
  p.fillRect(QRect(0, height() - 1, width(), 1), t.dividerColor());
}

}  // namespace qv
