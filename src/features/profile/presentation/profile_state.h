#pragma once
// States of the profile state holder; all compare by value over their fields.

#include <QDateTime>
#include <QString>
#include <optional>
#include <variant>

#include "features/profile/domain/entities/profile_entity.h"

namespace qv {

// Nothing loaded since start or since the last reset.
struct ProfileInitial {
  bool operator==(const ProfileInitial&) const = default;
};
// A network fetch is under way.
struct ProfileLoading {
  bool operator==(const ProfileLoading&) const = default;
};
// `cacheTimestamp` is the time stored with the cache when `fromCache`, else the
// local time of the fetch.
struct ProfileLoaded {
  ProfileEntity profile;
  bool fromCache = false;
  std::optional<QDateTime> cacheTimestamp;
  bool operator==(const ProfileLoaded&) const = default;
};
// A refresh started; carries the profile loaded before it, so screens keep showing it.
struct ProfileRefreshing {
  std::optional<ProfileEntity> profile;
  bool operator==(const ProfileRefreshing&) const = default;
};
// An update or a two-factor change is under way.
struct ProfileUpdating {
  bool operator==(const ProfileUpdating&) const = default;
};
struct ProfileUpdateSuccess {
  bool operator==(const ProfileUpdateSuccess&) const = default;
};
struct ProfileError {
  QString message;
  bool operator==(const ProfileError&) const = default;
};
struct ProfileCacheCleared {
  bool operator==(const ProfileCacheCleared&) const = default;
};

using ProfileState = std::variant<ProfileInitial, ProfileLoading, ProfileLoaded, ProfileRefreshing, ProfileUpdating,
                                  ProfileUpdateSuccess, ProfileError, ProfileCacheCleared>;

}  // namespace qv
