#pragma once
// The Inter text scale. The font files are bundled into the program's resources
// at build time; without them the system font stands in.

#include <QColor>
#include <QFont>
#include <functional>
#include <optional>

namespace qv {

// One text style: colour, weight (100..900), size in logical pixels and optional
// letter spacing in pixels.
struct TextStyle {
  QColor color;
  int weight = 400;
  double size = 14;
  std::optional<double> letterSpacing;

  bool operator==(const TextStyle&) const = default;

  TextStyle withColor(QColor c) const {
    auto s = *this;
    s.color = c;
    return s;
  }
  TextStyle withSize(double px) const {
    auto s = *this;
    s.size = px;
    return s;
  }
  TextStyle withWeight(int w) const {
    auto s = *this;
    s.weight = w;
    return s;
  }
  TextStyle withLetterSpacing(double px) const {
    auto s = *this;
    s.letterSpacing = px;
    return s;
  }

  // The font of this style in the app's typeface.
  QFont font() const;
};

// The fifteen styles a theme carries.
struct TextTheme {
  TextStyle displayLarge, displayMedium, displaySmall;
  TextStyle headlineLarge, headlineMedium, headlineSmall;
  TextStyle titleLarge, titleMedium, titleSmall;
  TextStyle bodyLarge, bodyMedium, bodySmall;
  TextStyle labelLarge, labelMedium, labelSmall;
  bool operator==(const TextTheme&) const = default;
};

class AppFonts {
 public:
  // Registers the bundled font files once, unless the system's fonts hold every
  // weight of Inter already; true when Inter is in use. While a Deferral exists it
  // reads nothing and says whether the build bundles Inter.
  static bool ensureLoaded();
  // The family every style uses: "Inter", or the system font without the bundle.
  // Known without reading the font database.
  static QString family();

  // While one exists, ensureLoaded() leaves the font database alone. Start-up
  // builds its first window while fontconfig's configuration is still being read
  // on a worker; filling the database meanwhile would read it a second time on
  // this thread, so the fonts are loaded once the worker is done. `ready` waits
  // for what the database needs (the worker).
  class Deferral {
   public:
    explicit Deferral(std::function<void()> ready);
    ~Deferral();
    Deferral(const Deferral&) = delete;
    Deferral& operator=(const Deferral&) = delete;
  };
  // For a tree that measures its texts while it is built (its layouts run as its
  // pages are added): waits for a deferral's `ready`, if any, then loads the fonts
  // as ensureLoaded() does outside one.
  static void loadBeforeMeasuring();

  static TextStyle inter(QColor color, int weight, double size, std::optional<double> letterSpacing = std::nullopt);
  // The plain scale, every style in black.
  static TextTheme getInterTextTheme();

  static TextStyle displayLarge(QColor c) { return inter(c, 700, 32, -0.5); }
  static TextStyle displayMedium(QColor c) { return inter(c, 600, 28, -0.3); }
  static TextStyle displaySmall(QColor c) { return inter(c, 600, 24, -0.2); }
  static TextStyle headlineLarge(QColor c) { return inter(c, 600, 20, -0.1); }
  static TextStyle headlineMedium(QColor c) { return inter(c, 600, 18); }
  static TextStyle headlineSmall(QColor c) { return inter(c, 600, 16); }
  static TextStyle titleLarge(QColor c) { return inter(c, 500, 16); }
  static TextStyle titleMedium(QColor c) { return inter(c, 500, 14); }
  static TextStyle titleSmall(QColor c) { return inter(c, 500, 12); }
  static TextStyle bodyLarge(QColor c) { return inter(c, 400, 16); }
  static TextStyle bodyMedium(QColor c) { return inter(c, 400, 14); }
  static TextStyle bodySmall(QColor c) { return inter(c, 400, 12); }
  static TextStyle labelLarge(QColor c) { return inter(c, 500, 14, 0.1); }
  static TextStyle labelMedium(QColor c) { return inter(c, 500, 12, 0.1); }
  static TextStyle labelSmall(QColor c) { return inter(c, 500, 10, 0.1); }
  static TextStyle buttonText() { return inter(Qt::white, 600, 16, 0.2); }

  // The theme's scale in its primary, secondary and tertiary text colours.
  static TextTheme textTheme(QColor primary, QColor secondary, QColor tertiary);
};

}  // namespace qv
