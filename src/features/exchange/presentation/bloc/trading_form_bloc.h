#pragma once
// The spot order form: buy or sell tab, order type, price, stop price and
// quantity, the pair's two balances, following the pair's last price from the
// market socket. Every event but initialization waits for TradingFormLoaded.

#include <QMetaObject>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/state/state_holder.h"
#include "features/exchange/domain/entities/order_entities.h"

namespace qv::wallet {
class GetSymbolBalancesUseCase;
}

namespace qv::exchange {

class PlaceOrderUseCase;
class TradingWebSocketService;

struct TradingFormInitial {
  bool operator==(const TradingFormInitial&) const = default;
};
struct TradingFormLoading {
  bool operator==(const TradingFormLoading&) const = default;
};
struct TradingFormLoaded {
  QString symbol;
  OrderSide tab = OrderSide::buy;
  OrderType orderType = OrderType::market;
  double price = 0;  // the limit price; follows the last price for market orders
  double stopPrice = 0;
  double quantity = 0;
  double currentPrice = 0;  // the pair's last price from the socket
  QString baseCurrency;
  double baseBalance = 0;
  QString quoteCurrency;
  double quoteBalance = 0;
  bool isPlacing = false;
  QString errorMessage;  // empty when all is well
  std::optional<OrderEntity> lastOrder;
  bool operator==(const TradingFormLoaded&) const = default;
};
using TradingFormState = std::variant<TradingFormInitial, TradingFormLoading, TradingFormLoaded>;

struct TradingFormInitialized {
  QString symbol;
  double price = 0;  // the last price known to the caller, 0 when none
  bool operator==(const TradingFormInitialized&) const = default;
};
struct TradingFormTabChanged {
  OrderSide tab = OrderSide::buy;
  bool operator==(const TradingFormTabChanged&) const = default;
};
struct TradingFormOrderTypeChanged {
  OrderType orderType = OrderType::market;
  bool operator==(const TradingFormOrderTypeChanged&) const = default;
};
struct TradingFormPriceChanged {
  double price = 0;
  bool operator==(const TradingFormPriceChanged&) const = default;
};
struct TradingFormQuantityChanged {
  double quantity = 0;
  bool operator==(const TradingFormQuantityChanged&) const = default;
};
// A share of the balance the tab spends: the quote currency to buy, the base to sell.
struct TradingFormPercentageSelected {
  double percentage = 0;  // 0 .. 100
  bool operator==(const TradingFormPercentageSelected&) const = default;
};
struct TradingFormOrderPlaced {
  bool operator==(const TradingFormOrderPlaced&) const = default;
};
struct TradingFormStopPriceChanged {
  double stopPrice = 0;
  bool operator==(const TradingFormStopPriceChanged&) const = default;
};
// Added by the holder itself for each last price of its pair.
struct TradingFormCurrentPriceUpdated {
  double price = 0;
  bool operator==(const TradingFormCurrentPriceUpdated&) const = default;
};
using TradingFormEvent =
    std::variant<TradingFormInitialized, TradingFormTabChanged, TradingFormOrderTypeChanged, TradingFormPriceChanged,
                 TradingFormQuantityChanged, TradingFormPercentageSelected, TradingFormOrderPlaced,
                 TradingFormStopPriceChanged, TradingFormCurrentPriceUpdated>;

class TradingFormBloc : public Bloc<TradingFormEvent, TradingFormState> {
 public:
  TradingFormBloc(std::shared_ptr<PlaceOrderUseCase> placeOrder, std::shared_ptr<TradingWebSocketService> socket,
                  std::shared_ptr<wallet::GetSymbolBalancesUseCase> balances);

  bool followsLivePrice() const { return static_cast<bool>(priceSubscription_); }
  // How many live prices reached the holder: one per ticker of its pair.
  int livePricesReceived() const { return livePricesReceived_; }

 protected:
  QCoro::Task<void> handle(TradingFormEvent event) override;
  void onClosed() override;

 private:
  QCoro::Task<void> initialize(TradingFormInitialized event);
  QCoro::Task<void> placeOrder(TradingFormLoaded form);
  void cancelLivePrice();
  void followLivePrice(const QString& symbol);

  std::shared_ptr<PlaceOrderUseCase> placeOrder_;
  std::shared_ptr<TradingWebSocketService> socket_;
  std::shared_ptr<wallet::GetSymbolBalancesUseCase> balances_;
  QMetaObject::Connection priceSubscription_;
  int livePricesReceived_ = 0;
};

// The quantity that spends `percentage` of the tab's balance at `price`; 0 when
// the price is unknown for a buy.
double quantityForPercentage(const TradingFormLoaded& form, double percentage);

}  // namespace qv::exchange
