#pragma once
// Texts of the two-factor method shared by the security page and the setup wizard.

#include <QString>
#include <optional>

namespace qv {

// "Authenticator App", "SMS", "Email", else "Unknown Method".
QString twoFactorMethodDisplayName(const std::optional<QString>& method);
// What step 2 of the wizard asks the user to do for `method`.
QString twoFactorSetupInstructions(const QString& method);

}  // namespace qv
