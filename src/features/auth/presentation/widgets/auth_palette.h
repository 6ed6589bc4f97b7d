#pragma once
// The fixed palette of the signed-out screens, whatever theme the user chose.

#include <QColor>

class QWidget;

#include "core/theme/app_themes.h"

namespace qv {

struct AuthPalette {
  static QColor accent() { return QColor(0x2F, 0x80, 0xFF); }
  static QColor navy() { return QColor(0x0B, 0x1C, 0x2C); }
  static QColor text() { return QColor(0x11, 0x11, 0x11); }
  static QColor grey() { return QColor(0x9A, 0xA0, 0xA6); }
  static QColor line() { return QColor(0xE4, 0xE4, 0xE4); }
  static QColor nearBlack() { return QColor(0x0A, 0x0B, 0x0D); }
  static QColor trackGrey() { return QColor(0xF1, 0xF2, 0xF4); }
  // The light theme's error colour: these screens are always light.
  static QColor error() {
    static const QColor c = AppThemes::lightTheme().colors.error;
    return c;
  }
  // Gives `root` the light theme on a white background, whatever the app's theme.
  static void applyFrame(QWidget* root);
  static QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
  }
};

}  // namespace qv
