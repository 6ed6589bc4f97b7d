/*
 * Carries what the market list can be asked to do, or told by its live sources, as one closed
 * variant that MarketBloc::handle() takes by value. A new event needs its own struct and a place
 * in MarketEvent, or it cannot be passed to the holder.
 */
#pragma once
// Events of the exchange market list's state holder; all compare by value.

#include <QList>
#include <QString>
#include <variant>

#include "core/services/websocket_service.h"
#include "features/exchange/domain/entities/market_entities.h"

namespace qv::exchange {

struct MarketLoadRequested {
  bool operator==(const MarketLoadRequested&) const = default;
};
struct MarketRefreshRequested {
  bool operator==(const MarketRefreshRequested&) const = default;
};
// One of the six filter names (market_filters.h); another text shows every market.
struct MarketFilterChanged {
  QString filter;
  bool operator==(const MarketFilterChanged&) const = default;
};
struct MarketSearchRequested {
  QString query;
  bool operator==(const MarketSearchRequested&) const = default;
};
// A quote currency, or "All".
struct MarketCategoryChanged {
  QString category;
  bool operator==(const MarketCategoryChanged&) const = default;
};
struct MarketStartRealtimeRequested {
  bool operator==(const MarketStartRealtimeRequested&) const = default;
};
struct MarketStopRealtimeRequested {
  bool operator==(const MarketStopRealtimeRequested&) const = default;
};
// Holds its own QList, whose data Qt shares implicitly, so passing the event on copies no elements
// until one side is changed.
struct MarketRealtimeDataReceived {
  QList<MarketDataEntity> markets;
  bool operator==(const MarketRealtimeDataReceived&) const = default;
};
// The status starts as disconnected, so a default-built event claims no connection.
struct MarketConnectionStatusChanged {
  WebSocketConnectionStatus status = WebSocketConnectionStatus::disconnected;
  bool operator==(const MarketConnectionStatusChanged&) const = default;
};

using MarketEvent =
    std::variant<MarketLoadRequested, MarketRefreshRequested, MarketFilterChanged, MarketSearchRequested,
                 MarketCategoryChanged, MarketStartRealtimeRequested, MarketStopRealtimeRequested,
                 MarketRealtimeDataReceived, MarketConnectionStatusChanged>;

}  // namespace qv::exchange
