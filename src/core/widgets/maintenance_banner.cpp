/*
 * Lays out a warning icon and a wrapping message in a row and paints a tinted strip behind them.
 * Icon, text and background take the same warning colour from the theme, which paintEvent looks up
 * again on each paint.
 */
#include "core/widgets/maintenance_banner.h"

#include <QHBoxLayout>
#include <QPainter>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/qv_icon_view.h"
#include "core/widgets/themed_label.h"

namespace qv {

namespace {

QColor withAlpha(QColor color, double opacity) {
  color.setAlphaF(float(opacity));
  return color;
}

}  // namespace

MaintenanceBanner::MaintenanceBanner(const QString& message, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 8, 16, 8);
  row->setSpacing(8);
  row->addWidget(
      new QvIconView(QStringLiteral("warning"), 16, [](const GlobalThemeExtensions& t) { return t.warningColor(); }));
  text_ = new ThemedLabel(
      message, [](const GlobalThemeExtensions& t) { return t.bodyS().withColor(t.warningColor()).withWeight(500); });
  // Keeps markup characters in the message literal.
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  row->addWidget(text_, 1);
  // Holds the strip at its hinted height, so spare vertical space goes to its neighbours.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void MaintenanceBanner::setMessage(const QString& message) {
  text_->setText(message);
}

QString MaintenanceBanner::message() const {
  return text_->text();
}

void MaintenanceBanner::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter painter(this);
  painter.fillRect(rect(), withAlpha(t.warningColor(), 0.10));
  // A one-pixel line along the bottom edge: at height 40 it fills row 39, over the tint.
  painter.fillRect(QRect(0, height() - 1, width(), 1), withAlpha(t.warningColor(), 0.30));
}

}  // namespace qv
