/*
 * Describes what the market list shows at one moment: nothing asked yet, a load under way, the
 * loaded lists or a failure. The variant holds one alternative at a time, and MarketInitial, being
 * first, is what a default-built MarketState contains.
 */
#pragma once
// States of the exchange market list's state holder; all compare by value.

#include <QList>
#include <QStringList>
#include <optional>
#include <variant>

#include "core/errors/failures.h"
#include "core/services/websocket_service.h"
#include "features/exchange/domain/entities/market_entities.h"

namespace qv::exchange {

struct MarketInitial {
  bool operator==(const MarketInitial&) const = default;
};
struct MarketLoading {
  bool operator==(const MarketLoading&) const = default;
};
struct MarketLoaded {
  QList<MarketDataEntity> markets;
  QList<MarketDataEntity> filteredMarkets;
  QStringList availableCategories;
  bool isRefreshing = false;
  bool isRealtime = false;
  // Empty means that no status is recorded, which compares unequal to a recorded disconnected.
  std::optional<WebSocketConnectionStatus> connectionStatus;
  bool operator==(const MarketLoaded&) const = default;
};
struct MarketError {
  Failure failure = ServerFailure(QString());
  bool operator==(const MarketError&) const = default;
};

using MarketState = std::variant<MarketInitial, MarketLoading, MarketLoaded, MarketError>;

}  // namespace qv::exchange
