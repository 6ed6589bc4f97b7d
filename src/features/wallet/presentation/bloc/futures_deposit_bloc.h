#pragma once
// A crypto deposit into a FUTURES wallet: the currency (offered as tokens), the
// tokens of that currency, an address and the deposit's monitoring. Errors name
// their step ("currencies", "tokens", "address", "monitoring"); a retry always
// starts again from the currency list.

#include <memory>
#include <variant>

#include "core/state/state_holder.h"
#include "features/wallet/domain/usecases/deposit_usecases.h"

namespace qv::wallet {

struct FuturesDepositCurrenciesRequested {};
struct FuturesDepositTokensRequested {
  GetFuturesTokensParams params;
};
struct FuturesDepositAddressRequested {
  GenerateFuturesAddressParams params;
};
struct FuturesDepositMonitoringStarted {
  GenerateFuturesAddressParams deposit;
};
struct FuturesDepositCompletionRequested {};
struct FuturesDepositRetryRequested {};
struct FuturesDepositReset {};
using FuturesDepositEvent =
    std::variant<FuturesDepositCurrenciesRequested, FuturesDepositTokensRequested, FuturesDepositAddressRequested,
                 FuturesDepositMonitoringStarted, FuturesDepositCompletionRequested, FuturesDepositRetryRequested,
                 FuturesDepositReset>;

struct FuturesDepositInitial {
  bool operator==(const FuturesDepositInitial&) const = default;
};
struct FuturesDepositLoading {
  QString message;
  bool operator==(const FuturesDepositLoading&) const = default;
};
struct FuturesDepositCurrenciesLoaded {
  QList<EcoTokenEntity> currencies;
  bool operator==(const FuturesDepositCurrenciesLoaded&) const = default;
};
// The tokens of the chosen currency (step "tokens").
struct FuturesDepositTokensLoaded {
  QList<EcoTokenEntity> tokens;
  bool operator==(const FuturesDepositTokensLoaded&) const = default;
};
struct FuturesDepositAddressGenerated {
  FuturesDepositAddressEntity address;
  bool operator==(const FuturesDepositAddressGenerated&) const = default;
};
struct FuturesDepositError {
  Failure failure;
  QString step;
  bool operator==(const FuturesDepositError&) const = default;
};
using FuturesDepositState =
    std::variant<FuturesDepositInitial, FuturesDepositLoading, FuturesDepositCurrenciesLoaded,
                 FuturesDepositTokensLoaded, FuturesDepositAddressGenerated, FuturesDepositError>;

struct FuturesDepositUseCases {
  std::shared_ptr<GetFuturesCurrenciesUseCase> getCurrencies;
  std::shared_ptr<GetFuturesTokensUseCase> getTokens;
  std::shared_ptr<GenerateFuturesAddressUseCase> generateAddress;
};

class FuturesDepositBloc : public Bloc<FuturesDepositEvent, FuturesDepositState> {
 public:
  explicit FuturesDepositBloc(FuturesDepositUseCases useCases, QObject* parent = nullptr);

 protected:
  QCoro::Task<void> handle(FuturesDepositEvent event) override;

 private:
  QCoro::Task<void> onCurrencies();

  FuturesDepositUseCases useCases_;
};

}  // namespace qv::wallet
