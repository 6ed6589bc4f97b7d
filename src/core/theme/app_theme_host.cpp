/*
 * Keeps the app-wide theme in one process-long host and pushes it into the QApplication as font,
 * palette and style sheet. A subtree's own theme travels as a dynamic property on its root widget,
 * which the lookup finds by climbing the parents before it falls back to the host. Both routes
 * save the platform palette first and end in the same signal.
 */
#include "core/theme/app_theme_host.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include "core/theme/app_themes.h"

Q_DECLARE_METATYPE(std::shared_ptr<const qv::AppTheme>)

namespace qv {

namespace {
constexpr const char* kThemeProperty = "_qv_theme";
bool hasGui() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}
}  // namespace

AppThemeHost& AppThemeHost::instance() {
  static AppThemeHost* host = new AppThemeHost();  // lives for the process
  return *host;
}

AppThemeHost::AppThemeHost() : current_(std::make_shared<const AppTheme>(AppThemes::darkTheme())) {}

// Runs before a theme's palette is set and keeps only the first value, since
// QGuiApplication::palette() later returns the app's own colours.
void AppThemeHost::capturePlatformPalette() {
  if (!platformPalette_ && hasGui()) platformPalette_ = QGuiApplication::palette();
}

QPalette AppThemeHost::platformPalette() const {
  if (platformPalette_) return *platformPalette_;
  return hasGui() ? QGuiApplication::palette() : QPalette();
}

std::optional<bool> AppThemeHost::platformIsDark() {
  if (!hasGui()) return std::nullopt;
  const QPalette p = instance().platformPalette();
  // Qt 6.4 has no colour-scheme query: a window colour darker than its text is a dark scheme.
  return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

void AppThemeHost::apply(const AppTheme& theme) {
  // The host starts out holding the dark theme without installing it, so applied_ lets a first
  // apply() of that same theme through.
  if (applied_ && theme == *current_) return;
  capturePlatformPalette();
  current_ = std::make_shared<const AppTheme>(theme);
  applied_ = true;
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    AppFonts::ensureLoaded();
    // Fusion once; the style sheet then wraps it.
    static bool fusion = false;
    if (!fusion) {
      app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
      fusion = true;
    }
    QFont base = theme.textTheme.bodyMedium.font();
    QApplication::setFont(base);
    QApplication::setPalette(AppThemes::palette(theme));
    app->setStyleSheet(AppThemes::styleSheet(theme));
  }
  emit themeChanged();
}

void AppThemeHost::applyTo(QWidget* root, const AppTheme& theme) {
  if (!root) return;
  capturePlatformPalette();
  // Stored before the palette and style sheet are set, as their change events can already make
  // widgets call of().
  root->setProperty(kThemeProperty, QVariant::fromValue(std::make_shared<const AppTheme>(theme)));
  root->setPalette(AppThemes::palette(theme));
  root->setStyleSheet(AppThemes::styleSheet(theme));
  emit themeChanged();
}

// A null widget gets the app-wide theme. The reference must not be kept past the next theme
// change.
const AppTheme& AppThemeHost::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant v = w->property(kThemeProperty);
    if (v.isValid()) {
      // The property keeps the theme alive as long as the widget carries it.
      return *v.value<std::shared_ptr<const AppTheme>>();
    }
  }
  return instance().current();
}

}  // namespace qv
