#pragma once
// Holds the e-mail, SMS and push preferences while the preferences page is open:
// starts from the current profile, lets the page switch each one and saves all
// three through the profile update. Each page gets a new instance.

#include <memory>

#include "core/state/state_holder.h"
#include "features/profile/domain/usecases/update_notification_settings_usecase.h"
#include "features/profile/presentation/notification_settings_state.h"

namespace qv {

class ProfileService;

class NotificationSettingsCubit : public Cubit<NotificationSettingsState> {
  Q_OBJECT
 public:
  NotificationSettingsCubit(std::shared_ptr<UpdateNotificationSettingsUseCase> updateSettings,
                            std::shared_ptr<ProfileService> profileService);

  // Takes the preferences of the current profile; a missing value reads as off.
  void initialize();
  void toggleEmail(bool value);
  void toggleSms(bool value);
  void togglePush(bool value);
  // Stores the three preferences; completes once the outcome state is emitted.
  // The holder stays alive until the save ends even when its page closes first.
  QCoro::Task<void> save();

 private:
  QCoro::Task<void> runSave();

  std::shared_ptr<UpdateNotificationSettingsUseCase> updateSettings_;
  std::shared_ptr<ProfileService> profileService_;
};

}  // namespace qv
