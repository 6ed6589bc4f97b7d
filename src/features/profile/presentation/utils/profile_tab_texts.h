#pragma once
// What the profile tab says about the trader and the account it shows, worked
// out from the records alone so tests read it without widgets: the name, its
// initials, the identity-verification badge, the account band's caption and the
// login line.

#include <QRgb>
#include <QString>
#include <optional>

#include "features/forex/data/models/forex_account.h"
#include "features/profile/domain/entities/profile_entity.h"
#include "features/profile/presentation/profile_state.h"

namespace qv {

struct ProfileTabColors {
  static constexpr QRgb kAccentBlue = 0xFF1A73E8;     // the accent, a profit of 0 or more
  static constexpr QRgb kLossRed = 0xFFD93025;        // a loss
  static constexpr QRgb kVerifiedGreen = 0xFF10B981;  // a verified status
};

// The identity-verification chip: "VERIFY ID" in blue, or "VERIFIED L<level>" in green.
struct KycBadge {
  QString text;
  QRgb color = ProfileTabColors::kAccentBlue;
  bool operator==(const KycBadge&) const = default;

  static KycBadge of(const std::optional<ProfileEntity>& profile);
};

// The trader as the tab's header shows them.
struct ProfileIdentity {
  static inline const QString kFallbackName = QStringLiteral("Trader");

  QString displayName;  // first and last name, trimmed; "Trader" without one
  QString email;        // empty without a profile
  QString initials;     // the first letters of the first two words, upper-cased
  KycBadge badge;
  bool operator==(const ProfileIdentity&) const = default;

  static ProfileIdentity of(const std::optional<ProfileEntity>& profile);
};

// The profile of a loaded state, else the one the service holds.
std::optional<ProfileEntity> shownProfile(const ProfileState& state, const std::optional<ProfileEntity>& current);

// The first character of each of the first two words of `name`, upper-cased;
// "TR" for an empty name.
QString profileInitials(const QString& name);

// Whether an account's type reads as a live account in any letter case.
bool isLiveAccountType(const QString& type);

// "TRADING ACCOUNT", or "TRADING ACCOUNT · <number> (LIVE|DEMO 1:<leverage or 100>)".
QString tradingAccountCaption(const std::optional<ForexAccount>& account);

// The header's second line with an account: "Login: <number>", and the MT5 login
// when there is one (empty otherwise).
struct ProfileLoginLine {
  QString login;  // "Login: A1"
  QString mt5;    // "· MT5 #12345678", or empty
  bool operator==(const ProfileLoginLine&) const = default;

  static ProfileLoginLine of(const ForexAccount& account);
};

}  // namespace qv
