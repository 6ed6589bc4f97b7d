#pragma once
// The colours of the bottom bar's trade pill and of the bar itself. The pill's
// figure is the forex feature's (activeFloatingPnl in forex_live_values.h).

#include <QColor>
#include <QList>
#include <optional>

#include "features/forex/presentation/utils/forex_live_values.h"

namespace qv {

struct PnlPillColors {
  QColor text;
  QColor fill;
  bool operator==(const PnlPillColors&) const = default;
};

// Profit colours from zero up, loss colours below zero and for a value that is not a number.
PnlPillColors pnlPillColors(double total, bool dark);

// The bottom bar's colours; only the theme's brightness picks between them.
struct BottomNavPalette {
  QColor background;
  QColor border;
  QColor unselected;
  QColor selected;
};
BottomNavPalette bottomNavPalette(bool dark);

}  // namespace qv
