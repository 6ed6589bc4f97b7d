#pragma once
// A transfer, step by step: load the transfer types, choose one, the source
// wallet and currency, the destination wallet and currency (and, for "client",
// the recipient), then the amount, and submit. Each step's event is taken only
// while the flow stands at that step; the others are ignored.

#include <memory>
#include <variant>

#include "core/state/state_holder.h"
#include "features/wallet/domain/usecases/transfer_usecases.h"

namespace qv::wallet {

struct TransferInitialized {};
struct TransferTypeSelected {
  QString transferType;  // an option's id: "wallet" or "client"
};
struct SourceWalletSelected {
  QString walletType;
};
struct SourceCurrencySelected {
  QString currency;
};
// Loads the balance of the chosen source wallet and currency.
struct FetchBalanceRequested {};
struct DestinationWalletSelected {
  QString walletType;
};
struct DestinationCurrencySelected {
  QString currency;
};
struct RecipientChanged {
  QString recipient;
};
struct ContinueToAmountRequested {};
struct TransferAmountChanged {
  double amount = 0;
};
struct TransferSubmitted {};
struct TransferReset {};
using TransferEvent =
    std::variant<TransferInitialized, TransferTypeSelected, SourceWalletSelected, SourceCurrencySelected,
                 FetchBalanceRequested, DestinationWalletSelected, DestinationCurrencySelected, RecipientChanged,
                 ContinueToAmountRequested, TransferAmountChanged, TransferSubmitted, TransferReset>;

// What the flow has gathered so far.
struct TransferDraft {
  QString transferType;
  QString sourceWallet;
  QList<CurrencyOptionEntity> sourceCurrencies;
  QString sourceCurrency;
  std::optional<double> balance;  // of the source wallet, once fetched
  QString destinationWallet;
  QList<CurrencyOptionEntity> destinationCurrencies;
  QString destinationCurrency;
  QString recipient;
  double amount = 0;
  bool operator==(const TransferDraft&) const = default;
};

struct TransferInitial {
  bool operator==(const TransferInitial&) const = default;
};
struct TransferLoading {
  bool operator==(const TransferLoading&) const = default;
};
struct TransferOptionsLoaded {
  QList<TransferOptionEntity> options;
  int step = 1;
  bool operator==(const TransferOptionsLoaded&) const = default;
};
struct TransferSourceWalletStep {
  TransferDraft draft;
  bool operator==(const TransferSourceWalletStep&) const = default;
};
struct TransferSourceCurrencyStep {
  TransferDraft draft;
  bool operator==(const TransferSourceCurrencyStep&) const = default;
};
struct TransferDestinationStep {
  TransferDraft draft;
  bool operator==(const TransferDestinationStep&) const = default;
};
struct TransferDestinationCurrencyStep {
  TransferDraft draft;
  bool operator==(const TransferDestinationCurrencyStep&) const = default;
};
struct TransferDestinationReady {
  TransferDraft draft;
  bool operator==(const TransferDestinationReady&) const = default;
};
struct TransferAmountStep {
  TransferDraft draft;
  bool operator==(const TransferAmountStep&) const = default;
};
struct TransferSubmitting {
  bool operator==(const TransferSubmitting&) const = default;
};
struct TransferCompleted {
  TransferResponseEntity response;
  bool operator==(const TransferCompleted&) const = default;
};
struct TransferError {
  Failure failure;
  bool operator==(const TransferError&) const = default;
};
using TransferState =
    std::variant<TransferInitial, TransferLoading, TransferOptionsLoaded, TransferSourceWalletStep,
                 TransferSourceCurrencyStep, TransferDestinationStep, TransferDestinationCurrencyStep,
                 TransferDestinationReady, TransferAmountStep, TransferSubmitting, TransferCompleted, TransferError>;

struct TransferUseCases {
  std::shared_ptr<GetTransferOptionsUseCase> getTransferOptions;
  std::shared_ptr<GetTransferCurrenciesUseCase> getTransferCurrencies;
  std::shared_ptr<GetWalletBalanceUseCase> getWalletBalance;
  std::shared_ptr<CreateTransferUseCase> createTransfer;
};

class TransferBloc : public Bloc<TransferEvent, TransferState> {
 public:
  explicit TransferBloc(TransferUseCases useCases, QObject* parent = nullptr);

 protected:
  QCoro::Task<void> handle(TransferEvent event) override;

 private:
  QCoro::Task<void> loadOptions();
  QCoro::Task<void> fetchBalance();
  QCoro::Task<void> submit(TransferDraft draft);
  // The draft of the step shown, if a step is shown.
  std::optional<TransferDraft> currentDraft() const;

  TransferUseCases useCases_;
  bool optionsLoaded_ = false;
};

}  // namespace qv::wallet
