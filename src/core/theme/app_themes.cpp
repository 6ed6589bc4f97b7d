#include "core/theme/app_themes.h"

namespace qv {

namespace {

QColor alpha(QColor c, double opacity) {
  c.setAlphaF(static_cast<float>(opacity));
  return c;
}

// #RRGGBB for opaque colours, rgba() otherwise (style sheets read no #AARRGGBB).
QString css(const QColor& c) {
  if (c.alpha() == 255) return c.name(QColor::HexRgb);
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

AppTheme build(bool dark) {
  const QColor ink = dark ? QColor(Qt::white) : QColor(0x1E222D);
  const QColor muted = dark ? QColor(0xB0B3B8) : QColor(0x6B7280);
  const QColor faint = dark ? QColor(0x71757A) : QColor(0x9CA3AF);
  const QColor line = dark ? QColor(0x2A3038) : QColor(0xE4E4E7);
  const QColor white(Qt::white);

  AppColorScheme s;
  s.dark = dark;
  s.primary = QColor(0x2F80FF);
  s.onPrimary = white;
  s.primaryContainer = dark ? QColor(0x0D2A4A) : QColor(0xE6F2FF);
  s.onPrimaryContainer = dark ? white : QColor(0x0A3A6D);
  s.secondary = QColor(0xF04438);
  s.onSecondary = white;
  s.secondaryContainer = dark ? QColor(0x4A1A1A) : QColor(0xFFE8E8);
  s.onSecondaryContainer = dark ? white : QColor(0x5A1F22);
  s.tertiary = QColor(0x2F80FF);
  s.tertiaryContainer = dark ? QColor(0x1A2B4A) : QColor(0xE8F4FF);
  s.error = QColor(0xF04438);
  s.onError = white;
  s.surface = dark ? QColor(0x12151A) : white;
  s.onSurface = ink;
  s.surfaceVariant = dark ? QColor(0x181C22) : white;
  s.surfaceContainerHighest = dark ? QColor(0x1C2128) : QColor(0xF5F5F5);
  s.onSurfaceVariant = muted;
  s.outline = line;
  s.outlineVariant = dark ? QColor(0x3A3E4A) : QColor(0xF0F0F0);
  s.shadow = alpha(Qt::black, dark ? 0.26 : 0.12);
  s.background = dark ? QColor(0x0B0D10) : QColor(0xF7F8FA);
  s.onBackground = ink;

  AppTheme t;
  t.name = dark ? QStringLiteral("dark") : QStringLiteral("light");
  t.colors = s;
  t.textTheme = AppFonts::textTheme(ink, muted, faint);
  t.scaffoldBackground = s.background;
  t.design = dark ? AppDesignTokens::dark() : AppDesignTokens::light();
  t.navBackground = s.surface;
  t.navIndicator = dark ? QColor(0x123B63) : QColor(0xE2F1FF);
  t.switchTrackOff = line;
  t.switchThumbOff = faint;
  return t;
}

}  // namespace

AppTheme AppThemes::lightTheme() {
  return build(false);
}
AppTheme AppThemes::darkTheme() {
  return build(true);
}

QPalette AppThemes::palette(const AppTheme& t) {
  const AppColorScheme& s = t.colors;
  const AppDesignTokens tokens = t.design.value_or(s.dark ? AppDesignTokens::dark() : AppDesignTokens::light());
  const QColor input = s.surfaceContainerHighest.value_or(s.surface);
  QPalette p;
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool off = group == QPalette::Disabled;
    p.setColor(group, QPalette::Window, t.scaffoldBackground);
    p.setColor(group, QPalette::WindowText, off ? tokens.textTertiary : s.onSurface);
    p.setColor(group, QPalette::Base, input);
    p.setColor(group, QPalette::AlternateBase, tokens.background);
    p.setColor(group, QPalette::Text, off ? tokens.textTertiary : s.onSurface);
    p.setColor(group, QPalette::Button, tokens.cardBackground);
    p.setColor(group, QPalette::ButtonText, off ? tokens.textTertiary : s.onSurface);
    p.setColor(group, QPalette::BrightText, s.error);
    p.setColor(group, QPalette::Highlight, s.primary);
    p.setColor(group, QPalette::HighlightedText, s.onPrimary);
    p.setColor(group, QPalette::ToolTipBase, s.onSurface);
    p.setColor(group, QPalette::ToolTipText, s.surface);
    p.setColor(group, QPalette::PlaceholderText, tokens.textTertiary);
    p.setColor(group, QPalette::Link, s.primary);
    p.setColor(group, QPalette::LinkVisited, s.primary);
    p.setColor(group, QPalette::Light, tokens.cardBackground);
    p.setColor(group, QPalette::Midlight, tokens.border);
    p.setColor(group, QPalette::Mid, tokens.border);
    p.setColor(group, QPalette::Dark, tokens.border);
    p.setColor(group, QPalette::Shadow, s.shadow);
  }
  return p;
}

QString AppThemes::styleSheet(const AppTheme& t) {
  const AppColorScheme& s = t.colors;
  const AppDesignTokens d = t.design.value_or(s.dark ? AppDesignTokens::dark() : AppDesignTokens::light());
  const QColor input = s.surfaceContainerHighest.value_or(s.surface);
  QString q;
  auto rule = [&q](const QString& selector, const QString& body) {
    q += selector + QStringLiteral(" { ") + body + QStringLiteral(" }\n");
  };

  rule(QStringLiteral("QToolTip"),
       QStringLiteral("background: %1; color: %2; border: none; padding: 4px 8px; font-size: 12px;")
           .arg(css(s.onSurface), css(s.surface)));

  // Raised button (the default), then the other variants through the "variant" property.
  rule(QStringLiteral("QPushButton"),
       QStringLiteral("background: %1; color: %2; border: none; border-radius: 6px; min-height: 44px; "
                      "padding: 0px 18px; font-size: 16px; font-weight: 600;")
           .arg(css(s.primary), css(s.onPrimary)));
  rule(QStringLiteral("QPushButton:hover"), QStringLiteral("background: %1;").arg(css(s.primary.lighter(110))));
  rule(QStringLiteral("QPushButton:pressed"), QStringLiteral("background: %1;").arg(css(s.primary.darker(110))));
  rule(QStringLiteral("QPushButton:disabled"),
       QStringLiteral("background: %1; color: %2;").arg(css(d.border), css(d.textTertiary)));
  rule(QStringLiteral("QPushButton[variant=\"filled\"]"),
       QStringLiteral("min-height: 44px; padding: 0px 18px; font-size: 15px; font-weight: 700;"));
  const QString outlined = QStringLiteral("QPushButton[variant=\"outlined\"]");
  rule(outlined,
       QStringLiteral("background: transparent; color: %1; border: 1px solid %2; min-height: 42px; font-weight: 500;")
           .arg(css(s.onSurface), css(d.border)));
  const QString secondary = QStringLiteral("QPushButton[variant=\"secondary\"]");
  rule(secondary, QStringLiteral("background: transparent; color: %1; border: 1px solid %2; border-radius: 14px; "
                                 "min-height: 46px; max-height: 46px; font-size: 15px; font-weight: 600;")
                      .arg(css(s.onSurface), css(d.border)));
  const QString text = QStringLiteral("QPushButton[variant=\"text\"]");
  rule(text, QStringLiteral("background: transparent; color: %1; min-height: 36px; padding: 0px 16px; font-size: 14px;")
                 .arg(css(s.primary)));
  for (const QString& v : {outlined, secondary, text}) {
    rule(v + QStringLiteral(":hover"), QStringLiteral("background: %1;").arg(css(alpha(s.primary, 0.08))));
    rule(v + QStringLiteral(":pressed"), QStringLiteral("background: %1;").arg(css(alpha(s.primary, 0.16))));
    rule(v + QStringLiteral(":disabled"),
         QStringLiteral("background: transparent; color: %1;").arg(css(d.textTertiary)));
  }
  rule(QStringLiteral("QPushButton[variant=\"danger\"]"),
       QStringLiteral("background: %1; color: %2;").arg(css(s.error), css(s.onError)));

  // The edge of a field or an unchosen mark: 3:1 against the field and the page in
  // both themes, so an empty field still shows where it is.
  const QColor fieldLine = s.dark ? QColor(0x71757A) : QColor(0x7C828C);

  // Input fields.
  const QString fields = QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox");
  rule(fields,
       QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 13px 15px; "
                      "font-size: 14px; selection-background-color: %4; selection-color: %5;")
           .arg(css(input), css(s.onSurface), css(fieldLine), css(s.primary), css(s.onPrimary)));
  rule(QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus, "
                      "QDoubleSpinBox:focus"),
       QStringLiteral("border: 2px solid %1; padding: 12px 14px;").arg(css(s.primary)));
  rule(QStringLiteral("*[error=\"true\"]"), QStringLiteral("border: 1px solid %1;").arg(css(s.error)));
  rule(QStringLiteral("*[error=\"true\"]:focus"),
       QStringLiteral("border: 2px solid %1; padding: 12px 14px;").arg(css(s.error)));
  // A calendar's year editor stands in its navigation bar, one button high: the
  // field padding above would leave no room for its text. It takes the year as
  // typed (or by the wheel), without stepper buttons squeezed into the bar; the
  // month button opens its menu without a drop-down mark beside the month's name.
  rule(QStringLiteral("QCalendarWidget QSpinBox"), QStringLiteral("padding: 0px 4px; font-size: 14px;"));
  rule(QStringLiteral("QCalendarWidget QSpinBox:focus"), QStringLiteral("padding: 0px 3px;"));
  rule(QStringLiteral("QCalendarWidget QSpinBox::up-button, QCalendarWidget QSpinBox::down-button"),
       QStringLiteral("width: 0px; border: none;"));
  rule(QStringLiteral("QCalendarWidget QToolButton::menu-indicator"), QStringLiteral("image: none; width: 0px;"));
  rule(QStringLiteral("QLineEdit:disabled, QComboBox:disabled"), QStringLiteral("color: %1;").arg(css(d.textTertiary)));
  rule(QStringLiteral("QComboBox::drop-down"), QStringLiteral("border: none; width: 28px;"));
  // The arrow that tells a drop-down from a text field: our own chevron in the
  // theme's secondary text colour (the style draws none under these rules).
  rule(QStringLiteral("QComboBox::down-arrow"),
       QStringLiteral("image: url(:/assets/images/theme/drop_down_arrow_%1.png); width: 16px; height: 16px;")
           .arg(s.dark ? "dark" : "light"));
  // A drop-down's list opens below its field (above it where the screen has no
  // room below), not as the style's popup laid over the field: that popup takes
  // its margins from the field's padding, which the focus rule above changes, so
  // after a click it came out shorter than its rows and cut the last one above a
  // scroll arrow.
  rule(QStringLiteral("QComboBox"), QStringLiteral("combobox-popup: 0;"));
  rule(QStringLiteral("QComboBox QAbstractItemView"),
       QStringLiteral(
           "background: %1; color: %2; border: 1px solid %3; selection-background-color: %4; selection-color: %2; "
           "padding: 4px 6px; outline: 0px;")
           .arg(css(d.cardBackground), css(s.onSurface), css(d.border), css(alpha(s.primary, 0.12))));
  // Rows as tall as a finger's tap, the highlight inset from the list's edge.
  rule(QStringLiteral("QComboBox QAbstractItemView::item"), QStringLiteral("min-height: 36px;"));

  rule(QStringLiteral("QCheckBox, QRadioButton"),
       QStringLiteral("color: %1; spacing: 8px; font-size: 14px;").arg(css(s.onSurface)));
  // The style draws the rings of radio buttons and the boxes of check boxes a
  // shade off the window colour, which vanishes on a dark page: they get the
  // field edge. A chosen radio button is a primary ring with a dot; a ticked box
  // keeps the style's tick.
  rule(QStringLiteral("QRadioButton::indicator"),
       QStringLiteral("width: 14px; height: 14px; border: 2px solid %1; border-radius: 9px; background: transparent;")
           .arg(css(fieldLine)));
  rule(QStringLiteral("QCheckBox::indicator:unchecked"),
       QStringLiteral("width: 10px; height: 10px; border: 2px solid %1; border-radius: 3px; background: transparent;")
           .arg(css(fieldLine)));
  rule(QStringLiteral("QRadioButton::indicator:checked"),
       QStringLiteral("border: 2px solid %1; background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, "
                      "fy: 0.5, stop: 0 %1, stop: 0.55 %1, stop: 0.6 transparent, stop: 1 transparent);")
           .arg(css(s.primary)));
  rule(QStringLiteral("QRadioButton::indicator:disabled"),
       QStringLiteral("border-color: %1;").arg(css(d.textTertiary)));

  // Lists and tables sit on cards.
  rule(
      QStringLiteral("QAbstractItemView"),
      QStringLiteral("background: %1; color: %2; border: none; selection-background-color: %3; selection-color: %2; "
                     "alternate-background-color: %4; gridline-color: %5;")
          .arg(css(d.cardBackground), css(s.onSurface), css(alpha(s.primary, 0.12)), css(d.background), css(d.border)));
  rule(QStringLiteral("QHeaderView::section"),
       QStringLiteral("background: %1; color: %2; border: none; border-bottom: 1px solid %3; padding: 6px 8px; "
                      "font-size: 12px; font-weight: 600;")
           .arg(css(d.background), css(s.onSurfaceVariant.value_or(s.onSurface)), css(d.border)));

  rule(QStringLiteral("QScrollArea"), QStringLiteral("background: transparent; border: none;"));
  rule(QStringLiteral("QScrollArea > QWidget > QWidget"), QStringLiteral("background: transparent;"));
  rule(QStringLiteral("QScrollBar:vertical"), QStringLiteral("background: transparent; width: 10px; margin: 0px;"));
  rule(QStringLiteral("QScrollBar:horizontal"), QStringLiteral("background: transparent; height: 10px; margin: 0px;"));
  rule(QStringLiteral("QScrollBar::handle"),
       QStringLiteral("background: %1; border-radius: 4px; min-height: 32px; min-width: 32px; margin: 2px;")
           .arg(css(d.border)));
  rule(QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::add-page, QScrollBar::sub-page"),
       QStringLiteral("background: none; border: none; width: 0px; height: 0px;"));

  rule(QStringLiteral("QFrame[divider=\"true\"]"),
       QStringLiteral("background: %1; border: none; min-height: 1px; max-height: 1px;").arg(css(d.border)));
  rule(QStringLiteral("QFrame[divider=\"vertical\"]"),
       QStringLiteral("background: %1; border: none; min-width: 1px; max-width: 1px;").arg(css(d.border)));

  rule(QStringLiteral("QSlider::groove:horizontal"),
       QStringLiteral("height: 4px; background: %1; border-radius: 2px;").arg(css(d.border)));
  rule(QStringLiteral("QSlider::sub-page:horizontal"),
       QStringLiteral("background: %1; border-radius: 2px;").arg(css(s.primary)));
  rule(QStringLiteral("QSlider::handle:horizontal"),
       QStringLiteral("background: %1; width: 16px; margin: -6px 0px; border-radius: 8px;").arg(css(s.primary)));
  rule(QStringLiteral("QProgressBar"),
       QStringLiteral("background: %1; border: none; border-radius: 2px; max-height: 4px; color: transparent;")
           .arg(css(d.border)));
  rule(QStringLiteral("QProgressBar::chunk"),
       QStringLiteral("background: %1; border-radius: 2px;").arg(css(s.primary)));

  rule(QStringLiteral("QMenu"),
       QStringLiteral("background: %1; border: 1px solid %2; padding: 4px;").arg(css(d.cardBackground), css(d.border)));
  rule(QStringLiteral("QMenu::item"),
       QStringLiteral("padding: 8px 16px; color: %1; font-size: 14px;").arg(css(s.onSurface)));
  rule(QStringLiteral("QMenu::item:selected"), QStringLiteral("background: %1;").arg(css(alpha(s.primary, 0.12))));
  rule(QStringLiteral("QMenu::separator"),
       QStringLiteral("height: 1px; background: %1; margin: 4px 0px;").arg(css(d.border)));
  return q;
}

}  // namespace qv
