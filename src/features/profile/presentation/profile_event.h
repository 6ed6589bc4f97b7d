#pragma once
// Events of the profile state holder; all compare by value.

#include <variant>

#include "features/profile/domain/usecases/update_profile_usecase.h"

namespace qv {

// The cached profile while it is fresh, else a fetch; `forceRefresh` always fetches.
struct ProfileLoadRequested {
  bool forceRefresh = false;
  bool operator==(const ProfileLoadRequested&) const = default;
};
// A load that serves a fresh cache (sent through ProfileService::autoFetchProfile).
struct ProfileAutoFetchRequested {
  bool operator==(const ProfileAutoFetchRequested&) const = default;
};
// A fetch that skips the cache and keeps showing the profile meanwhile.
struct ProfileRefreshRequested {
  bool operator==(const ProfileRefreshRequested&) const = default;
};
struct ProfileUpdateRequested {
  UpdateProfileParams params;
  bool operator==(const ProfileUpdateRequested&) const = default;
};
// The security page only ever sends this to switch two-factor sign-in off.
struct ProfileTwoFactorToggleRequested {
  bool enabled = false;
  bool operator==(const ProfileTwoFactorToggleRequested&) const = default;
};
struct ProfileClearCacheRequested {
  bool operator==(const ProfileClearCacheRequested&) const = default;
};
struct ProfileResetRequested {
  bool operator==(const ProfileResetRequested&) const = default;
};

using ProfileEvent =
    std::variant<ProfileLoadRequested, ProfileAutoFetchRequested, ProfileRefreshRequested, ProfileUpdateRequested,
                 ProfileTwoFactorToggleRequested, ProfileClearCacheRequested, ProfileResetRequested>;

}  // namespace qv
