#pragma once
// The name, avatar and initial that the shell's rail and sidebar show for the
// signed-in user.

#include <QString>
#include <optional>

#include "features/auth/presentation/auth_state.h"
#include "features/profile/domain/entities/profile_entity.h"
#include "features/profile/presentation/profile_state.h"

namespace qv {

struct NavProfile {
  QString displayName = QStringLiteral("Profile");
  std::optional<QString> avatarUrl;

  // The display name's first character in upper case, "U" when it is empty.
  QString initial() const;
  bool operator==(const NavProfile&) const = default;
};

// First and last name, trimmed; else the e-mail address before its first "@"
// (all of it without one).
QString navDisplayName(const QString& firstName, const QString& lastName, const QString& email);

// None for none, empty or "file://" values; http(s) addresses as they are; other
// values under `baseUrl` (a "/" is put between when the value has none).
std::optional<QString> navAvatarUrl(const std::optional<QString>& avatar, const QString& baseUrl);

// From the profile service's current profile, else the profile state's, else the
// signed-in user; "Profile" without an avatar when there is none of them.
NavProfile resolveNavProfile(const std::optional<ProfileEntity>& currentProfile, const ProfileState& profileState,
                             const AuthState& authState, const QString& baseUrl);

}  // namespace qv
