#pragma once
// The modify sheet's live figures: the position valued with the newest tick of
// its symbol as the trade book's row behind the sheet values it, from the price
// hub once per frame (the ticks of the pairs that convert its profit included),
// and the session's held record of it (its lots and levels) as it changes.

#include <QObject>

#include "features/forex/data/models/forex_position.h"
#include "features/forex/presentation/models/forex_terminal_services.h"
#include "features/forex/presentation/utils/forex_live_values.h"

namespace qv {

class ForexModifyPositionModel : public QObject {
  Q_OBJECT
 public:
  ForexModifyPositionModel(ForexTerminalServices services, ForexPosition position, QObject* parent = nullptr);

  // The position with its live price (the bid for a buy, the ask for a sell, the
  // server's while the market is shut) and its live profit.
  ForexPosition livePosition() const;

 signals:
  // At most once per frame.
  void changed();

 private:
  // The session's record of the position, when it still holds it.
  bool takeHeld(const QList<ForexPosition>& positions);

  ForexTerminalServices services_;
  ForexPosition position_;
  ForexLatestPrices latest_;
};

}  // namespace qv
