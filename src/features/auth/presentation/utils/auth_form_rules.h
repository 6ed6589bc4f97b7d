#pragma once
// The checks of the sign-in, registration and reset forms, apart from their
// widgets. Validators give the message shown under a field, or none; the
// "allowed" rules only decide whether a page's button is enabled.

#include <QString>
#include <optional>

namespace qv {

// The registration form as typed.
struct RegistrationInput {
  QString firstName, lastName, email, password, confirmation, referralCode, countryCode, phone;
  bool termsAccepted = false;
};

// What the registration form sends: trimmed texts and the normalised phone.
struct RegistrationSubmission {
  QString firstName, lastName, email, password;
  std::optional<QString> referralCode;
  QString countryCode, phone;
  bool operator==(const RegistrationSubmission&) const = default;
};

class AuthFormRules {
 public:
  // The e-mail rule of sign-in and registration, on the trimmed text.
  static std::optional<QString> validateEmail(const QString& text);
  // The sign-in password, not trimmed.
  static std::optional<QString> validateSignInPassword(const QString& password);
  static bool signInAllowed(const QString& email, const QString& password);

  // Empty after trimming gives "Required".
  static std::optional<QString> validateRequired(const QString& text);
  // The password policy on the password as it will be sent (trimmed).
  static std::optional<QString> validateNewPassword(const QString& password);
  // Compared exactly, without trimming.
  static std::optional<QString> validateConfirmation(const QString& password, const QString& confirmation);
  static bool registrationAllowed(const RegistrationInput& input);
  static RegistrationSubmission registrationSubmission(const RegistrationInput& input);

  // The reset page's e-mail rule, on the text as typed.
  static std::optional<QString> validateResetEmail(const QString& text);
  static bool resetAllowed(const QString& email);
};

}  // namespace qv
