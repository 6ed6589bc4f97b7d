#include "core/theme/theme_tokens_test.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "core/theme/app_breakpoints.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/themed_label.h"

using namespace qv;

void ThemeTokensTest::pagePaddingByWidth_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("horizontal");
  QTest::addColumn<int>("vertical");
  QTest::newRow("719") << 719 << 16 << 16;
  QTest::newRow("720") << 720 << 24 << 20;
  QTest::newRow("1439") << 1439 << 24 << 20;
  QTest::newRow("1440") << 1440 << 32 << 20;
}

void ThemeTokensTest::pagePaddingByWidth() {
  QFETCH(int, width);
  QFETCH(int, horizontal);
  QFETCH(int, vertical);
  const QMargins m = AppBreakpoints::pagePadding(width);
  QCOMPARE(m, QMargins(horizontal, vertical, horizontal, vertical));
  QCOMPARE(AppBreakpoints::horizontalPadding(width), QMargins(horizontal, 0, horizontal, 0));
  // The same through a widget in a window of that width.
  QWidget window;
  window.resize(width, 400);
  auto* child = new QWidget(&window);
  QCOMPARE(GlobalThemeExtensions(child).pagePadding(), m);
}

void ThemeTokensTest::smallScreenBelow600() {
  QVERIFY(AppBreakpoints::isSmallScreen(599));
  QVERIFY(!AppBreakpoints::isSmallScreen(600));
  QVERIFY(GlobalThemeExtensions(AppThemes::darkTheme(), 599).isSmallScreen());
  QVERIFY(!GlobalThemeExtensions(AppThemes::darkTheme(), 600).isSmallScreen());
}

void ThemeTokensTest::missingTokensFailWithTheirMessage() {
  AppTheme foreign = AppThemes::lightTheme();
  foreign.design.reset();
  GlobalThemeExtensions t(foreign, 800);
  QCOMPARE(t.textPrimary(), QColor(0x1E222D));  // roles still answer
  try {
    (void)t.design();
    QFAIL("design() answered without tokens");
  } catch (const std::logic_error& e) {
    QCOMPARE(QString::fromUtf8(e.what()), "AppDesignTokens are missing from the active theme.");
  }
  QVERIFY_THROWS_EXCEPTION(std::logic_error, t.priceUpColor());
}

void ThemeTokensTest::lerpWithoutOtherKeepsColours() {
  const AppDesignTokens light = AppDesignTokens::light();
  QCOMPARE(light.lerp(std::nullopt, 0.5), light);
  QCOMPARE(light.lerp(AppDesignTokens::dark(), 0.0), light);
  QCOMPARE(light.lerp(AppDesignTokens::dark(), 1.0), AppDesignTokens::dark());
}

void ThemeTokensTest::lerpMovesEveryColour() {
  const AppDesignTokens mid = AppDesignTokens::light().lerp(AppDesignTokens::dark(), 0.5);
  // #FFFFFF halfway to #181C22.
  QCOMPARE(mid.cardBackground, QColor(0x8C, 0x8E, 0x91));
  QCOMPARE(mid.priceUp, QColor(0x12B76A));  // equal in both themes
}

void ThemeTokensTest::themesCarryTheirRoles() {
  const AppTheme light = AppThemes::lightTheme();
  const AppTheme dark = AppThemes::darkTheme();
  QVERIFY(!light.isDark());
  QVERIFY(dark.isDark());
  QCOMPARE(light.colors.primary, QColor(0x2F80FF));
  QCOMPARE(light.scaffoldBackground, QColor(0xF7F8FA));
  QCOMPARE(dark.scaffoldBackground, QColor(0x0B0D10));
  QCOMPARE(dark.colors.surface, QColor(0x12151A));
  QCOMPARE(light.colors.shadow.alpha(), 31);
  QCOMPARE(dark.design->cardBackground, QColor(0x181C22));
  QCOMPARE(light.textTheme.titleSmall, AppFonts::titleSmall(QColor(0x6B7280)));
  QCOMPARE(dark.textTheme.bodySmall.color, QColor(0x71757A));
  QCOMPARE(light, AppThemes::lightTheme());  // each call builds an equal theme
  QVERIFY(AppThemes::styleSheet(dark).contains(QStringLiteral("#2f80ff")));
  QCOMPARE(AppThemes::palette(dark).color(QPalette::Window), QColor(0x0B0D10));
}

void ThemeTokensTest::textStylesUseInter() {
  const bool bundled = AppFonts::ensureLoaded();
  if (bundled) QCOMPARE(AppFonts::family(), QStringLiteral("Inter"));
  const QFont f = AppFonts::displayLarge(Qt::black).font();
  QCOMPARE(f.pixelSize(), 32);
  QCOMPARE(f.weight(), QFont::Bold);
  QCOMPARE(f.letterSpacing(), -0.5);
  QCOMPARE(AppFonts::buttonText().color, QColor(Qt::white));
  QCOMPARE(AppFonts::inter(Qt::red, 500, 13).letterSpacing, std::nullopt);
}

void ThemeTokensTest::extensionsReadTheWidgetsTheme() {
  AppThemeHost::instance().apply(AppThemes::darkTheme());
  QWidget root;
  auto* inside = new QWidget(&root);
  GlobalThemeExtensions dark(inside);
  QVERIFY(dark.isDarkMode());
  QCOMPARE(dark.textSecondary(), QColor(0xB0B3B8));
  QCOMPARE(dark.inputBackground(), QColor(0x1C2128));
  QCOMPARE(dark.h4(), AppFonts::headlineLarge(Qt::white));
  // A subtree with its own theme (the signed-out screens are always light).
  AppThemeHost::instance().applyTo(&root, AppThemes::lightTheme());
  GlobalThemeExtensions light(inside);
  QVERIFY(!light.isDarkMode());
  QCOMPARE(light.bodyS(), AppFonts::bodySmall(QColor(0x9CA3AF)));
  QCOMPARE(light.labelM(), AppFonts::labelMedium(QColor(0x6B7280)));
  QWidget outside;
  QVERIFY(GlobalThemeExtensions(&outside).isDarkMode());
  // A scheme without an on-surface variant falls back to on-surface.
  AppTheme plain = AppThemes::lightTheme();
  plain.colors.onSurfaceVariant.reset();
  plain.colors.surfaceContainerHighest.reset();
  GlobalThemeExtensions p(plain, 500);
  QCOMPARE(p.textSecondary(), plain.colors.onSurface);
  QCOMPARE(p.inputBackground(), plain.colors.surface);
}

void ThemeTokensTest::platformBrightnessIsReadBeforeTheFirstTheme() {
  // The app's own dark palette is applied by now, yet the platform's stays readable.
  const QPalette platform = AppThemeHost::instance().platformPalette();
  QVERIFY(platform.color(QPalette::Window) != QColor(0x0B0D10));
  QVERIFY(AppThemeHost::platformIsDark().has_value());
}

void ThemeTokensTest::applyingAThemeRestylesTheApp() {
  auto& host = AppThemeHost::instance();
  QWidget window;
  auto* label = new ThemedLabel(QStringLiteral("Balance"), &GlobalThemeExtensions::h5, &window);
  host.apply(AppThemes::lightTheme());
  QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0xF7F8FA));
  QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0x1E222D));
  host.apply(AppThemes::darkTheme());
  QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
  QCOMPARE(label->font().pixelSize(), 18);
  QVERIFY(qApp->styleSheet().contains(QStringLiteral("#0b0d10")) ||
          qApp->styleSheet().contains(QStringLiteral("#12151a")));
}
