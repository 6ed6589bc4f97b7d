/*
 * Checks the theme layer from plain values up to live widgets: breakpoints, colour tokens and
 * their blending, the two themes, fonts, digit drawing, and what GlobalThemeExtensions reads for a
 * widget. Expected colours and sizes are mostly literals, so a changed token has to be changed
 * here as well. The last three cases share the process-wide AppThemeHost and do not restore it, so
 * each starts from the theme the one before left applied.
 */
#include "core/theme/theme_tokens_test.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "core/theme/app_breakpoints.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/theme/global_theme_extensions.h"
#include "core/theme/tabular_figures.h"
#include "core/widgets/themed_label.h"

using namespace qv;

void ThemeTokensTest::pagePaddingByWidth_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("horizontal");
  QTest::addColumn<int>("vertical");
  // The rows sit on both sides of each limit. The horizontal padding steps 16, 24, 32, while the
  // vertical one steps once, from 16 to 20 at 720.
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
  // The child is never resized, so the padding matches only if the width is taken from its window.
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
  // Empties the tokens of a copy; the colour roles stay, which is why textPrimary() can still
  // answer below.
  foreign.design.reset();
  GlobalThemeExtensions t(foreign, 800);
  QCOMPARE(t.textPrimary(), QColor(0x1E222D));  // roles still answer
  try {
    (void)t.design();
    // Without this line a design() that returned normally would pass, as the message is compared
    // only in the catch.
    QFAIL("design() answered without tokens");
  } catch (const std::logic_error& e) {
    QCOMPARE(QString::fromUtf8(e.what()), "AppDesignTokens are missing from the active theme.");
  }
  QVERIFY_THROWS_EXCEPTION(std::logic_error, t.priceUpColor());
}

void ThemeTokensTest::lerpWithoutOtherKeepsColours() {
  const AppDesignTokens light = AppDesignTokens::light();
  // With nothing to blend towards, the factor has no effect: 0.5 still gives the light set.
  QCOMPARE(light.lerp(std::nullopt, 0.5), light);
  QCOMPARE(light.lerp(AppDesignTokens::dark(), 0.0), light);
  QCOMPARE(light.lerp(AppDesignTokens::dark(), 1.0), AppDesignTokens::dark());
}

void ThemeTokensTest::lerpMovesEveryColour() {
  // Halves round up in each channel: red is (255 + 24) / 2 = 139.5, so 140 or 0x8C; green 141.5
  // gives 0x8E and blue 144.5 gives 0x91.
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
  // 31 of 255 is about 12 % opacity.
  QCOMPARE(light.colors.shadow.alpha(), 31);
  QCOMPARE(dark.design->cardBackground, QColor(0x181C22));
  QCOMPARE(light.textTheme.titleSmall, AppFonts::titleSmall(QColor(0x6B7280)));
  QCOMPARE(dark.textTheme.bodySmall.color, QColor(0x71757A));
  QCOMPARE(light, AppThemes::lightTheme());  // each call builds an equal theme
  // contains() is case-sensitive here, so the sheet has to write its colours in lower case.
  QVERIFY(AppThemes::styleSheet(dark).contains(QStringLiteral("#2f80ff")));
  QCOMPARE(AppThemes::palette(dark).color(QPalette::Window), QColor(0x0B0D10));
}

void ThemeTokensTest::textStylesUseInter() {
  const bool bundled = AppFonts::ensureLoaded();
  // The family name is checked only when the bundled font loaded; the sizes, weights and spacings
  // below must hold either way.
  if (bundled) QCOMPARE(AppFonts::family(), QStringLiteral("Inter"));
  const QFont f = AppFonts::displayLarge(Qt::black).font();
  // pixelSize() gives -1 for a font sized in points, so this also proves that the size is set in
  // pixels.
  QCOMPARE(f.pixelSize(), 32);
  QCOMPARE(f.weight(), QFont::Bold);
  QCOMPARE(f.letterSpacing(), -0.5);
  QCOMPARE(AppFonts::buttonText().color, QColor(Qt::white));
  // A style without spacing of its own leaves it unset, which is distinct from a spacing of 0.
  QCOMPARE(AppFonts::inter(Qt::red, 500, 13).letterSpacing, std::nullopt);
}

// Start-up builds its window while fontconfig is still read on a worker: the
// family is known meanwhile, and a tree that measures its texts waits for the
// worker once before the fonts load.
void ThemeTokensTest::fontLoadingWaitsForItsDeferral() {
  const QString family = AppFonts::family();
  int waits = 0;
  {
    // The callback counts how often loading had to wait; the deferral lasts until the end of this
    // block.
    const AppFonts::Deferral deferral([&waits] { ++waits; });
    QCOMPARE(AppFonts::family(), family);
    AppFonts::ensureLoaded();
    QCOMPARE(waits, 0);  // styles and themes do not wait
    AppFonts::loadBeforeMeasuring();
    AppFonts::loadBeforeMeasuring();
    QCOMPARE(waits, 1);
  }
  {
    // Start-up waits for the worker itself after the window is built.
    const AppFonts::Deferral deferral([&waits] { ++waits; });
  }
  // Both deferrals have ended, so no callback is left to run. One that outlived its block would
  // raise the count to 2.
  AppFonts::loadBeforeMeasuring();
  QCOMPARE(waits, 1);
  QCOMPARE(AppFonts::family(), family);
}

void ThemeTokensTest::tabularFiguresDrawAsPlainTextWould_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("weight");
  QTest::addColumn<double>("size");
  // The texts mix stretches of digits with other characters: "L: 0.90417" splits into "L: ", "0",
  // "." and "90417".
  QTest::newRow("symbol") << "EURUSD" << 600 << 15.0;
  QTest::newRow("price") << "1.08512" << 400 << 13.5;
  QTest::newRow("label and price") << "L: 0.90417" << 400 << 11.5;
  QTest::newRow("time") << "23:59:07" << 400 << 11.5;
  QTest::newRow("signed with unit") << "-1,250.75 USD" << 700 << 13.0;
  QTest::newRow("accents and ellipsis") << "Änderung für Zürich…" << 400 << 13.5;
  QTest::newRow("another script") << "Цена 42" << 400 << 13.5;
}

// The kept glyphs land on the pixels that drawing each stretch with drawText gives
// (every digit centred on the widest digit's advance), including after the kept
// texts were dropped for room.
void ThemeTokensTest::tabularFiguresDrawAsPlainTextWould() {
  QFETCH(QString, text);
  QFETCH(int, weight);
  QFETCH(double, size);
  const QFont font = AppFonts::inter(Qt::black, weight, size).font();
  const QFontMetricsF metrics(font);
  qreal digitAdvance = 0;
  // The widest digit sets the cell width for all ten, so numbers of equal length line up.
  for (char d = '0'; d <= '9'; ++d) digitAdvance = qMax(digitAdvance, metrics.horizontalAdvance(QChar(d)));

  const auto canvas = [] {
    QImage image(320, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
  };
  QImage expected = canvas();
  {
    QPainter p(&expected);
    p.setFont(font);
    p.setPen(QColor(0x20, 0x40, 0xA0));
    qreal x = 6.25;
    // No increment here: i jumps to end at the bottom, and end starts at i + 1, so each pass takes
    // at least one character.
    for (qsizetype i = 0; i < text.size();) {
      // isDigit() also accepts the digits of other scripts; the limit of 128 narrows it to 0 to 9.
      const bool digits = text.at(i).isDigit() && text.at(i).unicode() < 128;
      qsizetype end = i + 1;
      while (end < text.size() && (text.at(end).isDigit() && text.at(end).unicode() < 128) == digits) ++end;
      const QString part = text.mid(i, end - i);
      if (digits) {
        for (QChar d : part) {
          // With a cell of 8 and a digit 5 wide, the digit is shifted by 1.5, and x still moves on
          // by 8.
          p.drawText(QPointF(x + (digitAdvance - metrics.horizontalAdvance(d)) / 2, 28), QString(d));
          x += digitAdvance;
        }
      } else {
        // Drawn in one call, so kerning and shaping inside the stretch are kept.
        p.drawText(QPointF(x, 28), part);
        x += metrics.horizontalAdvance(part);
      }
      i = end;
    }
  }

  // Guards the comparisons below: two blank images would also be equal.
  QVERIFY(expected != canvas());

  const TabularFigures figures(font);
  const auto drawn = [&](const TabularFigures& with) {
    QImage image = canvas();
    QPainter p(&image);
    // No font is set on this painter, so it must come from the TabularFigures.
    p.setPen(QColor(0x20, 0x40, 0xA0));
    const qreal advance = with.draw(p, QPointF(6.25, 28), text);
    // An advance that disagrees with width() returns a null image, which cannot equal the expected
    // one, so the comparison fails.
    if (!qFuzzyCompare(advance, with.width(text))) return QImage();
    return image;
  };
  QCOMPARE(drawn(figures), expected);
  QCOMPARE(drawn(figures), expected);  // from the kept glyphs
  const TabularFigures copy = figures;
  // Each i gives its own pair of letters (0 is "aa", 26 is "ab", 599 is "bx"), so 600 different
  // texts are measured before the row's text is drawn again.
  for (int i = 0; i < 600; ++i) copy.width(QString(QChar(u'a' + i % 26)) + QChar(u'a' + i / 26));
  QCOMPARE(drawn(copy), expected);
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
  // Read afresh through the child, though the light theme was applied to its parent: the subtree
  // inherits it.
  GlobalThemeExtensions light(inside);
  QVERIFY(!light.isDarkMode());
  QCOMPARE(light.bodyS(), AppFonts::bodySmall(QColor(0x9CA3AF)));
  QCOMPARE(light.labelM(), AppFonts::labelMedium(QColor(0x6B7280)));
  QWidget outside;
  // A window outside that subtree still gets the app's dark theme.
  QVERIFY(GlobalThemeExtensions(&outside).isDarkMode());
  // A scheme without an on-surface variant falls back to on-surface.
  AppTheme plain = AppThemes::lightTheme();
  plain.colors.onSurfaceVariant.reset();
  plain.colors.surfaceContainerHighest.reset();
  GlobalThemeExtensions p(plain, 500);
  QCOMPARE(p.textSecondary(), plain.colors.onSurface);
  // The input background falls back in the same way, to the plain surface colour.
  QCOMPARE(p.inputBackground(), plain.colors.surface);
}

void ThemeTokensTest::platformBrightnessIsReadBeforeTheFirstTheme() {
  // The app's own dark palette is applied by now, yet the platform's stays readable.
  const QPalette platform = AppThemeHost::instance().platformPalette();
  // This is the dark theme's window colour, applied by extensionsReadTheWidgetsTheme, so this
  // check relies on running after it.
  QVERIFY(platform.color(QPalette::Window) != QColor(0x0B0D10));
  // Only the presence of an answer is checked, since light or dark depends on the machine.
  QVERIFY(AppThemeHost::platformIsDark().has_value());
}

void ThemeTokensTest::applyingAThemeRestylesTheApp() {
  auto& host = AppThemeHost::instance();
  QWidget window;
  // The label takes the getter h5 and not a finished style, and it exists before either theme is
  // applied, so its colours below must come from restyling.
  auto* label = new ThemedLabel(QStringLiteral("Balance"), &GlobalThemeExtensions::h5, &window);
  host.apply(AppThemes::lightTheme());
  QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0xF7F8FA));
  QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0x1E222D));
  host.apply(AppThemes::darkTheme());
  QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
  QCOMPARE(label->font().pixelSize(), 18);
  // Either the dark window background or the dark surface colour is enough to show that the sheet
  // was replaced.
  QVERIFY(qApp->styleSheet().contains(QStringLiteral("#0b0d10")) ||
          qApp->styleSheet().contains(QStringLiteral("#12151a")));
}
