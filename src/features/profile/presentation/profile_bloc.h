#pragma once
// The one app-wide state holder of the signed-in user's profile: serves the
// five-minute cache first, fetches, refreshes, updates and switches two-factor
// sign-in off. ProfileService mirrors every loaded profile to the rest of the app.

#include <memory>

#include "core/state/state_holder.h"
#include "core/time/clock.h"
#include "features/profile/data/datasources/profile_cache_manager.h"
#include "features/profile/domain/usecases/get_profile_usecase.h"
#include "features/profile/domain/usecases/toggle_two_factor_usecase.h"
#include "features/profile/domain/usecases/update_profile_usecase.h"
#include "features/profile/presentation/profile_event.h"
#include "features/profile/presentation/profile_state.h"

namespace qv {

class ProfileBloc : public Bloc<ProfileEvent, ProfileState> {
  Q_OBJECT
 public:
  ProfileBloc(std::shared_ptr<GetProfileUseCase> getProfile, std::shared_ptr<UpdateProfileUseCase> updateProfile,
              std::shared_ptr<ToggleTwoFactorUseCase> toggleTwoFactor,
              std::shared_ptr<ProfileCacheManager> cacheManager, const Clock& clock = Clock::system());

 protected:
  QCoro::Task<void> handle(ProfileEvent event) override;

 private:
  QCoro::Task<void> load(bool forceRefresh);
  QCoro::Task<void> refresh();
  QCoro::Task<void> fetchProfileFromApi();
  // Shows the outcome of an update or a two-factor change; success also starts
  // the cache clearing and forced reload, which finish after the handler.
  void changeAnswered(const Result<void>& result);
  QCoro::Task<void> reloadAfterChange();
  QCoro::Task<void> clearCache();
  QCoro::Task<void> reset();

  std::shared_ptr<GetProfileUseCase> getProfile_;
  std::shared_ptr<UpdateProfileUseCase> updateProfile_;
  std::shared_ptr<ToggleTwoFactorUseCase> toggleTwoFactor_;
  std::shared_ptr<ProfileCacheManager> cache_;
  const Clock& clock_;
};

}  // namespace qv
