#pragma once
// A crypto deposit into an ECO wallet: the currency, its tokens, an address, then
// monitoring until the deposit is verified. Errors carry a context naming the
// step. A failed verification keeps monitoring; a successful one, reset, stop,
// retry and closing the holder stop it (for "NO_PERMIT" tokens the address is
// unlocked again after a successful deposit).

#include <QMetaObject>
#include <memory>
#include <optional>
#include <variant>

#include "core/state/state_holder.h"
#include "features/wallet/domain/usecases/deposit_usecases.h"

namespace qv::wallet {

struct EcoDepositCurrenciesRequested {};
struct EcoDepositTokensRequested {
  GetEcoTokensParams params;
};
struct EcoDepositAddressRequested {
  GenerateEcoAddressParams params;
};
struct EcoDepositMonitoringStarted {
  EcoMonitoredDeposit deposit;
};
struct EcoDepositVerificationReceived {
  EcoDepositVerificationEntity verification;
};
struct EcoDepositAddressUnlocked {
  QString address;
};
struct EcoDepositReset {};
struct EcoDepositRetryRequested {};
struct EcoDepositMonitoringStopped {};
using EcoDepositEvent =
    std::variant<EcoDepositCurrenciesRequested, EcoDepositTokensRequested, EcoDepositAddressRequested,
                 EcoDepositMonitoringStarted, EcoDepositVerificationReceived, EcoDepositAddressUnlocked,
                 EcoDepositReset, EcoDepositRetryRequested, EcoDepositMonitoringStopped>;

struct EcoDepositInitial {
  bool operator==(const EcoDepositInitial&) const = default;
};
struct EcoDepositLoading {
  QString message;
  bool operator==(const EcoDepositLoading&) const = default;
};
struct EcoCurrenciesLoaded {
  QStringList currencies;
  bool operator==(const EcoCurrenciesLoaded&) const = default;
};
struct EcoTokensLoaded {
  QList<EcoTokenEntity> tokens;
  bool operator==(const EcoTokensLoaded&) const = default;
};
struct EcoAddressGenerated {
  EcoDepositAddressEntity address;
  bool operator==(const EcoAddressGenerated&) const = default;
};
struct EcoDepositMonitoring {
  EcoMonitoredDeposit deposit;  // its contractType decides the unlock after success
  bool operator==(const EcoDepositMonitoring&) const = default;
};
struct EcoDepositVerified {
  EcoDepositVerificationEntity verification;
  double amount = 0;
  bool operator==(const EcoDepositVerified&) const = default;
};
struct EcoDepositError {
  Failure failure;
  QString context;
  bool operator==(const EcoDepositError&) const = default;
};
using EcoDepositState = std::variant<EcoDepositInitial, EcoDepositLoading, EcoCurrenciesLoaded, EcoTokensLoaded,
                                     EcoAddressGenerated, EcoDepositMonitoring, EcoDepositVerified, EcoDepositError>;

struct EcoDepositCollaborators {
  std::shared_ptr<GetEcoCurrenciesUseCase> getCurrencies;
  std::shared_ptr<GetEcoTokensUseCase> getTokens;
  std::shared_ptr<GenerateEcoAddressUseCase> generateAddress;
  std::shared_ptr<EcoDepositRepository> repository;
};

class EcoDepositBloc : public Bloc<EcoDepositEvent, EcoDepositState> {
 public:
  explicit EcoDepositBloc(EcoDepositCollaborators collaborators, QObject* parent = nullptr);

  bool isMonitoring() const { return static_cast<bool>(stream_); }

 protected:
  QCoro::Task<void> handle(EcoDepositEvent event) override;
  void onClosed() override;

 private:
  QCoro::Task<void> onCurrencies();
  QCoro::Task<void> onTokens(GetEcoTokensParams params);
  QCoro::Task<void> onAddress(GenerateEcoAddressParams params);
  QCoro::Task<void> onMonitoringStarted(EcoMonitoredDeposit deposit);
  QCoro::Task<void> onVerification(EcoDepositVerificationEntity verification);
  QCoro::Task<void> unlock(QString address);
  // Drops the subscription and the monitored deposit, and closes the source's monitor.
  void stopMonitoring();

  EcoDepositCollaborators c_;
  std::shared_ptr<EcoVerificationStream> stream_;
  QMetaObject::Connection subscription_;
  std::optional<EcoMonitoredDeposit> monitored_;
};

}  // namespace qv::wallet
