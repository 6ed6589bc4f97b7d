#pragma once
// The futures market header: the current futures market's price and change, the
// funding rate, the leverage, the FUTURES wallet balance of the market's quote
// currency, and a live countdown to the next funding time (00:00, 08:00 and
// 16:00 local), refreshed every second from construction until close.

#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/state/state_holder.h"
#include "features/exchange/domain/entities/futures_entities.h"

namespace qv {
class Clock;
class ClockTimer;
class MaintenanceService;
}  // namespace qv

namespace qv::wallet {
class GetCurrencyWalletBalanceUseCase;
}

namespace qv::exchange {

class FuturesWebSocketService;
class GetFuturesMarketsUseCase;

inline constexpr int kDefaultFuturesLeverage = 100;

// "HH:MM:SS" from `localNow` to the next funding hour (8, 16 or 24, where 24 is
// 00:00 of the next day), hours not capped at two digits.
QString fundingCountdown(const QDateTime& localNow);

struct FuturesHeaderInitial {
  bool operator==(const FuturesHeaderInitial&) const = default;
};
struct FuturesHeaderLoading {
  bool operator==(const FuturesHeaderLoading&) const = default;
};
struct FuturesHeaderNoMarket {
  bool operator==(const FuturesHeaderNoMarket&) const = default;
};
struct FuturesHeaderError {
  QString message;
  bool operator==(const FuturesHeaderError&) const = default;
};
struct FuturesHeaderLoaded {
  std::optional<FuturesMarketEntity> market;  // none in maintenance mode
  double price = 0;
  double change = 0;
  double lastPrice = 0;
  double fundingRate = kDefaultFundingRate;
  double markPrice = 0;  // 0 until a live feed gives one
  QString fundingCountdown;
  int leverage = kDefaultFuturesLeverage;
  std::optional<QString> quoteCurrency;
  std::optional<double> balance;  // the FUTURES wallet's; none while it cannot be read
  bool operator==(const FuturesHeaderLoaded&) const = default;
};
using FuturesHeaderState = std::variant<FuturesHeaderInitial, FuturesHeaderLoading, FuturesHeaderNoMarket,
                                        FuturesHeaderError, FuturesHeaderLoaded>;

struct FuturesHeaderInitialized {
  bool operator==(const FuturesHeaderInitialized&) const = default;
};
// Shows the market of `symbol` from the last list; ignored unless loaded with such a market.
struct FuturesHeaderSymbolChanged {
  QString symbol;
  bool operator==(const FuturesHeaderSymbolChanged&) const = default;
};
struct FuturesTickerUpdated {
  double price = 0;
  double change = 0;
  bool operator==(const FuturesTickerUpdated&) const = default;
};
using FuturesHeaderEvent = std::variant<FuturesHeaderInitialized, FuturesHeaderSymbolChanged, FuturesTickerUpdated>;

class FuturesHeaderBloc : public Bloc<FuturesHeaderEvent, FuturesHeaderState> {
 public:
  static inline const QString kSourceName = QStringLiteral("FuturesHeaderBloc");
  static inline const QString kWalletType = QStringLiteral("FUTURES");

  FuturesHeaderBloc(std::shared_ptr<GetFuturesMarketsUseCase> markets, std::shared_ptr<FuturesWebSocketService> socket,
                    std::shared_ptr<wallet::GetCurrencyWalletBalanceUseCase> balance,
                    std::shared_ptr<MaintenanceService> maintenance, Clock& clock);
  ~FuturesHeaderBloc() override;

  double lastPrice() const { return lastPrice_; }
  bool followsTicker() const { return static_cast<bool>(tickerSubscription_); }

 protected:
  QCoro::Task<void> handle(FuturesHeaderEvent event) override;
  void onClosed() override;

 private:
  QCoro::Task<void> initialize();
  // Builds and emits the Loaded state of the current market (none in maintenance
  // mode), then follows its ticker.
  QCoro::Task<void> showCurrentMarket();
  QCoro::Task<void> followTicker(QString symbol);
  void onTick();
  void cancelTicker();

  std::shared_ptr<GetFuturesMarketsUseCase> markets_;
  std::shared_ptr<FuturesWebSocketService> socket_;
  std::shared_ptr<wallet::GetCurrencyWalletBalanceUseCase> balance_;
  std::shared_ptr<MaintenanceService> maintenance_;
  Clock& clock_;
  std::unique_ptr<ClockTimer> timer_;
  QMetaObject::Connection tickerSubscription_;
  QString currentSymbol_;
  double lastPrice_ = 0;
  double fundingRate_ = kDefaultFundingRate;
  double markPrice_ = 0;
  QList<FuturesMarketEntity> marketList_;
  std::optional<FuturesMarketEntity> currentMarket_;
  int leverage_ = kDefaultFuturesLeverage;
  std::optional<QString> quoteCurrency_;
  std::optional<double> walletBalance_;
};

}  // namespace qv::exchange
