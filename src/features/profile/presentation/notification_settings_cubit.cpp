/*
 * Moves the state behind three notification switches through its life: seeded from the profile
 * service, changed locally by the toggles, then sent as one set by save(). A save emits saving
 * before the request and success or error after it, so listeners can follow both ends. After a
 * success the profile service is asked to refresh before the outcome is emitted.
 */
#include "features/profile/presentation/notification_settings_cubit.h"

#include "core/async/shared_task.h"
#include "features/profile/presentation/profile_service.h"

namespace qv {

namespace {

// Wraps the shared run in a task for start(), so one save is awaited both there and by the caller
// of save() and the request goes out once.
QCoro::Task<void> awaitRun(SharedTask<void> run) {
  co_await run;
}

}  // namespace

NotificationSettingsCubit::NotificationSettingsCubit(std::shared_ptr<UpdateNotificationSettingsUseCase> updateSettings,
                                                     std::shared_ptr<ProfileService> profileService)
    : Cubit<NotificationSettingsState>(NotificationSettingsState{}),
      updateSettings_(std::move(updateSettings)),
      profileService_(std::move(profileService)) {}

void NotificationSettingsCubit::initialize() {
  std::optional<NotificationSettingsEntity> prefs;
  if (profileService_ && profileService_->currentProfile())
    prefs = profileService_->currentProfile()->notificationSettings;
  // Off covers a missing service, a missing profile and an unset field alike: with no profile the
  // state becomes false, false, false, although its defaults have email and push on.
  const auto on = [&](std::optional<bool> NotificationSettingsEntity::*field) {
    return prefs && ((*prefs).*field).value_or(false);
  };
  emitState({on(&NotificationSettingsEntity::email), on(&NotificationSettingsEntity::sms),
             on(&NotificationSettingsEntity::push), NotificationSettingsStatus::ready, std::nullopt});
}

void NotificationSettingsCubit::toggleEmail(bool value) {
  emitState(state().copyWith({.email = value}));
}
void NotificationSettingsCubit::toggleSms(bool value) {
  emitState(state().copyWith({.sms = value}));
}
void NotificationSettingsCubit::togglePush(bool value) {
  emitState(state().copyWith({.push = value}));
}

QCoro::Task<void> NotificationSettingsCubit::save() {
  SharedTask<void> run(runSave());
  // Counted as a running handler, so destroyWhenIdle() waits for it.
  start(awaitRun(run));
  co_await run;
}

QCoro::Task<void> NotificationSettingsCubit::runSave() {
  emitState(state().copyWith({.status = NotificationSettingsStatus::saving}));
  // A copy made before the suspension, so a later toggle cannot change what this request sends.
  const NotificationSettingsEntity prefs{state().email, state().sms, state().push};
  const Result<void> saved = co_await updateSettings_->call(prefs);
  if (saved) {
    // So the published profile carries the new preferences.
    if (profileService_) profileService_->refreshProfile();
    emitState(state().copyWith({.status = NotificationSettingsStatus::success}));
  } else {
    // The switches keep the user's choice after a failure, so save() can be called again.
    emitState(state().copyWith({.status = NotificationSettingsStatus::error, .errorMessage = saved.error().message()}));
  }
}

}  // namespace qv
