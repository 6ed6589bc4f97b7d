/*
 * Sets up an InkSurface with a radius, a 1-wide border, padding and content, and gives it the
 * theme's border colour as default.
 */
#include "core/widgets/app_surface.h"

#include "core/theme/global_theme_extensions.h"

namespace qv {

AppSurface::AppSurface(QWidget* content, QMargins padding, qreal radius, QWidget* parent) : InkSurface(parent) {
  setRadius(radius);
  setBorderWidth(1);
  setPadding(padding);
  setContent(content);
}

void AppSurface::setSemanticLabel(const QString& label) {
  setAccessibleName(label);
}

void AppSurface::setOnTap(std::function<void()> onTap) {
  // Tested before the move below empties the function; clearing the action also clears the
  // description.
  setAccessibleDescription(onTap ? QStringLiteral("button") : QString());
  InkSurface::setOnTap(std::move(onTap));
}

QColor AppSurface::defaultBorder(const GlobalThemeExtensions& t) const {
  return t.design().border;
}

}  // namespace qv
