/*
 * Drives the futures header from three sources: the market list fetched on initialization, the
 * socket's tickers and a one-second timer. Initialization or a symbol change sets the current
 * market, then showCurrentMarket() reads its wallet balance, emits the Loaded state and subscribes
 * to its ticker. Tickers come back as events through handle(), while the timer only rewrites the
 * countdown. The last price, funding rate and market list are kept in members, so they outlive the
 * emitted states.
 */
#include "features/exchange/presentation/bloc/futures_header_bloc.h"

#include "core/services/maintenance_service.h"
#include "core/time/clock.h"
#include "features/exchange/data/services/futures_web_socket_service.h"
#include "features/exchange/domain/usecases/futures_usecases.h"
#include "features/wallet/domain/usecases/fiat_deposit_usecases.h"

namespace qv::exchange {

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

namespace {

constexpr qint64 kTickMs = 1000;
// Must divide 24 evenly: fundingCountdown() relies on the day's last interval ending exactly at
// hour 24.
constexpr int kFundingIntervalHours = 8;

QString twoDigits(qint64 value) {
  return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Symbols compared as the socket writes them: "BTC/USDT", "btcusdt" and "BTC-USDT" agree.
QString symbolKey(QString symbol) {
  // "btc_usdt" becomes "BTCUSDT", so two spellings of a pair compare equal whatever their case or
  // separator.
  symbol.remove(u'/').remove(u'-').remove(u'_');
  return symbol.toUpper();
}

}  // namespace

// Integer division finds the current interval and the next boundary follows from it. At 13:30:15,
// 13 / 8 is 1, so the target is hour 16; 8985 seconds remain, which gives "02:29:45". Exactly at
// 08:00:00 the target is already 16:00, so the result is "08:00:00" and not zero.
QString fundingCountdown(const QDateTime& localNow) {
  const int nextHour = (localNow.time().hour() / kFundingIntervalHours + 1) * kFundingIntervalHours;
  // QTime accepts hours 0 to 23 only, so hour 24 has to be written as midnight of the following
  // day.
  const QDateTime target = nextHour == 24 ? QDateTime(localNow.date().addDays(1), QTime(0, 0))
                                          : QDateTime(localNow.date(), QTime(nextHour, 0));
  const qint64 seconds = std::max<qint64>(0, localNow.secsTo(target));
  return twoDigits(seconds / 3600) + u':' + twoDigits(seconds / 60 % 60) + u':' + twoDigits(seconds % 60);
}

FuturesHeaderBloc::FuturesHeaderBloc(std::shared_ptr<GetFuturesMarketsUseCase> markets,
                                     std::shared_ptr<FuturesWebSocketService> socket,
                                     std::shared_ptr<wallet::GetCurrencyWalletBalanceUseCase> balance,
                                     std::shared_ptr<MaintenanceService> maintenance, Clock& clock)
    : Bloc(FuturesHeaderInitial{}),
      markets_(std::move(markets)),
      socket_(std::move(socket)),
      balance_(std::move(balance)),
      maintenance_(std::move(maintenance)),
      clock_(clock),
      timer_(clock.createTimer()) {
  // Ticks run from construction on, but onTick() ignores them until a Loaded state exists.
  QObject::connect(timer_.get(), &ClockTimer::timeout, this, [this] { onTick(); });
  timer_->start(kTickMs, false);
}

FuturesHeaderBloc::~FuturesHeaderBloc() = default;

void FuturesHeaderBloc::onClosed() {
  cancelTicker();
  if (timer_) timer_->stop();
  timer_.reset();
}

// Clearing the handle makes followsTicker() return false. Calling this with no subscription does
// nothing, so callers need not check first.
void FuturesHeaderBloc::cancelTicker() {
  QObject::disconnect(tickerSubscription_);
  tickerSubscription_ = {};
}

void FuturesHeaderBloc::onTick() {
  if (const auto* loaded = std::get_if<FuturesHeaderLoaded>(&state())) {
    FuturesHeaderLoaded next = *loaded;
    // Computed anew from the clock instead of counting down, so a late or skipped tick cannot make
    // the display drift.
    next.fundingCountdown = fundingCountdown(clock_.now());
    emitState(std::move(next));
  }
}

QCoro::Task<void> FuturesHeaderBloc::handle(FuturesHeaderEvent event) {
  if (std::holds_alternative<FuturesHeaderInitialized>(event)) {
    co_await initialize();
  } else if (const auto* change = std::get_if<FuturesHeaderSymbolChanged>(&event)) {
    if (!std::holds_alternative<FuturesHeaderLoaded>(state())) co_return;
    for (const FuturesMarketEntity& market : marketList_) {
      // A symbol that is not in the list runs off the end of the loop and leaves the header
      // unchanged.
      if (market.symbol != change->symbol) continue;
      if (market.symbol != currentSymbol_) lastPrice_ = 0;  // the old market's last trade says nothing here
      currentMarket_ = market;
      co_await showCurrentMarket();
      co_return;
    }
  } else if (const auto* ticker = std::get_if<FuturesTickerUpdated>(&event)) {
    // Stored even when the header is not loaded, since showCurrentMarket() reads it when it builds
    // the next state.
    lastPrice_ = ticker->price;
    if (const auto* loaded = std::get_if<FuturesHeaderLoaded>(&state())) {
      FuturesHeaderLoaded next = *loaded;
      next.price = ticker->price;
      next.lastPrice = ticker->price;
      next.change = ticker->change;
      next.fundingCountdown = fundingCountdown(clock_.now());
      emitState(std::move(next));
    }
  }
}

QCoro::Task<void> FuturesHeaderBloc::initialize() {
  emitState(FuturesHeaderLoading{});
  // In maintenance mode the header shows the remembered values without a market.
  currentMarket_.reset();
  if (!maintenance_->isMaintenanceMode()) {
    auto fetch = markets_->call(NoParams());
    const Result<QList<FuturesMarketEntity>> result = co_await std::move(fetch);
    if (!result) {
      const QString message = result.error().message();
      // The maintenance service decides from the text whether the whole app goes offline.
      maintenance_->handleServiceError(message, kSourceName);
      // An ordinary failure ends in the error state. If the call above switched maintenance mode
      // on, control falls through and the header is shown without a market.
      if (!maintenance_->isMaintenanceMode()) {
        emitState(FuturesHeaderError{message});
        co_return;
      }
    } else {
      // Kept for later symbol changes, which look markets up here without another fetch.
      marketList_ = *result;
      if (marketList_.isEmpty()) {
        emitState(FuturesHeaderNoMarket{});
        co_return;
      }
      currentMarket_ = marketList_.front();
    }
  }
  co_await showCurrentMarket();
}

QCoro::Task<void> FuturesHeaderBloc::showCurrentMarket() {
  // A copy, so that the state built after the wait below describes the market the balance was
  // asked for.
  const std::optional<FuturesMarketEntity> market = currentMarket_;
  if (market) {
    currentSymbol_ = market->symbol;
    if (market->metadata) fundingRate_ = market->metadata->fundingRate;
  }
  const std::optional<QString> quote = market ? futuresQuoteCurrency(market->symbol) : std::nullopt;
  quoteCurrency_ = quote;
  // Cleared before the lookup so that a market with no quote currency does not show the previous
  // market's balance.
  walletBalance_.reset();
  if (quote) {
    const wallet::GetCurrencyWalletBalanceParams params{*quote, kWalletType};
    auto lookup = balance_->call(params);
    const Result<double> balance = co_await std::move(lookup);
    // A balance that cannot be read is left out; the header still shows the market.
    walletBalance_ = balance ? std::optional<double>(*balance) : std::nullopt;
  }
  const double price = market ? market->price : lastPrice_;
  // The last price falls back to the market's price while no trade is known: with a price of 50000
  // and lastPrice_ at 0, both fields show 50000. Once a ticker has stored 50100, showing the same
  // market again gives 50000 and 50100.
  FuturesHeaderLoaded loaded{
      market,         price,         market ? market->change : 0.0,  lastPrice_ != 0 ? lastPrice_ : price,
      fundingRate_,   markPrice_,    fundingCountdown(clock_.now()), leverage_,
      quoteCurrency_, walletBalance_};
  emitState(std::move(loaded));
  if (market) co_await followTicker(market->symbol);
}

QCoro::Task<void> FuturesHeaderBloc::followTicker(QString symbol) {
  // The previous market's subscription goes first, so its tickers can no longer overwrite the
  // price.
  cancelTicker();
  // Subscribed before connecting, so a ticker that arrives while the connection is being made is
  // not missed. The followed symbol is normalized once and each ticker's symbol is compared with
  // that key.
  tickerSubscription_ = QObject::connect(socket_.get(), &FuturesWebSocketService::tickerStream, this,
                                         [this, key = symbolKey(symbol)](const TickerEntity& ticker) {
                                           if (symbolKey(ticker.symbol) == key)
                                             add(FuturesTickerUpdated{ticker.last, ticker.change});
                                         });
  // The local pointer keeps the service alive until the awaited connect finishes.
  const std::shared_ptr<FuturesWebSocketService> socket = socket_;
  try {
    auto connect = socket->connect(symbol);
    co_await std::move(connect);
  } catch (const std::exception&) {
    // No live feed (the backend defines no futures socket): the header keeps its REST figures.
    cancelTicker();
  }
}

}  // namespace qv::exchange
