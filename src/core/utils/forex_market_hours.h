#pragma once
// Which symbols trade around the clock and whether the FX market is likely open,
// so a live tick only drives shown prices and profit while it can be trusted.

#include <QString>

#include "core/time/clock.h"

namespace qv {

class ForexMarketHours {
 public:
  // Crypto pairs (a known base quoted in USD or USDT), or anything mentioning BTC or ETH.
  static bool isCryptoSymbol(const QString& symbol);
  // Exactly six letters once separators are dropped; metals such as XAUUSD count.
  static bool isFxPairSymbol(const QString& symbol);
  // The FX week runs from Sunday 22:00 UTC to Friday 22:00 UTC; holidays are ignored.
  static bool isForexLikelyOpenUtc(const Clock& clock = Clock::system());
  // Whether a live tick may drive the shown price and profit of `symbol` now.
  static bool useLiveRetailTick(const QString& symbol, const Clock& clock = Clock::system());
};

}  // namespace qv
