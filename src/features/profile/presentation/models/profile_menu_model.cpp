/*
 * Turns a profile and a theme state into the texts, icons and colours of the profile menu, and
 * holds the fixed table of its rows. The badge and theme functions keep no state, so their result
 * depends on their arguments; the table is the one thing kept between calls. The theme row has no
 * subtitle in the table because its text changes with the state and comes from profileThemeRow.
 */
#include "features/profile/presentation/models/profile_menu_model.h"

#include "features/theme/presentation/theme_bloc.h"

namespace qv {

ProfileBadge profileKycBadge(const std::optional<ProfileEntity>& profile) {
  // A missing profile and a profile without a level both count as level 0 and get the VERIFY ID
  // badge, as a negative level would; level 2 gives "VERIFIED L2".
  const int level = profile ? profile->kycLevel.value_or(0) : 0;
  if (level > 0) return {QStringLiteral("VERIFIED L%1").arg(level), kProfileMenuGreen};
  return {QStringLiteral("VERIFY ID"), kProfileMenuBlue};
}

std::optional<ProfileBadge> profileTwoFactorBadge(const std::optional<ProfileEntity>& profile) {
  // Each test guards the next one, so the two-factor record is read only when it is there. An
  // enabled flag that is not set counts as off.
  if (!profile || !profile->twoFactor || !profile->twoFactor->enabled.value_or(false)) return std::nullopt;
  return ProfileBadge{QStringLiteral("ENABLED"), kProfileMenuGreen};
}

ProfileThemeRow profileThemeRow(const ThemeState& state, bool shownThemeIsDark) {
  // The flag, the icon and the subtitle all follow from this one answer, so they can't contradict
  // each other.
  if (ThemeBloc::darkSwitchOn(state, shownThemeIsDark))
    return {true, QStringLiteral("dark_mode"), QStringLiteral("MT5 Dark theme active")};
  return {false, QStringLiteral("light_mode"), QStringLiteral("MT5 Light theme active")};
}

const QList<ProfileMenuBandSpec>& profileMenuBands() {
  using A = ProfileMenuAction;
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers that hold on to it.
  static const QList<ProfileMenuBandSpec> bands{
      {QStringLiteral("ACCOUNT & SECURITY"),
       {
           {A::editProfile, QStringLiteral("person_outline"), QStringLiteral("Personal Information"),
            QStringLiteral("Edit name, phone, address and profile details")},
           {A::kyc, QStringLiteral("shield"), QStringLiteral("Identity Verification (KYC)"),
            QStringLiteral("Verification level and document status")},
           {A::wallet, QStringLiteral("account_balance_wallet"), QStringLiteral("Trading Accounts & Wallet"),
            QStringLiteral("Manage Live/Demo accounts, leverage and transfers")},
           {A::security, QStringLiteral("lock_outline"), QStringLiteral("Password & Security"),
            QStringLiteral("Change password and active sessions")},
           {A::twoFactor, QStringLiteral("phonelink_lock"), QStringLiteral("Two-Factor Authentication (2FA)"),
            QStringLiteral("Protect withdrawals and account login")},
       }},
      {QStringLiteral("TERMINAL PREFERENCES"),
       {
           {A::theme, QStringLiteral("dark_mode"), QStringLiteral("Dark Terminal Theme"), {}},
           {A::notifications, QStringLiteral("notifications"), QStringLiteral("Notifications & Price Alerts"),
            QStringLiteral("Execution fills, margin calls and deposits")},
           {A::news, QStringLiteral("newspaper"), QStringLiteral("Market News & Analysis"),
            QStringLiteral("Economic calendar and FX headlines")},
       }},
      {QStringLiteral("SUPPORT & SESSION"),
       {
           {A::support, QStringLiteral("support_agent"), QStringLiteral("Support Desk & Tickets"),
            QStringLiteral("24/7 trading, deposit and withdrawal support")},
           {A::signOut, QStringLiteral("logout"), QStringLiteral("Sign Out"),
            QStringLiteral("Disconnect terminal session on this device")},
       }},
  };
  return bands;
}

}  // namespace qv
