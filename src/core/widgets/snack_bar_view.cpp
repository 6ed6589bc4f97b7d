/*
 * Builds one message panel from its spec and paints its background. The constructor lays out a
 * single row, with an optional icon, the wrapping text, then up to two text buttons, and nothing
 * rebuilds it later. A click only comes out as a signal: the spec's actions are not run here, so
 * whoever connects to the signals runs them and closes the panel.
 */
#include "core/widgets/snack_bar_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "core/widgets/qv_icon_view.h"
#include "core/widgets/themed_label.h"

namespace qv {

namespace {
// Snack bars use the inverse of the surface unless told otherwise.
QColor inverseText(const GlobalThemeExtensions& t) {
  // Pairs with the onSurface fill in background(): change one default and the other must follow,
  // or the text loses its contrast.
  return t.colors().surface;
}
}  // namespace

SnackBarView::SnackBarView(const SnackBarSpec& spec, QWidget* window) : QWidget(window), spec_(spec) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 10, 8, 10);
  row->setSpacing(12);
  if (!spec.icon.isEmpty()) {
    const auto iconColor = spec.iconColor;
    const auto textColor = spec.textColor;
    row->addWidget(new QvIconView(spec.icon, 20, [iconColor, textColor](const GlobalThemeExtensions& t) {
      // An icon without its own colour takes the message's, so a spec that sets only textColor to
      // white gets a white icon.
      return iconColor.value_or(textColor.value_or(inverseText(t)));
    }));
  }
  const auto textColor = spec.textColor;
  // The label keeps this function and calls it again on theme changes, so it holds the colour by
  // value and not the caller's spec.
  text_ = new ThemedLabel(spec.message, [textColor](const GlobalThemeExtensions& t) {
    return AppFonts::bodyMedium(textColor.value_or(inverseText(t)));
  });
  text_->setWordWrap(true);
  text_->setMinimumHeight(28);
  row->addWidget(text_, 1);
  const auto addAction = [this, row, textColor](const QString& label, void (SnackBarView::*pressed)()) {
    auto* button = new QPushButton(label);
    button->setProperty("variant", QStringLiteral("text"));
    // On a snack bar of its own colour (a failure on red) the theme's link colour
    // may not stand out: the action takes the message's colour.
    if (textColor) button->setStyleSheet(QStringLiteral("color: %1;").arg(textColor->name(QColor::HexArgb)));
    connect(button, &QPushButton::clicked, this, pressed);
    row->addWidget(button);
    return button;
  };
  if (!spec.actionLabel.isEmpty()) action_ = addAction(spec.actionLabel, &SnackBarView::actionPressed);
  if (!spec.secondActionLabel.isEmpty()) {
    secondAction_ = addAction(spec.secondActionLabel, &SnackBarView::secondActionPressed);
  }
  // Without a button, 8 more pixels on top of the right margin of 8 match the 16 on the left.
  if (!action_ && !secondAction_) row->addSpacing(8);
  setAccessibleName(spec.message);
}

QString SnackBarView::message() const {
  return spec_.message;
}

QColor SnackBarView::background() const {
  return spec_.background.value_or(GlobalThemeExtensions(this).colors().onSurface);
}

void SnackBarView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 6, 6);
  p.fillPath(path, background());
}

}  // namespace qv
