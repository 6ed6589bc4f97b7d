/*
 * Walks a transfer through its steps, with a TransferDraft copied from one step state to the next
 * and filled in as choices arrive. For a step's event, handle() checks that the matching state is
 * shown, copies the draft, changes it and emits the next step; choosing a wallet also fetches its
 * currencies. The draft lives only inside the step states, so an error or a reset loses it and the
 * flow starts over from the options. Beside the state, the bloc remembers only whether the options
 * were loaded.
 */
#include "features/wallet/presentation/bloc/transfer_bloc.h"

namespace qv::wallet {

namespace {

// Compared with the draft's transferType; only this type takes a recipient.
const QString kClientTransfer = QStringLiteral("client");

}  // namespace

TransferBloc::TransferBloc(TransferUseCases useCases, QObject* parent)
    : Bloc(TransferInitial{}, parent), useCases_(std::move(useCases)) {}

std::optional<TransferDraft> TransferBloc::currentDraft() const {
  return std::visit(
      [](const auto& s) -> std::optional<TransferDraft> {
        // Tested at compile time for each state type, so a new step state with a draft member is
        // covered without a change here. States such as TransferLoading have none and give
        // nullopt.
        if constexpr (requires { s.draft; }) {
          return s.draft;
        } else {
          return std::nullopt;
        }
      },
      state());
}

QCoro::Task<void> TransferBloc::handle(TransferEvent event) {
  if (std::holds_alternative<TransferInitialized>(event)) {
    // The flag is set only by a load that succeeded: a second request during a
    // load starts another one.
    if (!optionsLoaded_ || std::holds_alternative<TransferError>(state())) co_await loadOptions();
  } else if (const auto* type = std::get_if<TransferTypeSelected>(&event)) {
    if (!std::holds_alternative<TransferOptionsLoaded>(state())) co_return;
    // Starts a new draft with the other fields at their defaults: amount 0, no balance, empty
    // names and lists.
    emitState(TransferSourceWalletStep{TransferDraft{.transferType = type->transferType}});
  } else if (const auto* source = std::get_if<SourceWalletSelected>(&event)) {
    const auto* step = std::get_if<TransferSourceWalletStep>(&state());
    if (!step) co_return;
    // Copied before emitState replaces the state that step points into; the other branches do the
    // same.
    TransferDraft draft = step->draft;
    draft.sourceWallet = source->walletType;
    emitState(TransferLoading{});
    const GetTransferCurrenciesParams params{draft.sourceWallet};
    const auto currencies = co_await useCases_.getTransferCurrencies->call(params);
    if (!currencies) {
      emitState(TransferError{currencies.error()});
      co_return;
    }
    draft.sourceCurrencies = *currencies;
    emitState(TransferSourceCurrencyStep{std::move(draft)});
  } else if (const auto* currency = std::get_if<SourceCurrencySelected>(&event)) {
    const auto* step = std::get_if<TransferSourceCurrencyStep>(&state());
    if (!step) co_return;
    TransferDraft draft = step->draft;
    draft.sourceCurrency = currency->currency;
    // A balance belongs to one wallet and currency, so none is carried into the new choice;
    // FetchBalanceRequested gets it later.
    draft.balance.reset();
    // Nothing is requested in this branch, so the loading state is replaced at once.
    emitState(TransferLoading{});
    emitState(TransferDestinationStep{std::move(draft)});
  } else if (std::holds_alternative<FetchBalanceRequested>(event)) {
    co_await fetchBalance();
  } else if (const auto* destination = std::get_if<DestinationWalletSelected>(&event)) {
    const auto* step = std::get_if<TransferDestinationStep>(&state());
    if (!step) co_return;
    TransferDraft draft = step->draft;
    draft.destinationWallet = destination->walletType;
    emitState(TransferLoading{});
    const GetTransferCurrenciesParams params{draft.destinationWallet};
    const auto currencies = co_await useCases_.getTransferCurrencies->call(params);
    if (!currencies) {
      emitState(TransferError{currencies.error()});
      co_return;
    }
    draft.destinationCurrencies = *currencies;
    emitState(TransferDestinationCurrencyStep{std::move(draft)});
  } else if (const auto* recipient = std::get_if<RecipientChanged>(&event)) {
    const auto* step = std::get_if<TransferDestinationStep>(&state());
    // The recipient can change only before the destination wallet is chosen, as that choice leaves
    // this step.
    if (!step || step->draft.transferType != kClientTransfer) co_return;
    TransferDraft draft = step->draft;
    draft.recipient = recipient->recipient.trimmed();
    // The same step is emitted again, so the flow does not advance; " abc " is stored as "abc".
    emitState(TransferDestinationStep{std::move(draft)});
  } else if (const auto* chosen = std::get_if<DestinationCurrencySelected>(&event)) {
    const auto* step = std::get_if<TransferDestinationCurrencyStep>(&state());
    if (!step) co_return;
    TransferDraft draft = step->draft;
    draft.destinationCurrency = chosen->currency;
    emitState(TransferDestinationReady{std::move(draft)});
  } else if (std::holds_alternative<ContinueToAmountRequested>(event)) {
    // The draft passes on unchanged; choosing the destination currency alone does not open the
    // amount step.
    if (const auto* step = std::get_if<TransferDestinationReady>(&state())) emitState(TransferAmountStep{step->draft});
  } else if (const auto* amount = std::get_if<TransferAmountChanged>(&event)) {
    const auto* step = std::get_if<TransferAmountStep>(&state());
    if (!step) co_return;
    TransferDraft draft = step->draft;
    draft.amount = amount->amount;
    emitState(TransferAmountStep{std::move(draft)});
  } else if (std::holds_alternative<TransferSubmitted>(event)) {
    const auto* step = std::get_if<TransferAmountStep>(&state());
    if (!step) co_return;
    const TransferDraft draft = step->draft;
    co_await submit(draft);
  } else if (std::holds_alternative<TransferReset>(event)) {
    // Cleared before the new event is added: with the flag still set and no error shown,
    // TransferInitialized would skip the load and leave the flow in TransferInitial.
    optionsLoaded_ = false;
    emitState(TransferInitial{});
    add(TransferInitialized{});
  }
}

QCoro::Task<void> TransferBloc::loadOptions() {
  emitState(TransferLoading{});
  const auto options = co_await useCases_.getTransferOptions->call(NoParams{});
  if (!options) {
    emitState(TransferError{options.error()});
    co_return;
  }
  optionsLoaded_ = true;
  emitState(TransferOptionsLoaded{*options, 1});
}

QCoro::Task<void> TransferBloc::fetchBalance() {
  const std::optional<TransferDraft> draft = currentDraft();
  // Both source values are needed, so TransferDestinationStep is the earliest step that gets past
  // this line.
  if (!draft || draft->sourceWallet.isEmpty() || draft->sourceCurrency.isEmpty()) co_return;
  // The whole state is kept, draft included, so any edit counts as moving on: if the amount goes
  // from 5 to 50 while the request is out, the answer is dropped.
  const TransferState asked = state();
  const GetWalletBalanceParams params{draft->sourceWallet, draft->sourceCurrency};
  const auto balance = co_await useCases_.getWalletBalance->call(params);
  // The answer belongs to the step it was asked in; a step moved on keeps its own.
  if (!(state() == asked)) co_return;
  if (!balance) {
    emitState(TransferError{balance.error()});
    co_return;
  }
  // Changes a copy of the same step and only its balance, so the flow stays where it was when the
  // answer is emitted.
  TransferState next = asked;
  std::visit(
      [&](auto& s) {
        if constexpr (requires { s.draft; }) s.draft.balance = *balance;
      },
      next);
  emitState(std::move(next));
}

QCoro::Task<void> TransferBloc::submit(TransferDraft draft) {
  // Leaves TransferAmountStep before the request goes out, so a second TransferSubmitted is
  // ignored by handle() and the draft is not sent twice.
  emitState(TransferSubmitting{});
  // The values are given by position, so their order must follow the fields of
  // TransferRequestEntity.
  TransferRequestEntity request{
      draft.transferType,        draft.sourceWallet, draft.sourceCurrency, draft.destinationWallet,
      draft.destinationCurrency, draft.amount,       std::nullopt};
  // For other transfer types the draft's recipient is left out of the request.
  if (draft.transferType == kClientTransfer) request.recipient = draft.recipient;
  const auto response = co_await useCases_.createTransfer->call(request);
  if (response) {
    emitState(TransferCompleted{*response});
  } else {
    emitState(TransferError{response.error()});
  }
}

}  // namespace qv::wallet
