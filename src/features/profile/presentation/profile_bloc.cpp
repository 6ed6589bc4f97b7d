/*
 * Turns profile events into calls on the use cases and the cache, and reports progress and outcome
 * as emitted states. A load may answer from the cache; otherwise it ends in the same fetch as a
 * refresh, which stores the record before showing it. Updates and two-factor changes share one
 * ending, which on success queues a forced load through the event queue. A failed use case becomes
 * ProfileError with its message.
 */
#include "features/profile/presentation/profile_bloc.h"

namespace qv {

ProfileBloc::ProfileBloc(std::shared_ptr<GetProfileUseCase> getProfile,
                         std::shared_ptr<UpdateProfileUseCase> updateProfile,
                         std::shared_ptr<ToggleTwoFactorUseCase> toggleTwoFactor,
                         std::shared_ptr<ProfileCacheManager> cacheManager, const Clock& clock)
    : Bloc(ProfileInitial{}),
      getProfile_(std::move(getProfile)),
      updateProfile_(std::move(updateProfile)),
      toggleTwoFactor_(std::move(toggleTwoFactor)),
      cache_(std::move(cacheManager)),
      clock_(clock) {}

QCoro::Task<void> ProfileBloc::handle(ProfileEvent event) {
  if (auto* e = std::get_if<ProfileLoadRequested>(&event)) {
    co_await load(e->forceRefresh);
  } else if (std::holds_alternative<ProfileAutoFetchRequested>(event)) {
    co_await load(false);
  } else if (std::holds_alternative<ProfileRefreshRequested>(event)) {
    co_await refresh();
  } else if (auto* e = std::get_if<ProfileUpdateRequested>(&event)) {
    emitState(ProfileUpdating{});
    // The event is this coroutine's own copy, so its params can be moved out.
    const Result<void> result = co_await updateProfile_->call(std::move(e->params));
    changeAnswered(result);
  } else if (auto* e = std::get_if<ProfileTwoFactorToggleRequested>(&event)) {
    emitState(ProfileUpdating{});
    const ToggleTwoFactorParams params{e->enabled};
    const Result<void> result = co_await toggleTwoFactor_->call(params);
    changeAnswered(result);
  } else if (std::holds_alternative<ProfileClearCacheRequested>(event)) {
    co_await clearCache();
  } else if (std::holds_alternative<ProfileResetRequested>(event)) {
    co_await reset();
  }
}

QCoro::Task<void> ProfileBloc::load(bool forceRefresh) {
  if (!forceRefresh) {
    if (std::optional<ProfileModel> cached = co_await cache_->getCachedProfile()) {
      std::optional<QDateTime> storedAt = co_await cache_->getCacheTimestamp();
      emitState(ProfileLoaded{ProfileEntity(*cached), true, std::move(storedAt)});
      co_return;
    }
  }
  co_await fetchProfileFromApi();
}

QCoro::Task<void> ProfileBloc::refresh() {
  // Copied out before the next emit replaces the state. Only ProfileLoaded supplies a profile: a
  // refresh after an error carries none.
  std::optional<ProfileEntity> shown;
  if (const auto* loaded = std::get_if<ProfileLoaded>(&state())) shown = loaded->profile;
  emitState(ProfileRefreshing{std::move(shown)});
  co_await fetchProfileFromApi();
}

QCoro::Task<void> ProfileBloc::fetchProfileFromApi() {
  emitState(ProfileLoading{});
  Result<ProfileModel> fetched = co_await getProfile_->call(NoParams{});
  if (!fetched) {
    // A failed fetch leaves the cache as it was.
    emitState(ProfileError{fetched.error().message()});
    co_return;
  }
  // The wire record is cached whole, so the cached copy loses none of its fields.
  co_await cache_->cacheProfile(*fetched);
  emitState(ProfileLoaded{ProfileEntity(*fetched), false, clock_.now()});
}

void ProfileBloc::changeAnswered(const Result<void>& result) {
  if (!result) {
    emitState(ProfileError{result.error().message()});
    return;
  }
  emitState(ProfileUpdateSuccess{});
  // Started, not awaited, so the handler can finish first. A closed bloc starts no reload.
  if (!isClosed()) start(reloadAfterChange());
}

QCoro::Task<void> ProfileBloc::reloadAfterChange() {
  // The forced load skips the cache anyway; clearing first matters if that fetch fails, as a later
  // plain load would otherwise serve the profile from before the change.
  co_await cache_->clearCache();
  add(ProfileLoadRequested{true});
}

QCoro::Task<void> ProfileBloc::clearCache() {
  co_await cache_->clearCache();
  emitState(ProfileCacheCleared{});
}

QCoro::Task<void> ProfileBloc::reset() {
  // Cleared before the state changes, so a load sent in answer to ProfileInitial cannot find the
  // old profile.
  co_await cache_->clearCache();
  emitState(ProfileInitial{});
}

}  // namespace qv
