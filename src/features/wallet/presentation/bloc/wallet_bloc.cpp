/*
 * Turns wallet events into states around two kept values, the wallets by type and their summary. A
 * load, a refresh or a summary request stores its answer first and then publishes a snapshot of
 * both values through loaded(). The three lookups end in showSelection and leave the kept values
 * alone. An error replaces the shown state but not the stored wallets, which is how clearing it
 * can bring them back.
 */
#include "features/wallet/presentation/bloc/wallet_bloc.h"

namespace qv::wallet {

namespace {

// Makes a single wallet a list of one, so that the single lookups can end in showSelection like
// the lookup by type. A failure passes through with its own error.
Result<QList<WalletEntity>> asList(const Result<WalletEntity>& answer) {
  if (!answer) return fail(answer.error());
  return QList<WalletEntity>{*answer};
}

}  // namespace

WalletBloc::WalletBloc(WalletUseCases useCases, QObject* parent)
    : Bloc(WalletInitial{}, parent), useCases_(std::move(useCases)) {}

// Without an argument the selection is empty, so a load or refresh also drops the answer of an
// earlier lookup from the state.
WalletLoaded WalletBloc::loaded(std::optional<QList<WalletEntity>> selection) const {
  return WalletLoaded{wallets_, summary_, std::move(selection)};
}

QCoro::Task<void> WalletBloc::handle(WalletEvent event) {
  if (std::holds_alternative<GetWalletsEvent>(event)) {
    co_await onGetWallets();
  } else if (std::holds_alternative<GetWalletPerformanceEvent>(event)) {
    co_await onGetWalletPerformance();
  } else if (std::holds_alternative<RefreshWalletsEvent>(event)) {
    co_await onRefreshWallets();
  } else if (std::holds_alternative<ClearWalletErrorEvent>(event)) {
    onClearWalletError();
  } else if (const auto* byType = std::get_if<GetWalletsByTypeEvent>(&event)) {
    emitState(WalletLoading{});
    const Result<QList<WalletEntity>> answer = co_await useCases_.getWalletsByType->call(byType->type);
    showSelection(answer);
  } else if (const auto* one = std::get_if<GetWalletEvent>(&event)) {
    emitState(WalletLoading{});
    const GetWalletParams params = one->params;
    const Result<WalletEntity> answer = co_await useCases_.getWallet->call(params);
    showSelection(asList(answer));
  } else if (const auto* byId = std::get_if<GetWalletByIdEvent>(&event)) {
    emitState(WalletLoading{});
    const QString id = byId->id;
    const Result<WalletEntity> answer = co_await useCases_.getWalletById->call(id);
    showSelection(asList(answer));
  }
}

QCoro::Task<void> WalletBloc::onGetWallets() {
  if (!isLoaded()) emitState(WalletLoading{});
  const Result<WalletsByType> wallets = co_await useCases_.getWallets->call(NoParams{});
  if (!wallets) {
    emitState(WalletError{wallets.error().message()});
    co_return;
  }
  wallets_ = *wallets;
  emitState(loaded());
  // Asked for after the wallets are published, so they don't wait for it, and skipped once a
  // summary is kept. The holder may have been closed during the co_await, hence the check.
  if (!summary_ && !isClosed()) add(GetWalletPerformanceEvent{});
}

QCoro::Task<void> WalletBloc::onGetWalletPerformance() {
  // Read before WalletLoading is emitted: that replaces the loaded state, and isLoaded() would
  // then answer false.
  const bool wasLoaded = isLoaded();
  if (!wasLoaded) emitState(WalletLoading{});
  const Result<WalletPerformance> summary = co_await useCases_.getWalletPerformance->call(NoParams{});
  if (!summary) {
    // Wallets on screen stay; only a summary asked for on its own reports its failure.
    if (!wasLoaded) emitState(WalletError{summary.error().message()});
    co_return;
  }
  summary_ = *summary;
  emitState(loaded());
}

QCoro::Task<void> WalletBloc::onRefreshWallets() {
  const Result<WalletsByType> wallets = co_await useCases_.getWallets->call(NoParams{});
  if (!wallets) co_return;  // a background refresh keeps what is shown
  wallets_ = *wallets;
  emitState(loaded());
}

void WalletBloc::onClearWalletError() {
  // Kept wallets are shown again without a request. With none, either because no load succeeded or
  // because the answer was empty, the state goes back to the start.
  if (wallets_.isEmpty()) {
    emitState(WalletInitial{});
  } else {
    emitState(loaded());
  }
}

void WalletBloc::showSelection(const Result<QList<WalletEntity>>& answer) {
  if (!answer) {
    emitState(WalletError{answer.error().message()});
    return;
  }
  emitState(loaded(*answer));
}

}  // namespace qv::wallet
