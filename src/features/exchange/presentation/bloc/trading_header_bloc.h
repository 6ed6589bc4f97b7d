#pragma once
// The spot trading page's header: the pair (the configured default at first),
// the trading type and the pair's market figures from the market list service,
// kept current from every list the service publishes once the header is loaded.

#include <QList>
#include <QMetaObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "core/state/state_holder.h"
#include "features/exchange/domain/entities/market_entities.h"

namespace qv::exchange {

class ConnectTradingWebSocketUseCase;
class GetMarketsUseCase;
class MarketService;
class PriceAnimationService;
class TradingWebSocketService;

enum class TradingType { spot };
// "TradingType.spot".
QString tradingTypeText(TradingType type);

struct TradingHeaderInitial {
  bool operator==(const TradingHeaderInitial&) const = default;
};
struct TradingHeaderLoaded {
  QString symbol;
  TradingType tradingType = TradingType::spot;
  std::optional<MarketDataEntity> market;  // none while the list holds no such pair
  double changePercent = 0;
  QString lastAction;  // the last trading action asked for ("buy", "sell", ...)
  bool operator==(const TradingHeaderLoaded&) const = default;
};
using TradingHeaderState = std::variant<TradingHeaderInitial, TradingHeaderLoaded>;

struct TradingHeaderInitialized {
  bool operator==(const TradingHeaderInitialized&) const = default;
};
struct TradingPairChanged {
  QString symbol;
  bool operator==(const TradingPairChanged&) const = default;
};
struct TradingTypeChanged {
  TradingType tradingType = TradingType::spot;
  bool operator==(const TradingTypeChanged&) const = default;
};
struct TradingPairDropdownRequested {
  bool operator==(const TradingPairDropdownRequested&) const = default;
};
struct TradingPriceDataRequested {
  bool operator==(const TradingPriceDataRequested&) const = default;
};
struct TradingActionRequested {
  QString action;
  bool operator==(const TradingActionRequested&) const = default;
};
// Fresh figures of the header's pair.
struct TradingHeaderTickerUpdated {
  MarketDataEntity market;
  bool operator==(const TradingHeaderTickerUpdated&) const = default;
};
using TradingHeaderEvent =
    std::variant<TradingHeaderInitialized, TradingPairChanged, TradingTypeChanged, TradingPairDropdownRequested,
                 TradingPriceDataRequested, TradingActionRequested, TradingHeaderTickerUpdated>;

class TradingHeaderBloc : public Bloc<TradingHeaderEvent, TradingHeaderState> {
 public:
  using PriceAnimationLookup = std::function<std::shared_ptr<PriceAnimationService>()>;

  // Reads the configured default pair (throws PlainException "AppConfig not
  // initialized. Call AppConfig.initialize() first." before the configuration is
  // loaded) and follows the market list until closed.
  TradingHeaderBloc(std::shared_ptr<GetMarketsUseCase> getMarkets,
                    std::shared_ptr<ConnectTradingWebSocketUseCase> connectSocket,
                    std::shared_ptr<TradingWebSocketService> socket, std::shared_ptr<MarketService> markets,
                    PriceAnimationLookup priceAnimation);

  const QString& currentPair() const { return currentPair_; }
  TradingType tradingType() const { return tradingType_; }
  bool followsMarketList() const { return static_cast<bool>(marketSubscription_); }

 protected:
  QCoro::Task<void> handle(TradingHeaderEvent event) override;
  void onClosed() override;

 private:
  void onMarketUpdate(const QList<MarketDataEntity>& list);
  TradingHeaderLoaded loadedFromCache() const;
  PriceAnimationService& priceAnimation();

  std::shared_ptr<GetMarketsUseCase> getMarkets_;
  std::shared_ptr<ConnectTradingWebSocketUseCase> connectSocket_;
  std::shared_ptr<TradingWebSocketService> socket_;
  std::shared_ptr<MarketService> marketService_;
  PriceAnimationLookup priceAnimationLookup_;
  std::shared_ptr<PriceAnimationService> priceAnimation_;
  QString currentPair_;
  TradingType tradingType_ = TradingType::spot;
  QList<MarketDataEntity> marketData_;
  QMetaObject::Connection marketSubscription_;
};

}  // namespace qv::exchange
