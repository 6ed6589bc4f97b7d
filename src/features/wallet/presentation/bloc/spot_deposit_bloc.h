/*
 * Declares the events and states of the SPOT deposit as two variants, with a Bloc that maps one to
 * the other. Events carry the parameters of their request, and a state carries the result of one
 * step only. A new state replaces the old one, so a screen that still needs an earlier answer,
 * such as the list of networks, must keep it itself.
 */
#pragma once
// A crypto deposit into a SPOT wallet: the currency, its network, an address,
// the submitted deposit and its verification. Each step shows SpotDepositLoading,
// then its result or SpotDepositError with the failure; stop and reset go back
// to the start.

#include <memory>
#include <variant>

#include "core/state/state_holder.h"
#include "features/wallet/domain/usecases/deposit_usecases.h"

namespace qv::wallet {

struct SpotCurrenciesRequested {};
struct SpotNetworksRequested {
  GetSpotNetworksParams params;
};
struct SpotDepositAddressRequested {
  GenerateSpotDepositAddressParams params;
};
struct SpotDepositCreated {
  CreateSpotDepositParams params;
};
// Leads to one verifyDeposit call; the bloc does not repeat it by itself.
struct SpotDepositVerificationStarted {
  VerifySpotDepositParams params;
};
// Handled exactly like SpotDepositReset.
struct SpotDepositVerificationStopped {};
struct SpotDepositReset {};
using SpotDepositEvent =
    std::variant<SpotCurrenciesRequested, SpotNetworksRequested, SpotDepositAddressRequested, SpotDepositCreated,
                 SpotDepositVerificationStarted, SpotDepositVerificationStopped, SpotDepositReset>;

struct SpotDepositInitial {
  bool operator==(const SpotDepositInitial&) const = default;
};
// Has no fields, so it does not tell which step is running, and two of them compare equal.
struct SpotDepositLoading {
  bool operator==(const SpotDepositLoading&) const = default;
};
struct SpotCurrenciesLoaded {
  QList<SpotCurrencyEntity> currencies;
  bool operator==(const SpotCurrenciesLoaded&) const = default;
};
struct SpotNetworksLoaded {
  QList<SpotNetworkEntity> networks;
  bool operator==(const SpotNetworksLoaded&) const = default;
};
struct SpotDepositAddressGenerated {
  SpotDepositAddressEntity address;
  bool operator==(const SpotDepositAddressGenerated&) const = default;
};
// Holds the same entity type as SpotDepositVerified; only the state type tells a submitted deposit
// from a verified one.
struct SpotDepositSubmitted {
  SpotDepositTransactionEntity transaction;
  bool operator==(const SpotDepositSubmitted&) const = default;
};
struct SpotDepositVerified {
  SpotDepositTransactionEntity transaction;
  bool operator==(const SpotDepositVerified&) const = default;
};
// The step that failed is not recorded, so a screen that wants to name it must remember what it
// asked for.
struct SpotDepositError {
  Failure failure;
  bool operator==(const SpotDepositError&) const = default;
};
using SpotDepositState =
    std::variant<SpotDepositInitial, SpotDepositLoading, SpotCurrenciesLoaded, SpotNetworksLoaded,
                 SpotDepositAddressGenerated, SpotDepositSubmitted, SpotDepositVerified, SpotDepositError>;

// handle() calls through these pointers without testing them, so each must be set before its event
// is sent.
struct SpotDepositUseCases {
  std::shared_ptr<GetSpotCurrenciesUseCase> getCurrencies;
  std::shared_ptr<GetSpotNetworksUseCase> getNetworks;
  std::shared_ptr<GenerateSpotDepositAddressUseCase> generateAddress;
  std::shared_ptr<CreateSpotDepositUseCase> createDeposit;
  std::shared_ptr<VerifySpotDepositUseCase> verifyDeposit;
};

class SpotDepositBloc : public Bloc<SpotDepositEvent, SpotDepositState> {
 public:
  explicit SpotDepositBloc(SpotDepositUseCases useCases, QObject* parent = nullptr);

 protected:
  // The event is taken by value so that it lives in the coroutine frame while a use case is
  // awaited.
  QCoro::Task<void> handle(SpotDepositEvent event) override;

 private:
  // Loading, then the step's answer as `Loaded`, or its failure.
  template <class Loaded, class T>
  void show(const Result<T>& answer) {
    if (answer) {
      // Loaded is built from the value alone: a QList<SpotCurrencyEntity>, for example, becomes
      // the currencies of SpotCurrenciesLoaded.
      emitState(Loaded{*answer});
    } else {
      emitState(SpotDepositError{answer.error()});
    }
  }

  SpotDepositUseCases useCases_;
};

}  // namespace qv::wallet
