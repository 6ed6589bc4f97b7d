/*
 * Drives a withdrawal as a chain of states, where most events are accepted only in the state they
 * belong to and are otherwise ignored. The handlers read the current step from state(), ask a use
 * case, and publish the next step or a WithdrawError. Currencies, methods, the chosen method and
 * the custom fields are also kept in members, because each emitted state replaces the one before
 * and going back has to rebuild it. Any change to the details passes through showDetails, which
 * decides whether they may be submitted.
 */
#include "features/wallet/presentation/bloc/withdraw_bloc.h"

#include <cmath>

#include "core/errors/exception_text.h"

namespace qv::wallet {

namespace {

const QStringList kWithdrawWalletTypes = {QStringLiteral("FIAT"), QStringLiteral("SPOT"), QStringLiteral("ECO"),
                                          QStringLiteral("FUTURES")};

// Tells a missing field from an empty one: a field stored as "" gives an empty string, a name that
// was not entered gives nullopt.
std::optional<QString> fieldText(const QHash<QString, QString>& fields, const QString& name) {
  const auto found = fields.constFind(name);
  if (found == fields.constEnd()) return std::nullopt;
  return *found;
}

// NaN needs the isfinite test, since NaN <= 0 is false and would pass. A required field that is
// missing or holds only blanks counts as empty: amount 25 with "address" filled and a required
// "memo" of two spaces is incomplete.
bool isComplete(const WithdrawDetailsStep& details) {
  if (!std::isfinite(details.amount) || details.amount <= 0) return false;
  for (const QString& field : details.method.requiredFields)
    if (details.customFields.value(field).trimmed().isEmpty()) return false;
  return true;
}

}  // namespace

WithdrawBloc::WithdrawBloc(WithdrawUseCases useCases, QObject* parent)
    : Bloc(WithdrawInitial{}, parent), useCases_(std::move(useCases)) {}

QCoro::Task<void> WithdrawBloc::handle(WithdrawEvent event) {
  if (std::holds_alternative<WithdrawInitialized>(event)) {
    co_await initialize();
  } else if (const auto* type = std::get_if<WalletTypeSelected>(&event)) {
    const QString walletType = type->walletType;
    co_await selectWalletType(walletType);
  } else if (const auto* currency = std::get_if<CurrencySelected>(&event)) {
    const auto* step = std::get_if<WithdrawCurrencyStep>(&state());
    if (!step) co_return;
    // Copied, because step points into the state that selectCurrency replaces with
    // WithdrawLoading.
    const WithdrawCurrencyStep shown = *step;
    const QString code = currency->currency;
    co_await selectCurrency(shown, code);
  } else if (const auto* method = std::get_if<WithdrawMethodSelected>(&event)) {
    const auto* step = std::get_if<WithdrawMethodStep>(&state());
    if (!step) co_return;
    // Remembered beyond this step, so that NextStepRequested can open the details again after
    // going back.
    method_ = method->method;
    // The amount starts at 0, so the details are incomplete until one is entered; custom fields
    // typed earlier come back.
    WithdrawDetailsStep details{.walletType = step->walletType, .currency = step->currency, .method = *method_};
    details.customFields = customFields_;
    showDetails(std::move(details));
  } else if (std::holds_alternative<NextStepRequested>(event)) {
    const auto* step = std::get_if<WithdrawMethodStep>(&state());
    if (!step || !method_) co_return;
    WithdrawDetailsStep details{.walletType = step->walletType, .currency = step->currency, .method = *method_};
    details.customFields = customFields_;
    showDetails(std::move(details));
  } else if (const auto* amount = std::get_if<WithdrawAmountChanged>(&event)) {
    const auto* step = std::get_if<WithdrawDetailsStep>(&state());
    if (!step) co_return;
    WithdrawDetailsStep details = *step;
    details.amount = amount->amount;
    showDetails(std::move(details));
  } else if (const auto* field = std::get_if<CustomFieldChanged>(&event)) {
    const auto* step = std::get_if<WithdrawDetailsStep>(&state());
    if (!step) co_return;
    // Stored in the member as well as in the state, so the value outlives the details step.
    customFields_.insert(field->name, field->value);
    WithdrawDetailsStep details = *step;
    details.customFields = customFields_;
    showDetails(std::move(details));
  } else if (std::holds_alternative<WithdrawSubmitted>(event)) {
    const auto* step = std::get_if<WithdrawDetailsStep>(&state());
    // Relies on the flag set by the last showDetails. Once submit has emitted WithdrawSubmitting
    // there is no details step, so a repeated event does nothing.
    if (!step || !step->isComplete) co_return;
    const WithdrawDetailsStep details = *step;
    co_await submit(details);
  } else if (std::holds_alternative<WithdrawReset>(event)) {
    walletType_.reset();
    currency_.reset();
    method_.reset();
    step_ = 0;
    // The typed fields are cleared nowhere else; choosing another type, currency or method keeps
    // them.
    customFields_.clear();
    currencies_.clear();
    methods_.clear();
    emitState(WithdrawInitial{});
    add(WithdrawInitialized{});
  } else if (std::holds_alternative<PreviousStepRequested>(event)) {
    goBack();
  }
}

// Offers the wallet types whose answer lists at least one currency. If FIAT fails, SPOT lists two
// and the others are empty, the result is just SPOT and the failure is not shown; if SPOT were
// empty too, the FIAT failure would be shown.
QCoro::Task<void> WithdrawBloc::initialize() {
  emitState(WithdrawLoading{});
  try {
    QStringList available;
    std::optional<Failure> firstFailure;
    // One after another: each type's request waits for the previous answer.
    for (const QString& type : kWithdrawWalletTypes) {
      const GetWithdrawCurrenciesParams params{type};
      const auto currencies = co_await useCases_.getWithdrawCurrencies->call(params);
      if (!currencies && !firstFailure) firstFailure = currencies.error();
      if (currencies && !currencies->isEmpty()) available.append(type);
    }
    // A type that failed may hold a balance: only answers can show there is none.
    if (available.isEmpty() && firstFailure) {
      emitState(WithdrawError{*firstFailure});
      co_return;
    }
    if (available.isEmpty()) {
      emitState(WithdrawError{ValidationFailure(QStringLiteral("No wallets with balance available for withdrawal"))});
      co_return;
    }
    step_ = 1;
    emitState(WalletTypesLoaded{available, 1});
  } catch (const std::exception& e) {
    emitState(WithdrawError{ServerFailure(errorMessageText(e))});
  }
}

QCoro::Task<void> WithdrawBloc::selectWalletType(QString walletType) {
  emitState(WithdrawLoading{});
  walletType_ = walletType;
  currency_.reset();
  // A method chosen under the previous type must not stay, or NextStepRequested could open it for
  // the new one.
  method_.reset();
  const GetWithdrawCurrenciesParams params{walletType};
  const auto currencies = co_await useCases_.getWithdrawCurrencies->call(params);
  if (!currencies) {
    emitState(WithdrawError{currencies.error()});
    co_return;
  }
  // Kept for goBack, which shows the currencies again without a request.
  currencies_ = *currencies;
  step_ = 2;
  emitState(WithdrawCurrencyStep{walletType, *currencies, 2});
}

QCoro::Task<void> WithdrawBloc::selectCurrency(WithdrawCurrencyStep step, QString currency) {
  currency_ = currency;
  method_.reset();
  emitState(WithdrawLoading{});
  const GetWithdrawMethodsParams params{step.walletType, currency};
  const auto methods = co_await useCases_.getWithdrawMethods->call(params);
  if (!methods) {
    emitState(WithdrawError{methods.error()});
    co_return;
  }
  methods_ = *methods;
  step_ = 3;
  emitState(WithdrawMethodStep{step.walletType, currency, *methods, std::nullopt, 3});
}

// Recomputes isComplete from the details it is given, so a caller's copied flag is never trusted
// and the check on submission sees the current values.
void WithdrawBloc::showDetails(WithdrawDetailsStep details) {
  details.isComplete = isComplete(details);
  step_ = 4;
  emitState(std::move(details));
}

// From the currency step the wallet types are requested again, as their list is not kept. From the
// later steps the previous state is rebuilt from members: leaving the details shows the methods
// with the used one selected, while the amount is lost. In other states nothing happens.
void WithdrawBloc::goBack() {
  if (std::holds_alternative<WithdrawCurrencyStep>(state())) {
    add(WithdrawInitialized{});
  } else if (const auto* methods = std::get_if<WithdrawMethodStep>(&state())) {
    step_ = 2;
    emitState(WithdrawCurrencyStep{methods->walletType, currencies_, 2});
  } else if (const auto* details = std::get_if<WithdrawDetailsStep>(&state())) {
    step_ = 3;
    emitState(WithdrawMethodStep{details->walletType, details->currency, methods_, details->method, 3});
  }
}

// The address and memo are lifted out of the custom fields into their own places, and the full map
// is sent along as well. A method without a memo field leaves that place nullopt.
QCoro::Task<void> WithdrawBloc::submit(WithdrawDetailsStep details) {
  emitState(WithdrawSubmitting{});
  WithdrawRequestEntity request{details.walletType,
                                details.currency,
                                details.method.id,
                                details.amount,
                                fieldText(details.customFields, QStringLiteral("address")),
                                fieldText(details.customFields, QStringLiteral("memo")),
                                details.customFields};
  const auto response = co_await useCases_.submitWithdraw->call(request);
  if (response) {
    emitState(WithdrawSucceeded{*response});
  } else {
    emitState(WithdrawError{response.error()});
  }
}

}  // namespace qv::wallet
