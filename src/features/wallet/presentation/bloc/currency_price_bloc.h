/*
 * Declares the events, states and holder for two lookups that share one state, so a price and a
 * balance are not held side by side. An event carries the parameters of its use case, and handle()
 * turns the use case's answer into a state.
 */
#pragma once
// A currency's price and the balance of the matching wallet: each lookup shows
// CurrencyPriceLoading, then its answer or CurrencyPriceError.

#include <memory>
#include <variant>

#include "core/state/state_holder.h"
#include "features/wallet/domain/usecases/fiat_deposit_usecases.h"

namespace qv::wallet {

struct FetchCurrencyPrice {
  GetCurrencyPriceParams params;
};
struct FetchWalletBalance {
  GetCurrencyWalletBalanceParams params;
};
struct ResetCurrencyData {};
using CurrencyPriceEvent = std::variant<FetchCurrencyPrice, FetchWalletBalance, ResetCurrencyData>;

struct CurrencyPriceInitial {
  bool operator==(const CurrencyPriceInitial&) const = default;
};
struct CurrencyPriceLoading {
  bool operator==(const CurrencyPriceLoading&) const = default;
};
// Equality covers the currency too, so the same price for another currency is a different state.
struct CurrencyPriceLoaded {
  QString currency;
  double price = 0;
  bool operator==(const CurrencyPriceLoaded&) const = default;
};
// A balance belongs to a currency within one wallet type, so the state names both.
struct WalletBalanceLoaded {
  QString currency;
  QString walletType;
  double balance = 0;
  bool operator==(const WalletBalanceLoaded&) const = default;
};
// Shared by both lookups; holds the failure as the use case returned it.
struct CurrencyPriceError {
  Failure failure;
  bool operator==(const CurrencyPriceError&) const = default;
};
using CurrencyPriceState = std::variant<CurrencyPriceInitial, CurrencyPriceLoading, CurrencyPriceLoaded,
                                        WalletBalanceLoaded, CurrencyPriceError>;

// Starts in CurrencyPriceInitial and goes back to it on ResetCurrencyData.
class CurrencyPriceBloc : public Bloc<CurrencyPriceEvent, CurrencyPriceState> {
 public:
  CurrencyPriceBloc(std::shared_ptr<GetCurrencyPriceUseCase> getPrice,
                    std::shared_ptr<GetCurrencyWalletBalanceUseCase> getBalance, QObject* parent = nullptr);

 protected:
  QCoro::Task<void> handle(CurrencyPriceEvent event) override;

 private:
  std::shared_ptr<GetCurrencyPriceUseCase> getPrice_;
  std::shared_ptr<GetCurrencyWalletBalanceUseCase> getBalance_;
};

}  // namespace qv::wallet
