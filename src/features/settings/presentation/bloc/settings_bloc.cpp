/*
 * Turns settings events into states: handle() picks a path by event type, and the loading paths
 * ask the use case and emit what came back. The first load races its request against a clock timer
 * through a shared flag. A refresh changes the state only on success, while a reload also reports
 * failure in the state.
 */
#include "features/settings/presentation/bloc/settings_bloc.h"

namespace qv {

SettingsBloc::SettingsBloc(std::shared_ptr<GetSettingsUseCase> getSettings, Clock& clock)
    : Bloc(SettingsInitial{}), getSettings_(std::move(getSettings)), clock_(clock) {}

bool SettingsBloc::isPreparing(const SettingsState& state) {
  return std::holds_alternative<SettingsInitial>(state) || std::holds_alternative<SettingsLoading>(state);
}

bool SettingsBloc::lacksServerSettings(const SettingsState& state) {
  // SettingsLoaded alone is not enough, because the bootstrap uses the same type and differs only
  // in isFallback.
  if (const auto* loaded = std::get_if<SettingsLoaded>(&state)) return loaded->isFallback;
  return std::holds_alternative<SettingsError>(state);
}

QCoro::Task<void> SettingsBloc::handle(SettingsEvent event) {
  if (std::holds_alternative<SettingsLoadRequested>(event)) {
    co_await loadWithLimit();
  } else if (std::holds_alternative<SettingsRefreshRequested>(event)) {
    co_await refresh();
  } else if (std::holds_alternative<SettingsClearCacheRequested>(event)) {
    emitState(SettingsLoading{QStringLiteral("Clearing cache...")});
    co_await reload();
  } else {
    emitState(SettingsLoading{QStringLiteral("Updating settings...")});
  }
}

QCoro::Task<void> SettingsBloc::loadWithLimit() {
  emitState(SettingsLoading{QStringLiteral("Loading settings...")});
  // Whichever comes first, the answer or the limit, decides the state.
  auto settled = std::make_shared<bool>(false);
  // The callback holds its own share of the flag, so the flag stays valid even if this coroutine
  // has finished. An answer after 5 s sets it, and a callback at 22 s then returns at once; an
  // answer after 30 s finds it set and leaves the fallback in place.
  const auto limit = clock_.singleShot(kFirstLoadLimitMs, this, [this, settled] {
    if (*settled) return;
    *settled = true;
    emitState(SettingsLoaded{SettingsEntity::minimalForexBootstrap(clock_.now()), true});
  });
  const Result<SettingsEntity> result = co_await getSettings_->call({.forceRefresh = true, .backgroundUpdate = false});
  if (*settled) {
    // The fallback shows. The repository has stored a late answer; a late failure
    // leaves the shell without server settings, to be asked for again.
    if (!result && !isClosed()) emit quietLoadFailed();
    co_return;
  }
  *settled = true;
  if (result) {
    emitState(SettingsLoaded{*result, false});
  } else {
    emitState(SettingsError{result.error().message()});
  }
}

QCoro::Task<void> SettingsBloc::refresh() {
  // No loading state is emitted first, so the settings already shown stay in place while the
  // request runs.
  const Result<SettingsEntity> result = co_await getSettings_->call({.forceRefresh = true, .backgroundUpdate = true});
  if (result) {
    emitState(SettingsLoaded{*result, false});
  } else if (!isClosed()) {
    emit quietLoadFailed();
  }
}

// Has no time limit, unlike the first load: the loading state stays until the request settles.
QCoro::Task<void> SettingsBloc::reload() {
  const Result<SettingsEntity> result = co_await getSettings_->call({.forceRefresh = true, .backgroundUpdate = false});
  if (result) {
    emitState(SettingsLoaded{*result, false});
  } else {
    emitState(SettingsError{result.error().message()});
  }
}

}  // namespace qv
