/*
 * Maps a two-factor method code to the wording shown for it. Both functions compare the exact
 * upper-case codes in turn and fall through to a general text, so an unrecognised code still
 * yields something to show.
 */
#include "features/profile/presentation/utils/two_factor_texts.h"

namespace qv {

// An empty optional equals none of the strings, so a missing method ends at the last line, as
// "app" in lower case would.
QString twoFactorMethodDisplayName(const std::optional<QString>& method) {
  if (method == QStringLiteral("APP")) return QStringLiteral("Authenticator App");
  if (method == QStringLiteral("SMS")) return QStringLiteral("SMS");
  if (method == QStringLiteral("EMAIL")) return QStringLiteral("Email");
  return QStringLiteral("Unknown Method");
}

QString twoFactorSetupInstructions(const QString& method) {
  if (method == QStringLiteral("APP"))
    return QStringLiteral("Scan the QR code below with your authenticator app or enter the secret key manually.");
  if (method == QStringLiteral("SMS"))
    return QStringLiteral("We'll send a verification code to your registered phone number.");
  if (method == QStringLiteral("EMAIL"))
    return QStringLiteral("We'll send a verification code to your registered email address.");
  return QStringLiteral("Follow the instructions to set up two-factor authentication.");
}

}  // namespace qv
