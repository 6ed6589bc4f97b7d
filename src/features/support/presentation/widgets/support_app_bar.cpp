#include "features/support/presentation/widgets/support_app_bar.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "core/theme/app_fonts.h"
#include "core/widgets/themed_label.h"
#include "features/support/presentation/widgets/support_icons.h"

namespace qv {

namespace {

QToolButton* supportBarButton(const QString& glyph, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAccessibleName(name);
  button->setToolTip(name);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedSize(40, 40);
  auto* icon = new SupportIconView(
      glyph, 22, [](const GlobalThemeExtensions& t) { return t.textPrimary(); }, button);
  icon->move(9, 9);
  return button;
}

}  // namespace

SupportAppBar::SupportAppBar(const QString& title, QWidget* parent) : QWidget(parent) {
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(4, 8, 8, 8);
  row_->setSpacing(8);
  back_ = supportBarButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), this);
  connect(back_, &QToolButton::clicked, this, &SupportAppBar::backPressed);
  row_->addWidget(back_);
  title_ = new ThemedLabel(
      title, [](const GlobalThemeExtensions& t) { return AppFonts::headlineLarge(t.textPrimary()).withWeight(700); });
  title_->setElided(true);
  row_->addWidget(title_, 1);
}

QToolButton* SupportAppBar::addAction(const QString& glyph, const QString& name) {
  QToolButton* button = supportBarButton(glyph, name, this);
  row_->addWidget(button);
  return button;
}

}  // namespace qv
