/*
 * Turns the events of a FUTURES deposit into states for the screen. Currencies, tokens and the
 * address are each fetched by a use case: a loading state goes out first, then the awaited Result
 * becomes either a loaded state or an error tagged with its step. Nothing but the state is
 * remembered between events, so each event must bring the parameters of its own step, and the
 * order of the steps is not checked here.
 */
#include "features/wallet/presentation/bloc/futures_deposit_bloc.h"

#include "core/errors/repo_call.h"

namespace qv::wallet {

FuturesDepositBloc::FuturesDepositBloc(FuturesDepositUseCases useCases, QObject* parent)
    : Bloc(FuturesDepositInitial{}, parent), useCases_(std::move(useCases)) {}

QCoro::Task<void> FuturesDepositBloc::handle(FuturesDepositEvent event) {
  if (std::holds_alternative<FuturesDepositCurrenciesRequested>(event)) {
    co_await onCurrencies();
  } else if (const auto* tokens = std::get_if<FuturesDepositTokensRequested>(&event)) {
    emitState(FuturesDepositLoading{QStringLiteral("Loading tokens...")});
    const GetFuturesTokensParams params = tokens->params;
    const Result<QList<EcoTokenEntity>> answer = co_await useCases_.getTokens->call(params);
    // An empty token list still counts as loaded, unlike an empty currency list, which
    // onCurrencies() turns into an error.
    if (answer) {
      emitState(FuturesDepositTokensLoaded{*answer});
    } else {
      emitState(FuturesDepositError{answer.error(), QStringLiteral("tokens")});
    }
  } else if (const auto* address = std::get_if<FuturesDepositAddressRequested>(&event)) {
    emitState(FuturesDepositLoading{QStringLiteral("Generating FUTURES address...")});
    const GenerateFuturesAddressParams params = address->params;
    const Result<FuturesDepositAddressEntity> answer = co_await useCases_.generateAddress->call(params);
    if (answer) {
      emitState(FuturesDepositAddressGenerated{*answer});
    } else {
      emitState(FuturesDepositError{answer.error(), QStringLiteral("address")});
    }
  } else if (std::holds_alternative<FuturesDepositMonitoringStarted>(event)) {
    // Nothing watches a FUTURES deposit yet: say so rather than wait forever.
    emitState(FuturesDepositLoading{QStringLiteral("Monitoring deposit...")});
    // No co_await stands between the two states, so the loading message is replaced at once. The
    // event's deposit parameters are not read.
    emitState(FuturesDepositError{notAvailableFailure(QStringLiteral("FUTURES deposit monitoring")),
                                  QStringLiteral("monitoring")});
  } else if (std::holds_alternative<FuturesDepositRetryRequested>(event)) {
    // Passed on as a new event; the parameters of the step that failed are not kept, so that step
    // cannot be repeated from here.
    add(FuturesDepositCurrenciesRequested{});
  } else if (std::holds_alternative<FuturesDepositReset>(event)) {
    emitState(FuturesDepositInitial{});
  }
  // FuturesDepositCompletionRequested changes nothing.
}

QCoro::Task<void> FuturesDepositBloc::onCurrencies() {
  emitState(FuturesDepositLoading{QStringLiteral("Loading FUTURES currencies...")});
  const Result<QList<EcoTokenEntity>> currencies = co_await useCases_.getCurrencies->call(NoParams{});
  if (!currencies) {
    emitState(FuturesDepositError{currencies.error(), QStringLiteral("currencies")});
  } else if (currencies->isEmpty()) {
    // A successful answer with no entries leaves nothing to choose, so it is reported as a
    // failure. FuturesDepositCurrenciesLoaded therefore never carries an empty list.
    emitState(FuturesDepositError{ServerFailure(QStringLiteral("No FUTURES currencies available")),
                                  QStringLiteral("currencies")});
  } else {
    emitState(FuturesDepositCurrenciesLoaded{*currencies});
  }
}

}  // namespace qv::wallet
