/*
 * Puts a signed-out page's root widget in the light theme with a plain white background.
 */
#include "features/auth/presentation/widgets/auth_palette.h"

#include <QWidget>

#include "core/theme/app_theme_host.h"

namespace qv {

void AuthPalette::applyFrame(QWidget* root) {
  AppThemeHost::instance().applyTo(root, AppThemes::lightTheme());
  // Copied after the theme is applied, so that only the window colour is changed on top of it.
  QPalette white = root->palette();
  white.setColor(QPalette::Window, Qt::white);
  root->setPalette(white);
  // A plain child widget does not fill its background by itself; without this the white would not
  // show.
  root->setAutoFillBackground(true);
}

}  // namespace qv
