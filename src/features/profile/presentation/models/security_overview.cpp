/*
 * Builds the content of the security page in one pass. The score, its band and its colour are
 * taken from the service, while two-factor, email and phone are each reduced to a yes or no from
 * the current profile. Those three flags feed both the breakdown and the recommendations, so an
 * item that earns points is not recommended as well.
 */
#include "features/profile/presentation/models/security_overview.h"

#include "features/profile/presentation/profile_service.h"
#include "features/profile/presentation/utils/two_factor_texts.h"

namespace qv {

namespace {

bool securityTwoFactorOn(const std::optional<ProfileEntity>& profile) {
  // A missing profile, a missing two-factor record and a flag that is not set all count as off.
  return profile && profile->twoFactor && profile->twoFactor->enabled.value_or(false);
}

SecurityScoreRow securityRow(const QString& label, bool met, int points) {
  return {label, met, QStringLiteral("+%1 points").arg(met ? points : 0)};
}

}  // namespace

SecurityOverview SecurityOverview::of(const ProfileService& service, const ProfileState& state) {
  SecurityOverview o;
  const std::optional<ProfileEntity>& current = service.currentProfile();
  o.score = service.securityScore();
  o.band = service.getSecurityScoreText();
  o.colorName = service.getSecurityScoreColor();
  // The limit is inclusive: 80 gets the first text, 79 the second.
  o.line = o.score >= 80 ? QStringLiteral("Your account is well protected")
                         : QStringLiteral("Improve your security by enabling 2FA");
  const bool twoFactor = securityTwoFactorOn(current);
  const bool email = current && current->emailVerified;
  const bool phone = current && ProfileService::hasPhoneNumber(*current);
  // These points are display texts that come to 70 when all are met. The score is not summed from
  // them, so changing a number here leaves the score as it was.
  o.breakdown = {securityRow(QStringLiteral("Two-Factor Authentication"), twoFactor, 30),
                 securityRow(QStringLiteral("Email Verification"), email, 20),
                 securityRow(QStringLiteral("Phone Verification"), phone, 20)};

  std::optional<ProfileEntity> shown = current;
  // The loaded profile replaces the service's for the two-factor row only, so that row can differ
  // from the breakdown while the two profiles differ.
  if (const auto* loaded = std::get_if<ProfileLoaded>(&state)) shown = loaded->profile;
  o.twoFactorEnabled = securityTwoFactorOn(shown);
  // Reading shown and its two-factor record is valid only in the enabled branch, because the flag
  // is true only when both are there.
  o.twoFactorSubtitle = o.twoFactorEnabled
                            ? QStringLiteral("Enabled with ") + twoFactorMethodDisplayName(shown->twoFactor->type) +
                                  QStringLiteral(" - Your account is protected")
                            : QStringLiteral("Disabled - Set up 2FA to secure your account");

  using Kind = SecurityRecommendation::Kind;
  if (!twoFactor)
    o.recommendations.append({Kind::twoFactor, QStringLiteral("Enable Two-Factor Authentication"),
                              QStringLiteral("Add an extra layer of security to your account"),
                              QStringLiteral("Enable 2FA")});
  if (!email)
    o.recommendations.append({Kind::email, QStringLiteral("Verify Your Email Address"),
                              QStringLiteral("Email verification helps secure your account"),
                              QStringLiteral("Verify Email")});
  if (!phone)
    o.recommendations.append({Kind::phone, QStringLiteral("Add Phone Number"),
                              QStringLiteral("Phone verification provides additional security"),
                              QStringLiteral("Add Phone")});
  // Reached with an empty list only when all three flags are met, so the page has at least one
  // entry to show.
  if (o.recommendations.isEmpty())
    o.recommendations.append({Kind::allMet, QStringLiteral("Your Account is Well Protected"),
                              QStringLiteral("You've enabled all recommended security features"), QString()});
  return o;
}

}  // namespace qv
