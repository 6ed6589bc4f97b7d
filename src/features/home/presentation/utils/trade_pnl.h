#pragma once
// The floating profit and loss of the active forex account that the bottom bar's
// trade pill shows, and the pill's fixed colours.

#include <QColor>
#include <QList>
#include <optional>

#include "core/time/clock.h"
#include "features/forex/data/models/forex_account.h"
#include "features/forex/data/models/forex_position.h"

namespace qv {

class ForexSession;
class ForexWebSocketService;

// Positions of the active account; without one, all. A position without an
// account id belongs to every account.
QList<ForexPosition> positionsOfAccount(const QList<ForexPosition>& positions,
                                        const std::optional<ForexAccount>& active);

// The sum of the session's live profit over the active account's positions; none
// without a session or without such positions. FX pairs are valued without their
// last tick while the FX market is likely closed.
std::optional<double> activeFloatingPnl(const ForexSession* session, const ForexWebSocketService* socket,
                                        const Clock& clock);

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
