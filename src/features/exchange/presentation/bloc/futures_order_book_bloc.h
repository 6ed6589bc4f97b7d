/*
 * Declares the holder that shows the latest order book, with its states and events. Connecting
 * moves it to Loading, and each snapshot then replaces the one before as a new Loaded state. The
 * holder keeps no book itself, only the socket and its subscription.
 */
#pragma once
// The futures order book: the shared futures socket's order book snapshots.
// Disconnecting (or closing) disconnects that shared socket for every user of it.

#include <QMetaObject>
#include <QString>
#include <memory>
#include <variant>

#include "core/state/state_holder.h"
#include "features/exchange/data/services/market_socket_records.h"

namespace qv::exchange {

// Only a pointer to the service is stored, so its definition is needed in the source file alone.
class FuturesWebSocketService;

struct FuturesOrderBookInitial {
  bool operator==(const FuturesOrderBookInitial&) const = default;
};
struct FuturesOrderBookLoading {
  bool operator==(const FuturesOrderBookLoading&) const = default;
};
// One whole snapshot; nothing is merged with the previous one.
struct FuturesOrderBookLoaded {
  OrderBookData data;
  bool operator==(const FuturesOrderBookLoaded&) const = default;
};
// Follows a failed connect, with the exception's text or "Unknown error" when what was thrown is
// not a std::exception.
struct FuturesOrderBookError {
  QString message;
  bool operator==(const FuturesOrderBookError&) const = default;
};
// Distinct from Initial, so a view can tell a closed book from one that was never opened.
struct FuturesOrderBookDisconnected {
  bool operator==(const FuturesOrderBookDisconnected&) const = default;
};
using FuturesOrderBookState = std::variant<FuturesOrderBookInitial, FuturesOrderBookLoading, FuturesOrderBookLoaded,
                                           FuturesOrderBookError, FuturesOrderBookDisconnected>;

struct FuturesOrderBookConnectRequested {
  bool operator==(const FuturesOrderBookConnectRequested&) const = default;
};
struct FuturesOrderBookDisconnectRequested {
  bool operator==(const FuturesOrderBookDisconnectRequested&) const = default;
};
// Added by the holder itself for each book the socket signals, so books take the same event path
// as requests.
struct FuturesOrderBookDataReceived {
  OrderBookData data;
  bool operator==(const FuturesOrderBookDataReceived&) const = default;
};
// Becomes the error state with the same message; the subscription is left as it is.
struct FuturesOrderBookErrorOccurred {
  QString message;
  bool operator==(const FuturesOrderBookErrorOccurred&) const = default;
};
using FuturesOrderBookEvent = std::variant<FuturesOrderBookConnectRequested, FuturesOrderBookDisconnectRequested,
                                           FuturesOrderBookDataReceived, FuturesOrderBookErrorOccurred>;

// Shares ownership of the socket service but owns its subscription alone, so cancelSubscription()
// stops books for this holder only.
class FuturesOrderBookBloc : public Bloc<FuturesOrderBookEvent, FuturesOrderBookState> {
 public:
  explicit FuturesOrderBookBloc(std::shared_ptr<FuturesWebSocketService> socket);
  ~FuturesOrderBookBloc() override;

  // Tells whether a subscription exists, not whether the socket is connected: it is already true
  // while a connect is pending.
  bool followsBooks() const { return static_cast<bool>(subscription_); }

 protected:
  QCoro::Task<void> handle(FuturesOrderBookEvent event) override;
  // Drops the subscription and starts the socket's disconnect without waiting for it.
  void onClosed() override;

 private:
  // Subscribes first and connects second, and undoes the subscription if connecting throws.
  QCoro::Task<void> connectBooks();
  void cancelSubscription();

  std::shared_ptr<FuturesWebSocketService> socket_;
  QMetaObject::Connection subscription_;
};

}  // namespace qv::exchange
