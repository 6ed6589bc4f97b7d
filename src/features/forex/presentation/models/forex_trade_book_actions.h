#pragma once
// What the trade book's actions show apart from their widgets: the texts of the
// position actions sheet, the choices of the bulk-close sheet, the snack texts,
// and the reason part of a refusal.

#include <QList>
#include <QString>
#include <optional>

#include "features/forex/data/models/forex_position.h"

namespace qv {

enum class ForexPositionAction { close, modify, newOrder, chart };

// The position actions sheet of one live position.
struct ForexPositionActionsLook {
  QString symbol;        // "EURUSD"
  QString title;         // "EURUSD, buy 0.10"
  QString pnl;           // the live profit as money, 0 when unknown
  quint32 pnlColor = 0;  // ARGB: blue from 0 up, red below (and for a value that is not a number)
  QString detail;        // "#7f3a91  ·  1.08450 → 1.08612"
  QString closeLabel;    // "Close with Profit 16.20" or "Close with Loss -0.01"

  static ForexPositionActionsLook of(const ForexPosition& live, std::optional<int> digits);
};

enum class ForexBulkCloseKind { all, profitable, losing };

// One entry of the bulk-close sheet and the positions it closes.
struct ForexBulkCloseChoice {
  ForexBulkCloseKind kind = ForexBulkCloseKind::all;
  QString label;  // "Close All Positions (3)"
  QList<ForexPosition> positions;
};

// "Close All Positions" always; the profitable (profit above 0) and the losing
// (below 0) entries only when they have positions. A profit of exactly 0, or one
// that is not a number, is in neither.
QList<ForexBulkCloseChoice> forexBulkCloseChoices(const QList<ForexPosition>& live);

// "Closed EURUSD buy 0.10"
QString forexClosedNotice(const ForexPosition& position);

// The reason of a refusal as the trade book shows it: the text after the first
// ":", trimmed, or the whole text when it has none. The order ticket and the
// chart page cut their errors otherwise, on purpose.
QString tradeBookCleanError(const QString& error);

}  // namespace qv
