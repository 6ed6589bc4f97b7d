/*
 * Picks fixed colours for the trade pill and the bottom bar by theme brightness; a dark theme's
 * pill is filled with a faint tint of its text colour.
 */
#include "features/home/presentation/utils/trade_pnl.h"

namespace qv {

namespace {

const QColor kBlue(0x1A73E8);
const QColor kRed(0xD93025);

// Works on a copy, so the shared constants stay opaque.
QColor withOpacity(QColor c, double opacity) {
  c.setAlphaF(float(opacity));
  return c;
}

}  // namespace

PnlPillColors pnlPillColors(double total, bool dark) {
  if (total >= 0) return {kBlue, dark ? withOpacity(kBlue, 0.18) : QColor(0xE8F0FE)};
  return {kRed, dark ? withOpacity(kRed, 0.18) : QColor(0xFCE8E6)};
}

BottomNavPalette bottomNavPalette(bool dark) {
  if (dark) return {QColor(0x12151A), withOpacity(Qt::white, 0.09), QColor(0x9AA0A6), kBlue};
  return {Qt::white, QColor(0xE0E0E0), QColor(0x3C4043), kBlue};
}

}  // namespace qv
