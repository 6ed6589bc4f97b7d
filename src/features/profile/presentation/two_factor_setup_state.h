/*
 * Defines what the wizard sends and what it hears back, as two variants of plain structs. A
 * generate request leads through TwoFactorSecretGenerating to the secret, which the wizard sends
 * back with the typed code to reach TwoFactorCodeVerified. Either request can end in
 * TwoFactorSetupError instead.
 */
#pragma once
// Events and states of the two-factor setup wizard; all compare by value.

#include <QString>
#include <optional>
#include <variant>

namespace qv {

// Changes no state: the wizard keeps the choice and repeats it in later requests.
struct TwoFactorMethodSelected {
  QString method;
  bool operator==(const TwoFactorMethodSelected&) const = default;
};
// `method` such as "APP"; `phoneNumber` is the wizard's phone field as typed.
struct TwoFactorSecretGenerateRequested {
  QString method;
  QString phoneNumber;
  bool operator==(const TwoFactorSecretGenerateRequested&) const = default;
};
// Carries everything verification needs, so a wizard can retry after an error.
struct TwoFactorCodeVerifyRequested {
  QString method;
  QString secret;
  QString code;
  bool operator==(const TwoFactorCodeVerifyRequested&) const = default;
};
// Answered by TwoFactorSetupSaving and at once by an error, since verification has already
// switched two-factor sign-in on.
struct TwoFactorSetupSaveRequested {
  bool operator==(const TwoFactorSetupSaveRequested&) const = default;
};
// Returns to TwoFactorSetupInitial without calling the server.
struct TwoFactorSetupResetRequested {
  bool operator==(const TwoFactorSetupResetRequested&) const = default;
};

using TwoFactorSetupEvent =
    std::variant<TwoFactorMethodSelected, TwoFactorSecretGenerateRequested, TwoFactorCodeVerifyRequested,
                 TwoFactorSetupSaveRequested, TwoFactorSetupResetRequested>;

struct TwoFactorSetupInitial {
  bool operator==(const TwoFactorSetupInitial&) const = default;
};
struct TwoFactorSecretGenerating {
  bool operator==(const TwoFactorSecretGenerating&) const = default;
};
struct TwoFactorSecretGenerated {
  QString method;
  QString secret;
  // Empty when the answer holds no QR code; a missing secret is an error instead.
  std::optional<QString> qrCode;
  QString phoneNumber;
  bool operator==(const TwoFactorSecretGenerated&) const = default;
};
struct TwoFactorCodeVerifying {
  bool operator==(const TwoFactorCodeVerifying&) const = default;
};
struct TwoFactorCodeVerified {
  QString method;
  QString secret;
  bool operator==(const TwoFactorCodeVerified&) const = default;
};
struct TwoFactorSetupSaving {
  bool operator==(const TwoFactorSetupSaving&) const = default;
};
// Carries no method or secret, so a retry needs the wizard's own copy of both.
struct TwoFactorSetupError {
  QString message;
  bool operator==(const TwoFactorSetupError&) const = default;
};

using TwoFactorSetupState =
    std::variant<TwoFactorSetupInitial, TwoFactorSecretGenerating, TwoFactorSecretGenerated, TwoFactorCodeVerifying,
                 TwoFactorCodeVerified, TwoFactorSetupSaving, TwoFactorSetupError>;

}  // namespace qv
