/*
 * Turns the socket's books and tickers into events, and the events into states. follow() drops the
 * old listeners, takes a new feed, connects to books and prices, and only then waits for the
 * socket to move to the pair, so a book sent during the move is heard. The slots emit no state
 * themselves; they add events that handle() applies. The last two prices are kept outside the
 * state, so a price that comes before the first book is still shown with it.
 */
#include "features/exchange/presentation/bloc/order_book_bloc.h"

#include "features/exchange/data/services/market_socket_message.h"
#include "features/exchange/data/services/trading_web_socket_service.h"
#include "features/exchange/domain/usecases/order_usecases.h"

namespace qv::exchange {

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

quint32 priceMoveColor(std::optional<double> current, std::optional<double> previous) {
  if (!current || !previous) return kPriceNeutralColor;
  if (*current > *previous) return kPriceRisingColor;
  if (*current < *previous) return kPriceFallingColor;
  return kPriceNeutralColor;
}

OrderBookBloc::OrderBookBloc(std::shared_ptr<GetRealtimeOrderbookUseCase> orderbook,
                             std::shared_ptr<TradingWebSocketService> socket)
    : Bloc(OrderBookInitial{}), orderbook_(std::move(orderbook)), socket_(std::move(socket)) {}

// Defined here because deleting the feed through its unique_ptr needs the complete type, which the
// header only forward-declares.
OrderBookBloc::~OrderBookBloc() = default;

void OrderBookBloc::onClosed() {
  cancelLive();
}

// Disconnecting an empty handle does nothing, so this can run before the first follow() or twice
// in a row. The cleared handles read as false, which the realtime request in handle() tests.
void OrderBookBloc::cancelLive() {
  QObject::disconnect(liveSubscription_);
  QObject::disconnect(priceSubscription_);
  liveSubscription_ = {};
  priceSubscription_ = {};
}

// Shifts the current price into the previous one before storing the new one, so the colour
// compares two successive tickers: a first 100 gives neutral, then 101 gives rising, and a second
// 101 neutral again.
void OrderBookBloc::receivePrice(double price) {
  previousPrice_ = currentPrice_;
  currentPrice_ = price;
  add(OrderBookPriceUpdated{price, priceMoveColor(currentPrice_, previousPrice_)});
}

// Takes the symbol by value, so the coroutine has its own copy for as long as it waits.
QCoro::Task<void> OrderBookBloc::follow(QString symbol) {
  cancelLive();
  feed_ = orderbook_->call();
  liveSubscription_ = QObject::connect(feed_.get(), &RealtimeOrderBookFeed::book, this,
                                       [this](const OrderBookData& book) { add(OrderBookRealtimeDataReceived{book}); });
  // Both symbols are formatted the same way before they are compared, and tickers of other pairs
  // are ignored. The slot captures its formatted copy here, before the symbol is moved away below.
  priceSubscription_ = QObject::connect(socket_.get(), &TradingWebSocketService::tickerStream, this,
                                        [this, wsSymbol = formatSymbolForWs(symbol)](const TickerEntity& ticker) {
                                          if (formatSymbolForWs(ticker.symbol) == wsSymbol) receivePrice(ticker.last);
                                        });
  // A failed move leaves the feed listening: the socket's next connection brings books again.
  auto task = orderbook_->followSymbol(std::move(symbol));
  co_await std::move(task);
}

QCoro::Task<void> OrderBookBloc::handle(OrderBookEvent event) {
  if (const auto* init = std::get_if<OrderBookInitialized>(&event)) {
    currentSymbol_ = init->symbol;
    co_await follow(currentSymbol_);
  } else if (const auto* requested = std::get_if<OrderBookDataRequested>(&event)) {
    // Asking again while live does not restart the feed. After a reset or cleanup this resumes the
    // same pair, since both keep currentSymbol_.
    if (requested->realtime && !liveSubscription_ && !currentSymbol_.isEmpty()) co_await follow(currentSymbol_);
  } else if (const auto* data = std::get_if<OrderBookRealtimeDataReceived>(&event)) {
    const QDateTime now = QDateTime::currentDateTime();
    if (const auto* loaded = std::get_if<OrderBookLoaded>(&state())) {
      // Starts from a copy of the shown state, so a new book leaves the price and its colour as
      // they were.
      OrderBookLoaded next = *loaded;
      next.orderBookData = data->orderBookData;
      next.lastUpdated = now;
      emitState(std::move(next));
    } else {
      // The first book builds the state from the remembered prices, because a price event handled
      // before it changes no state.
      emitState(OrderBookLoaded{currentSymbol_, data->orderBookData, currentPrice_,
                                priceMoveColor(currentPrice_, previousPrice_), now});
    }
  } else if (const auto* price = std::get_if<OrderBookPriceUpdated>(&event)) {
    if (const auto* loaded = std::get_if<OrderBookLoaded>(&state())) {
      OrderBookLoaded next = *loaded;
      if (price->price != 0) next.currentPrice = price->price;
      next.currentPriceColor = price->color;
      emitState(std::move(next));
    }
  } else if (const auto* change = std::get_if<OrderBookSymbolChanged>(&event)) {
    cancelLive();
    // The old pair's book and prices say nothing about the new one.
    currentSymbol_ = change->symbol;
    currentPrice_.reset();
    previousPrice_.reset();
    // Emitted before the wait, so the old pair's book is not shown while the socket moves.
    emitState(OrderBookInitial{});
    co_await follow(currentSymbol_);
  } else if (std::holds_alternative<OrderBookRefreshRequested>(event)) {
    // The shown book and prices stay; only the feed and the listeners are renewed.
    if (!currentSymbol_.isEmpty()) co_await follow(currentSymbol_);
  } else if (std::holds_alternative<OrderBookReset>(event)) {
    cancelLive();
    emitState(OrderBookInitial{});
  } else if (std::holds_alternative<OrderBookCleanupRequested>(event)) {
    cancelLive();
    feed_.reset();
  }
  // OrderBookEntrySelected: the form takes the level; the book keeps its state.
}

}  // namespace qv::exchange
