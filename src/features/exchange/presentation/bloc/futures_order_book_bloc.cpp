/*
 * Turns the futures socket's order book signal into states. A connect request subscribes and then
 * opens the socket; each book is posted back as an event, and handle() emits it as the Loaded
 * state. A disconnect request or closing the holder drops the subscription before the socket goes
 * down.
 */
#include "features/exchange/presentation/bloc/futures_order_book_bloc.h"

#include "core/async/detached.h"
#include "core/errors/exception_text.h"
#include "features/exchange/data/services/futures_web_socket_service.h"

namespace qv::exchange {

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

FuturesOrderBookBloc::FuturesOrderBookBloc(std::shared_ptr<FuturesWebSocketService> socket)
    : Bloc(FuturesOrderBookInitial{}), socket_(std::move(socket)) {}

FuturesOrderBookBloc::~FuturesOrderBookBloc() = default;

// Clearing the handle makes followsBooks() return false; with no subscription this does nothing.
void FuturesOrderBookBloc::cancelSubscription() {
  QObject::disconnect(subscription_);
  subscription_ = {};
}

void FuturesOrderBookBloc::onClosed() {
  cancelSubscription();
  runDetached(socket_->disconnect());
}

QCoro::Task<void> FuturesOrderBookBloc::handle(FuturesOrderBookEvent event) {
  if (std::holds_alternative<FuturesOrderBookConnectRequested>(event)) {
    co_await connectBooks();
  } else if (std::holds_alternative<FuturesOrderBookDisconnectRequested>(event)) {
    // Dropped before the wait, so no further book is queued while the socket disconnects.
    cancelSubscription();
    const std::shared_ptr<FuturesWebSocketService> socket = socket_;
    auto disconnect = socket->disconnect();
    co_await std::move(disconnect);
    // Emitted only once the awaited disconnect has finished.
    emitState(FuturesOrderBookDisconnected{});
  } else if (const auto* data = std::get_if<FuturesOrderBookDataReceived>(&event)) {
    emitState(FuturesOrderBookLoaded{data->data});
  } else if (const auto* error = std::get_if<FuturesOrderBookErrorOccurred>(&event)) {
    emitState(FuturesOrderBookError{error->message});
  }
}

QCoro::Task<void> FuturesOrderBookBloc::connectBooks() {
  emitState(FuturesOrderBookLoading{});
  // A repeated connect request would otherwise leave two subscriptions and deliver each book
  // twice.
  cancelSubscription();
  // Made before connecting, so a book sent while the connection is being set up is not lost.
  subscription_ = QObject::connect(socket_.get(), &FuturesWebSocketService::orderBookStream, this,
                                   [this](const OrderBookData& book) { add(FuturesOrderBookDataReceived{book}); });
  const std::shared_ptr<FuturesWebSocketService> socket = socket_;
  QString failure;
  try {
    auto connect = socket->connect(socket->currentSymbol());
    co_await std::move(connect);
    // Success emits nothing here: the state stays Loading until the first book arrives.
    co_return;
  } catch (const std::exception& e) {
    failure = errorMessageText(e);
  } catch (...) {
    failure = QStringLiteral("Unknown error");
  }
  // After a failed connect the subscription is removed, so a later book cannot replace the error.
  cancelSubscription();
  emitState(FuturesOrderBookError{failure});
}

}  // namespace qv::exchange
