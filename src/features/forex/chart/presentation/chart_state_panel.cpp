/*
 * Lays out a centred column of icon, message and button, and fills it from a single showState
 * call. The constructor builds everything but the icon, which showState makes and replaces when
 * its name changes. A click runs the callback stored by the latest showState.
 */
#include "features/forex/chart/presentation/chart_state_panel.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/qv_icon_view.h"
#include "core/widgets/themed_label.h"

namespace qv {

ChartStatePanel::ChartStatePanel(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignCenter);
  column->setSpacing(8);
  // Keeps the icon's place at the top of the column, as the icon itself is added later and may be
  // swapped.
  iconHost_ = new QWidget(this);
  auto* iconRow = new QHBoxLayout(iconHost_);
  iconRow->setContentsMargins(0, 0, 0, 0);
  iconRow->setAlignment(Qt::AlignCenter);
  column->addWidget(iconHost_, 0, Qt::AlignHCenter);
  message_ = new ThemedLabel(
      {}, [](const GlobalThemeExtensions& t) { return t.bodyS().withColor(t.textSecondary()); }, this);
  // Any markup in a message is shown as typed.
  message_->setTextFormat(Qt::PlainText);
  message_->setAlignment(Qt::AlignCenter);
  column->addWidget(message_, 0, Qt::AlignHCenter);
  action_ = new QPushButton(this);
  action_->setProperty("variant", "text");
  action_->setCursor(Qt::PointingHandCursor);
  column->addWidget(action_, 0, Qt::AlignHCenter);
  connect(action_, &QPushButton::clicked, this, &ChartStatePanel::triggerAction);
}

void ChartStatePanel::showState(const QString& icon, const QString& message, const QString& actionLabel,
                                std::function<void()> onAction) {
  if (!icon_ || icon_->name() != icon) {
    delete icon_;
    icon_ = new QvIconView(
        icon, 34, [](const GlobalThemeExtensions& t) { return t.textTertiary(); }, iconHost_);
    iconHost_->layout()->addWidget(icon_);
  }
  // Short messages stay on one line; a long failure text wraps inside a readable width.
  const bool wraps = message.size() > kOneLineChars;
  message_->setWordWrap(wraps);
  // Equal limits fix the width for wrapping. A short message has to reset both, or it would keep
  // the width of the long one before it.
  message_->setMinimumWidth(wraps ? kWrapWidth : 0);
  message_->setMaximumWidth(wraps ? kWrapWidth : QWIDGETSIZE_MAX);
  message_->setText(message);
  action_->setText(actionLabel);
  onAction_ = std::move(onAction);
  QWidget::show();
}

QString ChartStatePanel::message() const {
  return message_->text();
}

QString ChartStatePanel::actionLabel() const {
  return action_->text();
}

QString ChartStatePanel::icon() const {
  return icon_ ? icon_->name() : QString();
}

void ChartStatePanel::triggerAction() {
  // Calling an empty std::function throws, so without a callback a click does nothing.
  if (onAction_) onAction_();
}

}  // namespace qv
