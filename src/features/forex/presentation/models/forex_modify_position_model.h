#pragma once
// The modify sheet's live figures: the position valued with the newest tick of
// its symbol as the trade book's row behind the sheet values it, from the price
// hub once per frame (the ticks of the pairs that convert its profit included),
// and the session's held record of it (its lots and levels) as it changes.

#include <QObject>
#include <optional>

#include "features/forex/data/models/forex_account.h"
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
  // The session's book of the account shown no longer holds the position (the
  // backend closed it, at its stop for one): nothing is left to modify.
  bool isClosed() const { return closed_; }

 signals:
  // At most once per frame.
  void changed();

 private:
  // The session's record of the position, when it still holds it.
  bool takeHeld(const QList<ForexPosition>& positions);
  // Whether the book changed its mind about holding the position.
  bool followBook();

  ForexTerminalServices services_;
  ForexPosition position_;
  std::optional<ForexAccount> account_;  // active when the sheet opened
  bool seenHeld_ = false;                // the book has held the position while the sheet was open
  bool closed_ = false;
  ForexLatestPrices latest_;
};

}  // namespace qv
