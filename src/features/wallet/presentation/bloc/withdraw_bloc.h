/*
 * Declares the events a screen can send, the states it can show and the holder that connects them.
 * Each step state carries what its screen needs, including the choices made before it, so a view
 * can be drawn from the state alone. The states compare by value. The holder's private members
 * keep what must outlive a single state, namely the lists already fetched, the chosen method and
 * the typed fields.
 */
#pragma once
// A withdrawal, step by step: the wallet types with something to withdraw (step
// 1), a currency of the chosen type (2), a withdrawal method (3), the amount and
// the method's custom fields (4), then the submission.

#include <memory>
#include <variant>

#include "core/state/state_holder.h"
#include "features/wallet/domain/usecases/transfer_usecases.h"

namespace qv::wallet {

// Starts the flow; the holder also posts it to itself after a reset and when going back from the
// currency step.
struct WithdrawInitialized {};
struct WalletTypeSelected {
  QString walletType;
};
struct CurrencySelected {
  QString currency;
};
struct WithdrawMethodSelected {
  WithdrawMethodEntity method;
};
// Not checked on arrival: zero, negative or non-finite amounts are stored and leave the details
// incomplete.
struct WithdrawAmountChanged {
  double amount = 0;
};
// A second value under the same name replaces the first.
struct CustomFieldChanged {
  QString name;
  QString value;
};
struct WithdrawSubmitted {};
struct WithdrawReset {};
// Has an effect only at the method step, and only while a chosen method is kept.
struct NextStepRequested {};
struct PreviousStepRequested {};
using WithdrawEvent = std::variant<WithdrawInitialized, WalletTypeSelected, CurrencySelected, WithdrawMethodSelected,
                                   WithdrawAmountChanged, CustomFieldChanged, WithdrawSubmitted, WithdrawReset,
                                   NextStepRequested, PreviousStepRequested>;

struct WithdrawInitial {
  bool operator==(const WithdrawInitial&) const = default;
};
struct WithdrawLoading {
  bool operator==(const WithdrawLoading&) const = default;
};
struct WalletTypesLoaded {
  QStringList walletTypes;  // in the order FIAT, SPOT, ECO, FUTURES
  int currentStep = 1;
  bool operator==(const WalletTypesLoaded&) const = default;
};
struct WithdrawCurrencyStep {
  QString walletType;
  QList<CurrencyOptionEntity> currencies;
  int currentStep = 2;
  bool operator==(const WithdrawCurrencyStep&) const = default;
};
struct WithdrawMethodStep {
  QString walletType;
  QString currency;
  QList<WithdrawMethodEntity> methods;
  // Empty when the step is reached from a currency, filled when it is reached by going back from
  // the details.
  std::optional<WithdrawMethodEntity> selected;
  int currentStep = 3;
  bool operator==(const WithdrawMethodStep&) const = default;
};
struct WithdrawDetailsStep {
  QString walletType;
  QString currency;
  WithdrawMethodEntity method;
  double amount = 0;
  QHash<QString, QString> customFields;
  bool isComplete = false;  // an amount above 0 and every field the method needs
  int currentStep = 4;
  bool operator==(const WithdrawDetailsStep&) const = default;
};
struct WithdrawSubmitting {
  bool operator==(const WithdrawSubmitting&) const = default;
};
struct WithdrawSucceeded {
  WithdrawResponseEntity response;
  bool operator==(const WithdrawSucceeded&) const = default;
};
// Carries the whole Failure rather than its message, so a view can tell a validation failure from
// a server one.
struct WithdrawError {
  Failure failure;
  bool operator==(const WithdrawError&) const = default;
};
using WithdrawState =
    std::variant<WithdrawInitial, WithdrawLoading, WalletTypesLoaded, WithdrawCurrencyStep, WithdrawMethodStep,
                 WithdrawDetailsStep, WithdrawSubmitting, WithdrawSucceeded, WithdrawError>;

struct WithdrawUseCases {
  std::shared_ptr<GetWithdrawCurrenciesUseCase> getWithdrawCurrencies;
  std::shared_ptr<GetWithdrawMethodsUseCase> getWithdrawMethods;
  std::shared_ptr<SubmitWithdrawUseCase> submitWithdraw;
};

class WithdrawBloc : public Bloc<WithdrawEvent, WithdrawState> {
 public:
  explicit WithdrawBloc(WithdrawUseCases useCases, QObject* parent = nullptr);

 protected:
  QCoro::Task<void> handle(WithdrawEvent event) override;

 private:
  QCoro::Task<void> initialize();
  // The coroutines take their arguments by value: they suspend, and the event or state an argument
  // came from may be gone when they resume.
  QCoro::Task<void> selectWalletType(QString walletType);
  QCoro::Task<void> selectCurrency(WithdrawCurrencyStep step, QString currency);
  QCoro::Task<void> submit(WithdrawDetailsStep details);
  void goBack();
  void showDetails(WithdrawDetailsStep details);

  WithdrawUseCases useCases_;
  std::optional<QString> walletType_;
  std::optional<QString> currency_;
  // Dropped when another wallet type or currency is chosen, and on a reset.
  std::optional<WithdrawMethodEntity> method_;
  int step_ = 0;
  // What was typed so far, by field name; it survives going back and ends with a reset.
  QHash<QString, QString> customFields_;
  // What the currency and method steps showed, for going back.
  QList<CurrencyOptionEntity> currencies_;
  QList<WithdrawMethodEntity> methods_;
};

}  // namespace qv::wallet
