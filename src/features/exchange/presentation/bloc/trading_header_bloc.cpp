/*
 * Combines the selected pair and trading type with the pair's figures from the market service into
 * one header state. Pair and type live in members, and events that change them rebuild the state
 * from the service's cached list. Lists published later, and single ticker events, update only the
 * figures of a header that is already loaded. The subscription starts in the constructor and ends
 * on closing.
 */
#include "features/exchange/presentation/bloc/trading_header_bloc.h"

#include "core/config/app_config.h"
#include "features/exchange/data/services/market_service.h"
#include "features/exchange/data/services/price_animation_service.h"

namespace qv::exchange {

namespace {

// Returns a copy of the first entry with exactly this symbol, so the result does not depend on the
// list staying alive.
std::optional<MarketDataEntity> marketOf(const QList<MarketDataEntity>& list, const QString& symbol) {
  for (const MarketDataEntity& m : list)
    if (m.market.symbol == symbol) return m;
  return std::nullopt;
}

}  // namespace

// The argument is ignored because the enum has a single value; a second value would need a real
// mapping here.
QString tradingTypeText(TradingType) {
  return QStringLiteral("TradingType.spot");
}

// Subscribes at once but publishes no state: the header stays initial until an event loads it. The
// pair is set before the subscription because the list callback reads it.
TradingHeaderBloc::TradingHeaderBloc(std::shared_ptr<GetMarketsUseCase> getMarkets,
                                     std::shared_ptr<ConnectTradingWebSocketUseCase> connectSocket,
                                     std::shared_ptr<TradingWebSocketService> socket,
                                     std::shared_ptr<MarketService> markets, PriceAnimationLookup priceAnimation)
    : Bloc(TradingHeaderInitial{}),
      getMarkets_(std::move(getMarkets)),
      connectSocket_(std::move(connectSocket)),
      socket_(std::move(socket)),
      marketService_(std::move(markets)),
      priceAnimationLookup_(std::move(priceAnimation)),
      currentPair_(AppConfig::defaultTradingPair()) {
  // Queued: a list reaches the header after the publisher's own work.
  marketSubscription_ = QObject::connect(
      marketService_.get(), &MarketService::marketsStream, this,
      [this](const QList<MarketDataEntity>& list) { onMarketUpdate(list); }, Qt::QueuedConnection);
}

void TradingHeaderBloc::onClosed() {
  QObject::disconnect(marketSubscription_);
  marketSubscription_ = {};
}

// Looked up on first use and then kept, so building the header does not need the service. The
// lookup must return a non-null pointer, as the result is dereferenced directly.
PriceAnimationService& TradingHeaderBloc::priceAnimation() {
  if (!priceAnimation_) priceAnimation_ = priceAnimationLookup_();
  return *priceAnimation_;
}

void TradingHeaderBloc::onMarketUpdate(const QList<MarketDataEntity>& list) {
  marketData_ = list;
  const auto* loaded = std::get_if<TradingHeaderLoaded>(&state());
  if (!loaded) return;
  const std::optional<MarketDataEntity> market = marketOf(list, currentPair_);
  // A list without the pair leaves the last known figures in place, unlike loadedFromCache(),
  // which then shows no market and a change of 0.
  if (!market) return;
  priceAnimation().updatePrice(currentPair_);
  TradingHeaderLoaded next = *loaded;
  next.market = market;
  next.changePercent = market->changePercent();
  emitState(std::move(next));
}

// Builds the state from the members and the cached list instead of editing the old one, so figures
// of a previous pair cannot linger. The last action has no member of its own and must be carried
// over from the old state.
TradingHeaderLoaded TradingHeaderBloc::loadedFromCache() const {
  TradingHeaderLoaded out;
  out.symbol = currentPair_;
  out.tradingType = tradingType_;
  out.market = marketOf(marketService_->cachedMarkets(), currentPair_);
  if (out.market) out.changePercent = out.market->changePercent();
  if (const auto* loaded = std::get_if<TradingHeaderLoaded>(&state())) out.lastAction = loaded->lastAction;
  return out;
}

// Nothing here waits, so an event is handled in one go. Initialization, a pair change and a type
// change each produce a loaded state from any state; the others need one to exist.
QCoro::Task<void> TradingHeaderBloc::handle(TradingHeaderEvent event) {
  if (std::holds_alternative<TradingHeaderInitialized>(event)) {
    emitState(loadedFromCache());
  } else if (const auto* pair = std::get_if<TradingPairChanged>(&event)) {
    // Must be set before loadedFromCache(), which looks the market up by this member.
    currentPair_ = pair->symbol;
    emitState(loadedFromCache());
  } else if (const auto* type = std::get_if<TradingTypeChanged>(&event)) {
    tradingType_ = type->tradingType;
    emitState(loadedFromCache());
  } else if (const auto* action = std::get_if<TradingActionRequested>(&event)) {
    if (const auto* loaded = std::get_if<TradingHeaderLoaded>(&state())) {
      TradingHeaderLoaded next = *loaded;
      next.lastAction = action->action;
      emitState(std::move(next));
    }
  } else if (const auto* ticker = std::get_if<TradingHeaderTickerUpdated>(&event)) {
    const auto* loaded = std::get_if<TradingHeaderLoaded>(&state());
    // A ticker may still arrive for a pair the user has left; it is ignored.
    if (loaded && ticker->market.market.symbol == currentPair_) {
      TradingHeaderLoaded next = *loaded;
      next.market = ticker->market;
      next.changePercent = ticker->market.changePercent();
      emitState(std::move(next));
    }
  } else if (std::holds_alternative<TradingPriceDataRequested>(event)) {
    // The figures come from the market list; a request re-reads its cache.
    if (std::holds_alternative<TradingHeaderLoaded>(state())) emitState(loadedFromCache());
  }
  // TradingPairDropdownRequested: the page opens its picker; the header keeps its state.
  co_return;
}

}  // namespace qv::exchange
