#pragma once
// The spot trading page's order book panel: the latest book of the current pair
// from the market socket, with the pair's last price coloured by its last move
// (teal up, red down, white otherwise) and the time of the last update.

#include <QDateTime>
#include <QMetaObject>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/state/state_holder.h"
#include "features/exchange/data/services/market_socket_records.h"

namespace qv::exchange {

class GetRealtimeOrderbookUseCase;
class RealtimeOrderBookFeed;
class TradingWebSocketService;

inline constexpr quint32 kPriceRisingColor = 0xFF00D4AA;
inline constexpr quint32 kPriceFallingColor = 0xFFFF4757;
inline constexpr quint32 kPriceNeutralColor = 0xFFFFFFFF;

// Teal when `current` is above `previous`, red when below, white when equal or
// when either is unknown.
quint32 priceMoveColor(std::optional<double> current, std::optional<double> previous);

struct OrderBookInitial {
  bool operator==(const OrderBookInitial&) const = default;
};
struct OrderBookLoaded {
  QString symbol;
  OrderBookData orderBookData;
  std::optional<double> currentPrice;
  quint32 currentPriceColor = kPriceNeutralColor;
  QDateTime lastUpdated;  // local time
  bool operator==(const OrderBookLoaded&) const = default;
};
using OrderBookState = std::variant<OrderBookInitial, OrderBookLoaded>;

struct OrderBookInitialized {
  QString symbol;
  bool operator==(const OrderBookInitialized&) const = default;
};
struct OrderBookDataRequested {
  bool realtime = false;
  bool operator==(const OrderBookDataRequested&) const = default;
};
struct OrderBookRealtimeDataReceived {
  OrderBookData orderBookData;
  bool operator==(const OrderBookRealtimeDataReceived&) const = default;
};
struct OrderBookPriceUpdated {
  double price = 0;  // 0 keeps the shown price
  quint32 color = kPriceNeutralColor;
  bool operator==(const OrderBookPriceUpdated&) const = default;
};
struct OrderBookSymbolChanged {
  QString symbol;
  bool operator==(const OrderBookSymbolChanged&) const = default;
};
struct OrderBookEntrySelected {
  OrderBookEntry entry;
  bool operator==(const OrderBookEntrySelected&) const = default;
};
struct OrderBookRefreshRequested {
  bool operator==(const OrderBookRefreshRequested&) const = default;
};
struct OrderBookReset {
  bool operator==(const OrderBookReset&) const = default;
};
struct OrderBookCleanupRequested {
  bool operator==(const OrderBookCleanupRequested&) const = default;
};
using OrderBookEvent = std::variant<OrderBookInitialized, OrderBookDataRequested, OrderBookRealtimeDataReceived,
                                    OrderBookPriceUpdated, OrderBookSymbolChanged, OrderBookEntrySelected,
                                    OrderBookRefreshRequested, OrderBookReset, OrderBookCleanupRequested>;

class OrderBookBloc : public Bloc<OrderBookEvent, OrderBookState> {
 public:
  OrderBookBloc(std::shared_ptr<GetRealtimeOrderbookUseCase> orderbook,
                std::shared_ptr<TradingWebSocketService> socket);
  ~OrderBookBloc() override;

  const QString& currentSymbol() const { return currentSymbol_; }
  bool followsFeed() const { return feed_ != nullptr; }

 protected:
  QCoro::Task<void> handle(OrderBookEvent event) override;
  void onClosed() override;

 private:
  // Listens to the socket's books and the pair's prices, then moves the socket to the pair.
  QCoro::Task<void> follow(QString symbol);
  void cancelLive();
  void receivePrice(double price);

  std::shared_ptr<GetRealtimeOrderbookUseCase> orderbook_;
  std::shared_ptr<TradingWebSocketService> socket_;
  QString currentSymbol_;
  std::unique_ptr<RealtimeOrderBookFeed> feed_;
  QMetaObject::Connection liveSubscription_;
  QMetaObject::Connection priceSubscription_;
  std::optional<double> currentPrice_;
  std::optional<double> previousPrice_;
};

}  // namespace qv::exchange
