#pragma once
// Per-symbol price flashes for the exchange screens. Nothing creates a tracker yet,
// so the maps stay empty and updatePrice has nothing to do.

#include <QHash>
#include <QString>
#include <memory>

#include "core/time/clock.h"

namespace qv::exchange {

class PriceAnimationService {
 public:
  // The last price seen for a symbol and which way it moved.
  struct PriceTracker {
    double lastPrice = 0;
    int direction = 0;  // -1 down, 0 unchanged, 1 up
  };

  // Looks up the symbol's tracker; without one, does nothing.
  void updatePrice(const QString& symbol) {
    ++priceUpdates_;
    const auto tracker = trackers_.find(symbol);
    if (tracker == trackers_.end()) return;
  }
  // How many prices were handed in, for the holders' tests.
  int priceUpdates() const { return priceUpdates_; }
  bool isIdle() const { return trackers_.isEmpty() && colours_.isEmpty() && timers_.isEmpty(); }

 private:
  QHash<QString, PriceTracker> trackers_;
  QHash<QString, quint32> colours_;  // the flash colour, ARGB
  QHash<QString, std::shared_ptr<ClockTimer>> timers_;
  int priceUpdates_ = 0;
};

}  // namespace qv::exchange
