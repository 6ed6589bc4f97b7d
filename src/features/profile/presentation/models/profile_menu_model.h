#pragma once
// What the profile tab's menu shows, worked out without widgets: the badges
// read from the profile, the theme row from the theme state, and the rows in
// order under their bands.

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

#include "features/profile/domain/entities/profile_entity.h"
#include "features/theme/presentation/theme_state.h"

namespace qv {

struct ProfileBadge {
  QString text;
  QColor color;
  bool operator==(const ProfileBadge&) const = default;
};

// "VERIFY ID" in blue until a verification level above 0, then "VERIFIED L" and
// the level in green; without a profile, "VERIFY ID".
ProfileBadge profileKycBadge(const std::optional<ProfileEntity>& profile);
// "ENABLED" in green only when the profile's two-factor record says enabled.
std::optional<ProfileBadge> profileTwoFactorBadge(const std::optional<ProfileEntity>& profile);

struct ProfileThemeRow {
  bool dark = false;
  QString icon;
  QString subtitle;
  bool operator==(const ProfileThemeRow&) const = default;
};

// The theme row as ThemeBloc::darkSwitchOn reads the state: a saved "system"
// shows the switch off whatever the platform's brightness.
ProfileThemeRow profileThemeRow(const ThemeState& state, bool shownThemeIsDark);

// The rows of the menu; each row's action is the owner's.
enum class ProfileMenuAction {
  editProfile,
  kyc,
  wallet,
  security,
  twoFactor,
  theme,
  notifications,
  news,
  support,
  signOut,
};

struct ProfileMenuRowSpec {
  ProfileMenuAction action;
  QString icon;
  QString title;
  QString subtitle;  // the theme row's comes from profileThemeRow
};

struct ProfileMenuBandSpec {
  QString label;
  QList<ProfileMenuRowSpec> rows;
};

// The three bands and their ten rows, in order.
const QList<ProfileMenuBandSpec>& profileMenuBands();

inline const QColor kProfileMenuBlue{0xFF1A73E8u};
inline const QColor kProfileMenuGreen{0xFF10B981u};
inline const QColor kProfileMenuRed{0xFFD93025u};

}  // namespace qv
