/*
 * Turns a price or balance request into a loading state, one use case call and a result state.
 * Both lookups write to the same state, so the newer answer replaces the older one, whichever kind
 * it was.
 */
#include "features/wallet/presentation/bloc/currency_price_bloc.h"

namespace qv::wallet {

CurrencyPriceBloc::CurrencyPriceBloc(std::shared_ptr<GetCurrencyPriceUseCase> getPrice,
                                     std::shared_ptr<GetCurrencyWalletBalanceUseCase> getBalance, QObject* parent)
    : Bloc(CurrencyPriceInitial{}, parent), getPrice_(std::move(getPrice)), getBalance_(std::move(getBalance)) {}

QCoro::Task<void> CurrencyPriceBloc::handle(CurrencyPriceEvent event) {
  if (const auto* price = std::get_if<FetchCurrencyPrice>(&event)) {
    emitState(CurrencyPriceLoading{});
    // The same parameters label the answer, so the loaded state names the currency that was asked
    // for.
    const GetCurrencyPriceParams params = price->params;
    const Result<double> answer = co_await getPrice_->call(params);
    if (answer) {
      emitState(CurrencyPriceLoaded{params.currency, *answer});
    } else {
      emitState(CurrencyPriceError{answer.error()});
    }
  } else if (const auto* balance = std::get_if<FetchWalletBalance>(&event)) {
    emitState(CurrencyPriceLoading{});
    const GetCurrencyWalletBalanceParams params = balance->params;
    const Result<double> answer = co_await getBalance_->call(params);
    if (answer) {
      emitState(WalletBalanceLoaded{params.currency, params.walletType, *answer});
    } else {
      emitState(CurrencyPriceError{answer.error()});
    }
  } else {
    // ResetCurrencyData is the one event left; it drops the shown answer without a request.
    emitState(CurrencyPriceInitial{});
  }
}

}  // namespace qv::wallet
