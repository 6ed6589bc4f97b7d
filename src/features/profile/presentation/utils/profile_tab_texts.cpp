/*
 * Derives the profile tab's texts from the records passed in, keeping no state between calls.
 * ProfileIdentity::of ties the header together: it settles the display name first, then takes the
 * initials from it and adds the badge. A missing profile, name or account gives a fixed fallback
 * text.
 */
#include "features/profile/presentation/utils/profile_tab_texts.h"

#include <QRegularExpression>

#include "features/profile/presentation/models/profile_menu_model.h"

namespace qv {

KycBadge KycBadge::of(const std::optional<ProfileEntity>& profile) {
  const ProfileBadge badge = profileKycBadge(profile);
  return {badge.text, badge.color.rgba()};
}

ProfileIdentity ProfileIdentity::of(const std::optional<ProfileEntity>& profile) {
  ProfileIdentity identity;
  if (profile) {
    // Trimming drops the joining space when one part is empty: "" and "Lee" give "Lee".
    identity.displayName = (profile->firstName + QLatin1Char(' ') + profile->lastName).trimmed();
    identity.email = profile->email;
  }
  // Must precede the initials: without a name they come from "Trader" and read "T", not "TR".
  if (identity.displayName.isEmpty()) identity.displayName = kFallbackName;
  identity.initials = profileInitials(identity.displayName);
  identity.badge = KycBadge::of(profile);
  return identity;
}

std::optional<ProfileEntity> shownProfile(const ProfileState& state, const std::optional<ProfileEntity>& current) {
  if (const auto* loaded = std::get_if<ProfileLoaded>(&state)) return loaded->profile;
  // Loading, updating and error states land here, so the header keeps the current profile
  // meanwhile.
  return current;
}

QString profileInitials(const QString& name) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
  if (words.isEmpty()) return QStringLiteral("TR");
  QString initials;
  // "anna maria lee" gives "AM"; a single word gives one letter.
  for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i) initials += words[i].left(1).toUpper();
  return initials;
}

bool isLiveAccountType(const QString& type) {
  return type.toUpper() == u"LIVE";
}

QString tradingAccountCaption(const std::optional<ForexAccount>& account) {
  static const QString caption = QStringLiteral("TRADING ACCOUNT");
  if (!account) return caption;
  // Account A1 of type "live" without a leverage reads "TRADING ACCOUNT · A1 (LIVE 1:100)"; any
  // other type reads DEMO.
  return caption + QStringLiteral(" \u00B7 ") + account->accountId + QStringLiteral(" (") +
         (isLiveAccountType(account->type) ? QStringLiteral("LIVE") : QStringLiteral("DEMO")) + QStringLiteral(" 1:") +
         QString::number(account->leverage.value_or(100)) + QLatin1Char(')');
}

ProfileLoginLine ProfileLoginLine::of(const ForexAccount& account) {
  ProfileLoginLine line{QStringLiteral("Login: ") + account.accountId, {}};
  if (account.mt5Login && !account.mt5Login->isEmpty()) line.mt5 = QStringLiteral("\u00B7 MT5 #") + *account.mt5Login;
  return line;
}

}  // namespace qv
