#pragma once
// Where the active theme lives. The window's theme is applied app-wide (Fusion
// style, palette, generated style sheet); a subtree may carry another theme (the
// signed-out screens are always light). Widgets find their theme with of().

#include <QObject>
#include <QPalette>
#include <memory>
#include <optional>

#include "core/theme/app_theme.h"

class QWidget;

namespace qv {

class AppThemeHost : public QObject {
  Q_OBJECT
 public:
  static AppThemeHost& instance();

  // Makes `theme` the app-wide theme at once; an equal theme changes nothing.
  void apply(const AppTheme& theme);
  // Gives `root` and its children their own theme, whatever the app-wide one.
  void applyTo(QWidget* root, const AppTheme& theme);
  // The app-wide theme (dark until a theme is applied).
  const AppTheme& current() const { return *current_; }

  // The theme of `widget`: that of its nearest themed ancestor, else the app-wide one.
  static const AppTheme& of(const QWidget* widget);

  // The platform's palette as it was before the app applied its first theme.
  QPalette platformPalette() const;
  // Whether the platform reports a dark brightness; none when there is no GUI.
  static std::optional<bool> platformIsDark();

 signals:
  // The app-wide theme or a subtree's theme changed.
  void themeChanged();

 private:
  AppThemeHost();
  void capturePlatformPalette();

  std::shared_ptr<const AppTheme> current_;
  std::optional<QPalette> platformPalette_;
  bool applied_ = false;
};

}  // namespace qv
