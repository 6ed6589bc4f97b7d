/*
 * Runs one use case per SPOT deposit request and lets show() turn its Result into the matching
 * loaded state or an error. The loading state is emitted once, ahead of the branches that fetch
 * something. No step checks that an earlier one took place, so each event must carry the complete
 * parameters of its request.
 */
#include "features/wallet/presentation/bloc/spot_deposit_bloc.h"

namespace qv::wallet {

SpotDepositBloc::SpotDepositBloc(SpotDepositUseCases useCases, QObject* parent)
    : Bloc(SpotDepositInitial{}, parent), useCases_(std::move(useCases)) {}

QCoro::Task<void> SpotDepositBloc::handle(SpotDepositEvent event) {
  // These two make no request, so they must return before the loading state below, which nothing
  // would then replace.
  if (std::holds_alternative<SpotDepositVerificationStopped>(event) ||
      std::holds_alternative<SpotDepositReset>(event)) {
    emitState(SpotDepositInitial{});
    co_return;
  }
  emitState(SpotDepositLoading{});
  if (std::holds_alternative<SpotCurrenciesRequested>(event)) {
    // The template argument names the state for success; the value type is deduced from the
    // Result.
    show<SpotCurrenciesLoaded>(co_await useCases_.getCurrencies->call(NoParams{}));
  } else if (const auto* networks = std::get_if<SpotNetworksRequested>(&event)) {
    const GetSpotNetworksParams params = networks->params;
    show<SpotNetworksLoaded>(co_await useCases_.getNetworks->call(params));
  } else if (const auto* address = std::get_if<SpotDepositAddressRequested>(&event)) {
    const GenerateSpotDepositAddressParams params = address->params;
    show<SpotDepositAddressGenerated>(co_await useCases_.generateAddress->call(params));
  } else if (const auto* created = std::get_if<SpotDepositCreated>(&event)) {
    const CreateSpotDepositParams params = created->params;
    show<SpotDepositSubmitted>(co_await useCases_.createDeposit->call(params));
  } else if (const auto* verification = std::get_if<SpotDepositVerificationStarted>(&event)) {
    const VerifySpotDepositParams params = verification->params;
    show<SpotDepositVerified>(co_await useCases_.verifyDeposit->call(params));
  }
}

}  // namespace qv::wallet
