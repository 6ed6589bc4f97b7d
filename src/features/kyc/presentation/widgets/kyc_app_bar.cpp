/*
 * Draws a page's top bar with a back button and an eliding title, taking its colours from the
 * theme at paint time. A click on the button pops the page that holds the bar from its PageStack.
 */
#include "features/kyc/presentation/widgets/kyc_app_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/themed_label.h"

namespace qv {

KycAppBar::KycAppBar(const QString& title, QWidget* parent) : QWidget(parent), back_(new QToolButton) {
  setAttribute(Qt::WA_StyledBackground, false);
  QToolButton* back = back_;
  back->setObjectName(QStringLiteral("back"));
  connect(back, &QToolButton::clicked, this, [this] { PageStack::popFrom(this); });
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 6, 16, 6);
  row->setSpacing(8);
  back->setAutoRaise(true);
  back->setCursor(Qt::PointingHandCursor);
  back->setIconSize(QSize(22, 22));
  back->setFixedSize(40, 40);
  back->setToolTip(QStringLiteral("Back"));
  back->setAccessibleName(QStringLiteral("Back"));
  row->addWidget(back);
  title_ = new ThemedLabel(title, &GlobalThemeExtensions::h5);
  title_->setElided(true);
  row->addWidget(title_, 1);
  setFixedHeight(56);
}

void KycAppBar::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter painter(this);
  painter.fillRect(rect(), t.background());
  // The divider is the last pixel row inside the bar: at the fixed height of 56 it lies at y = 55.
  painter.fillRect(QRect(0, height() - 1, width(), 1), t.dividerColor());
  back_->setIcon(QvIcons::icon(QStringLiteral("arrow_back"), t.textPrimary(), 22));
  QColor hover = t.textPrimary();
  hover.setAlphaF(0.08);
  const QString style = QStringLiteral(
                            "QToolButton { border: none; background: transparent; border-radius: 20px; }"
                            "QToolButton:hover { background: %1; }")
                            .arg(hover.name(QColor::HexArgb));
  // Setting a style sheet restyles the button and asks for another paint, so an unchanged one is
  // left alone. HexArgb keeps the 8% alpha of the hover colour in the text.
  if (back_->styleSheet() != style) back_->setStyleSheet(style);
}

}  // namespace qv
