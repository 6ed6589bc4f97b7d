/*
 * Keeps the state of an order form and turns its events into new states, order requests and a live
 * price subscription. Initialization resets the form, waits for the pair's balances, subscribes to
 * the socket's tickers and only then publishes a loaded form. Tickers re-enter as events, so live
 * prices pass through the same handler as the user's edits. Placing an order validates the form,
 * marks it as placing, waits for the use case and writes the outcome into whatever form is current
 * by then.
 */
#include "features/exchange/presentation/bloc/trading_form_bloc.h"

#include <algorithm>

#include "features/exchange/data/services/market_socket_message.h"
#include "features/exchange/data/services/trading_web_socket_service.h"
#include "features/exchange/domain/usecases/order_usecases.h"
#include "features/wallet/domain/usecases/wallet_usecases.h"

namespace qv::exchange {

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

namespace {

// The price an order of the form would fill at: the limit price, else the last price.
double effectivePrice(const TradingFormLoaded& form) {
  if (form.orderType != OrderType::market && form.price > 0) return form.price;
  return form.currentPrice > 0 ? form.currentPrice : form.price;
}

// Returns the first broken rule, or an empty string when the order may be sent. The tests are
// written as !(x > 0) so that NaN is refused along with zero and negative numbers. A stop order
// needs both a price and a stop price.
QString validationError(const TradingFormLoaded& form) {
  if (!(form.quantity > 0)) return QStringLiteral("Enter an amount greater than zero");
  if (form.orderType != OrderType::market && !(form.price > 0))
    return QStringLiteral("Enter a price greater than zero");
  if (form.orderType == OrderType::stop && !(form.stopPrice > 0))
    return QStringLiteral("Enter a stop price greater than zero");
  return {};
}

}  // namespace

// A percentage outside 0 to 100 is clamped first. With 25 percent, a sell tab holding 2 base units
// gives 2 * 0.25 = 0.5; a buy tab holding 1000 quote units at a price of 50 gives 1000 * 0.25 / 50
// = 5.
double quantityForPercentage(const TradingFormLoaded& form, double percentage) {
  const double share = std::clamp(percentage, 0.0, 100.0) / 100.0;
  if (form.tab == OrderSide::sell) return form.baseBalance * share;
  const double price = effectivePrice(form);
  return price > 0 ? form.quoteBalance * share / price : 0.0;
}

TradingFormBloc::TradingFormBloc(std::shared_ptr<PlaceOrderUseCase> placeOrder,
                                 std::shared_ptr<TradingWebSocketService> socket,
                                 std::shared_ptr<wallet::GetSymbolBalancesUseCase> balances)
    : Bloc(TradingFormInitial{}),
      placeOrder_(std::move(placeOrder)),
      socket_(std::move(socket)),
      balances_(std::move(balances)) {}

void TradingFormBloc::onClosed() {
  cancelLivePrice();
}

// Harmless when nothing is subscribed. Clearing the handle also drops the reference to the old
// connection.
void TradingFormBloc::cancelLivePrice() {
  QObject::disconnect(priceSubscription_);
  priceSubscription_ = {};
}

void TradingFormBloc::followLivePrice(const QString& symbol) {
  priceSubscription_ = QObject::connect(socket_.get(), &TradingWebSocketService::tickerStream, this,
                                        [this, wsSymbol = formatSymbolForWs(symbol)](const TickerEntity& ticker) {
                                          // The stream carries tickers of other pairs too. Both
                                          // symbols go through the same formatting, so a
                                          // difference in notation alone does not hide a match.
                                          if (formatSymbolForWs(ticker.symbol) != wsSymbol) return;
                                          ++livePricesReceived_;
                                          add(TradingFormCurrentPriceUpdated{ticker.last});
                                        });
}

QCoro::Task<void> TradingFormBloc::handle(TradingFormEvent event) {
  // Initialization is accepted in any state because it builds the form from scratch; the other
  // events edit a loaded form and are dropped, not kept for later, while there is none.
  if (auto* init = std::get_if<TradingFormInitialized>(&event)) {
    co_await initialize(std::move(*init));
    co_return;
  }
  const auto* loaded = std::get_if<TradingFormLoaded>(&state());
  if (!loaded) co_return;
  // Edits go to a copy, which replaces the state as a whole at the end.
  TradingFormLoaded next = *loaded;
  if (const auto* tab = std::get_if<TradingFormTabChanged>(&event)) {
    next.tab = tab->tab;
    next.errorMessage.clear();
  } else if (const auto* type = std::get_if<TradingFormOrderTypeChanged>(&event)) {
    next.orderType = type->orderType;
    // A market order shows the last price, so a typed limit of 95 becomes 100 when the pair trades
    // at 100. Switching away from market keeps that price as the starting value.
    if (next.orderType == OrderType::market && next.currentPrice > 0) next.price = next.currentPrice;
    next.errorMessage.clear();
  } else if (const auto* price = std::get_if<TradingFormPriceChanged>(&event)) {
    next.price = price->price;
  } else if (const auto* quantity = std::get_if<TradingFormQuantityChanged>(&event)) {
    next.quantity = quantity->quantity;
  } else if (const auto* stop = std::get_if<TradingFormStopPriceChanged>(&event)) {
    next.stopPrice = stop->stopPrice;
  } else if (const auto* share = std::get_if<TradingFormPercentageSelected>(&event)) {
    // Worked out once from the present price and balances; later price changes leave the quantity
    // alone.
    next.quantity = quantityForPercentage(next, share->percentage);
  } else if (const auto* live = std::get_if<TradingFormCurrentPriceUpdated>(&event)) {
    next.currentPrice = live->price;
    // For limit and stop orders the typed price must survive incoming tickers, so only
    // currentPrice moves.
    if (next.orderType == OrderType::market) next.price = live->price;
  } else if (std::holds_alternative<TradingFormOrderPlaced>(event)) {
    if (next.isPlacing) co_return;  // one order at a time
    co_await placeOrder(std::move(next));
    co_return;
  }
  emitState(std::move(next));
}

QCoro::Task<void> TradingFormBloc::initialize(TradingFormInitialized event) {
  emitState(TradingFormLoading{});
  // Done before the wait, so tickers of the previous pair stop while the new balances load.
  cancelLivePrice();
  const QStringList parts = event.symbol.split(u'/');
  TradingFormLoaded form;
  form.symbol = event.symbol;
  form.price = event.price;
  form.currentPrice = event.price;
  // Names taken from the symbol, such as BTC and USDT from "BTC/USDT", stand in if the balances
  // fail to load. A symbol without exactly one slash leaves them empty until then.
  if (parts.size() == 2) {
    form.baseCurrency = parts[0];
    form.quoteCurrency = parts[1];
  }
  auto task = balances_->call(wallet::GetSymbolBalancesParams{event.symbol});
  const Result<wallet::SymbolBalances> balances = co_await std::move(task);
  if (balances) {
    form.baseCurrency = balances->baseCurrency;
    form.baseBalance = balances->baseBalance;
    form.quoteCurrency = balances->quoteCurrency;
    form.quoteBalance = balances->quoteBalance;
  } else {
    // A failed balance request still ends in a loaded form: the balances stay 0 and the message is
    // shown with it.
    form.errorMessage = balances.error().message();
  }
  // Closing has already cancelled the subscription; going on would create a new one for a closed
  // holder.
  if (isClosed()) co_return;
  // A later initialization may have started while the balances were on their way:
  // only one subscription is kept.
  cancelLivePrice();
  followLivePrice(event.symbol);
  emitState(std::move(form));
}

QCoro::Task<void> TradingFormBloc::placeOrder(TradingFormLoaded form) {
  // An invalid form is published with its message and no request is sent.
  if (const QString invalid = validationError(form); !invalid.isEmpty()) {
    form.errorMessage = invalid;
    emitState(std::move(form));
    co_return;
  }
  PlaceOrderParams params{form.symbol, form.tab, form.orderType, form.quantity, std::nullopt, std::nullopt};
  // A market order goes out without a price even though the form displays one. A stop order
  // carries both the price and the stop price.
  if (form.orderType != OrderType::market) params.price = form.price;
  if (form.orderType == OrderType::stop) params.stopPrice = form.stopPrice;
  form.isPlacing = true;
  form.errorMessage.clear();
  // Published before the wait: handle() reads isPlacing from the state to turn away a second
  // order.
  emitState(form);
  auto task = placeOrder_->call(std::move(params));
  const Result<OrderEntity> placed = co_await std::move(task);
  // The form may have changed meanwhile: keep its fields, end the placing.
  const auto* current = std::get_if<TradingFormLoaded>(&state());
  if (!current) co_return;
  TradingFormLoaded next = *current;
  next.isPlacing = false;
  if (placed) {
    next.lastOrder = *placed;
    // Clearing the quantity keeps the same order from being repeated by accident; after a failure
    // it stays, so the user can try again.
    next.quantity = 0;
    next.errorMessage.clear();
  } else {
    next.errorMessage = placed.error().message();
  }
  emitState(std::move(next));
}

}  // namespace qv::exchange
