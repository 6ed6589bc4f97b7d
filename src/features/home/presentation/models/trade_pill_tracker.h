#pragma once
// Keeps the bottom bar's trade pill current: a new position list, a change of the
// active account, or a tick of a symbol with an open position asks for a rebuild;
// the forex price hub merges them into at most one rebuild per frame, and the
// total is worked out only then. Ticks of other symbols never reach the tracker.

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "core/time/clock.h"

namespace qv {

class FloatingProfitSums;
class ForexSession;
class ForexWebSocketService;
class ForexPriceSubscription;

class TradePillTracker : public QObject {
  Q_OBJECT
 public:
  // Works without a session and socket (no pill, nothing followed). `isShown`
  // tells whether the owner is still on screen; none means always.
  TradePillTracker(std::shared_ptr<ForexSession> session, std::shared_ptr<ForexWebSocketService> socket, Clock& clock,
                   std::function<bool()> isShown = {}, QObject* parent = nullptr);
  ~TradePillTracker() override;

  // The total as of the last rebuild; none means the trade item shows its label.
  const std::optional<double>& total() const { return total_; }
  // Rebuilds so far, the first one included.
  int rebuilds() const { return rebuilds_; }
  bool isRebuildPending() const;

  // Works the total out at once (the first build).
  void rebuildNow();

 signals:
  void rebuilt();

 private:
  void requestRebuild();
  // Takes the session's positions of the active account, read in place.
  void followPositions();

  std::shared_ptr<ForexSession> session_;
  std::shared_ptr<ForexWebSocketService> socket_;
  Clock& clock_;
  std::function<bool()> isShown_;
  ForexPriceSubscription* prices_ = nullptr;  // the open positions' symbols
  // The total kept as sums per symbol and side: a frame costs a few steps per symbol.
  std::unique_ptr<FloatingProfitSums> sums_;
  std::optional<double> total_;
  int rebuilds_ = 0;
};

}  // namespace qv
