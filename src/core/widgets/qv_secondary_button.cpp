/*
 * Sets up a themed push button whose icon is made in a fixed colour, so a theme change has to
 * build the icon again.
 */
#include "core/widgets/qv_secondary_button.h"

#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/qv_icons.h"

namespace qv {

QvSecondaryButton::QvSecondaryButton(const QString& label, const QString& iconName, std::function<void()> action,
                                     QWidget* parent)
    : QPushButton(label, parent), iconName_(iconName) {
  setProperty("variant", QStringLiteral("secondary"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setIconSize(QSize(18, 18));
  setCursor(Qt::PointingHandCursor);
  // An empty action is left unconnected, because calling an empty std::function throws.
  if (action) connect(this, &QPushButton::clicked, this, [action] { action(); });
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, &QvSecondaryButton::refreshIcon);
  refreshIcon();
}

void QvSecondaryButton::refreshIcon() {
  // Without a name no icon is set; QvIcons would draw its fallback circle.
  if (iconName_.isEmpty()) return;
  setIcon(QvIcons::icon(iconName_, GlobalThemeExtensions(this).textPrimary(), 18));
}

}  // namespace qv
