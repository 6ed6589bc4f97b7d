/*
 * Supplies the measurements and title style of the support bars, and builds icon buttons that
 * match their 40 px button size.
 */
#include "features/support/presentation/widgets/support_app_bar.h"

#include <QToolButton>

#include "core/theme/app_fonts.h"
#include "features/support/presentation/widgets/support_icons.h"

namespace qv {

BackAppBarLook supportBarLook() {
  return {.margins = QMargins(4, 8, 8, 8),
          .spacing = 8,
          .buttonSize = 40,
          .titleStyle = [](const GlobalThemeExtensions& t) {
            return AppFonts::headlineLarge(t.textPrimary()).withWeight(700);
          }};
}

QToolButton* supportBarButton(const QString& glyph, const QString& name) {
  // Made without a parent: the caller has to place it in a layout or give it an owner.
  auto* button = new QToolButton;
  button->setAccessibleName(name);
  button->setToolTip(name);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedSize(40, 40);
  // The icon is a child widget that lets mouse events through, so clicks on it still reach the
  // button.
  auto* icon = new SupportIconView(
      glyph, 22, [](const GlobalThemeExtensions& t) { return t.textPrimary(); }, button);
  // Centres the icon: (40 - 22) / 2 = 9.
  icon->move(9, 9);
  return button;
}

}  // namespace qv
