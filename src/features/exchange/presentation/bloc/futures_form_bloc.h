#pragma once
// The futures order form: order type, side, amount, price, leverage, stop loss
// and take profit. Placing an order and changing the leverage go through their
// use cases; their failure is shown in the form with the values kept.

#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/state/state_holder.h"

namespace qv::exchange {

class PlaceFuturesOrderUseCase;
class ChangeLeverageUseCase;

struct FuturesFormLoaded {
  QString orderType = QStringLiteral("market");
  QString side = QStringLiteral("BUY");
  double amount = 100.0;
  std::optional<double> price;
  double leverage = 10.0;
  std::optional<double> stopLoss;
  std::optional<double> takeProfit;
  std::optional<QString> message;  // the last submission's failure
  bool operator==(const FuturesFormLoaded&) const = default;
};
struct FuturesFormLoading {
  bool operator==(const FuturesFormLoading&) const = default;
};
using FuturesFormState = std::variant<FuturesFormLoaded, FuturesFormLoading>;

// Starts a fresh form for `symbol`'s orders.
struct FuturesFormInitialized {
  QString symbol;
  bool operator==(const FuturesFormInitialized&) const = default;
};
struct FuturesFormOrderTypeChanged {
  QString orderType;
  bool operator==(const FuturesFormOrderTypeChanged&) const = default;
};
struct FuturesFormSideChanged {
  QString side;
  bool operator==(const FuturesFormSideChanged&) const = default;
};
struct FuturesFormAmountChanged {
  double amount = 0;
  bool operator==(const FuturesFormAmountChanged&) const = default;
};
struct FuturesFormPriceChanged {
  std::optional<double> price;
  bool operator==(const FuturesFormPriceChanged&) const = default;
};
struct FuturesFormLeverageChanged {
  double leverage = 0;
  bool operator==(const FuturesFormLeverageChanged&) const = default;
};
struct FuturesFormStopLossChanged {
  std::optional<double> stopLoss;
  bool operator==(const FuturesFormStopLossChanged&) const = default;
};
struct FuturesFormTakeProfitChanged {
  std::optional<double> takeProfit;
  bool operator==(const FuturesFormTakeProfitChanged&) const = default;
};
struct FuturesFormOrderSubmitted {
  bool operator==(const FuturesFormOrderSubmitted&) const = default;
};
struct FuturesFormSubmitted {
  bool operator==(const FuturesFormSubmitted&) const = default;
};
struct FuturesFormLeverageUpdated {
  bool operator==(const FuturesFormLeverageUpdated&) const = default;
};
using FuturesFormEvent = std::variant<FuturesFormInitialized, FuturesFormOrderTypeChanged, FuturesFormSideChanged,
                                      FuturesFormAmountChanged, FuturesFormPriceChanged, FuturesFormLeverageChanged,
                                      FuturesFormStopLossChanged, FuturesFormTakeProfitChanged,
                                      FuturesFormOrderSubmitted, FuturesFormSubmitted, FuturesFormLeverageUpdated>;

class FuturesFormBloc : public Bloc<FuturesFormEvent, FuturesFormState> {
 public:
  FuturesFormBloc(std::shared_ptr<PlaceFuturesOrderUseCase> placeOrder,
                  std::shared_ptr<ChangeLeverageUseCase> changeLeverage);
  ~FuturesFormBloc() override;

  const QString& symbol() const { return symbol_; }

 protected:
  QCoro::Task<void> handle(FuturesFormEvent event) override;

 private:
  // Loading, then the form as it was with the use case's failure, if any.
  QCoro::Task<void> placeOrder();
  QCoro::Task<void> updateLeverage();

  std::shared_ptr<PlaceFuturesOrderUseCase> placeOrder_;
  std::shared_ptr<ChangeLeverageUseCase> changeLeverage_;
  QString symbol_;
};

}  // namespace qv::exchange
