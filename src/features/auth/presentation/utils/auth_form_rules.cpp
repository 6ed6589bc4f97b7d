/*
 * Decides what the auth forms accept, in two strengths. The allowed functions are quick tests for
 * enabling a button, while the validators are stricter in places and word the message for a field,
 * so an enabled button does not mean that validation will pass. registrationSubmission() then
 * turns the typed input into the trimmed values to send. Nothing here keeps state between calls
 * apart from the compiled patterns.
 */
#include "features/auth/presentation/utils/auth_form_rules.h"

#include <QRegularExpression>

#include "core/constants/country_phone.h"

namespace qv {

namespace {

// Ignores order and position: "a@b." passes here, though validateEmail() refuses it for having
// nothing after the dot.
bool hasAtAndDot(const QString& email) {
  const QString t = email.trimmed();
  return t.contains(u'@') && t.contains(u'.');
}

}  // namespace

std::optional<QString> AuthFormRules::validateEmail(const QString& text) {
  // Static, so the pattern is compiled once. The Unicode option makes \s cover non-ASCII spaces
  // too.
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("[^@\\s]+@[^@\\s]+\\.[^@\\s]+")),
      QRegularExpression::UseUnicodePropertiesOption);
  const QString t = text.trimmed();
  if (t.isEmpty()) return QStringLiteral("Email is required");
  if (!pattern.match(t).hasMatch()) return QStringLiteral("Enter a valid email");
  return std::nullopt;
}

std::optional<QString> AuthFormRules::validateSignInPassword(const QString& password) {
  if (password.isEmpty()) return QStringLiteral("Password is required");
  if (password.size() < 6) return QStringLiteral("At least 6 characters");
  return std::nullopt;
}

bool AuthFormRules::signInAllowed(const QString& email, const QString& password) {
  // The 6 matches validateSignInPassword(); change both together.
  return hasAtAndDot(email) && password.size() >= 6;
}

std::optional<QString> AuthFormRules::validateRequired(const QString& text) {
  if (text.trimmed().isEmpty()) return QStringLiteral("Required");
  return std::nullopt;
}

std::optional<QString> AuthFormRules::validateNewPassword(const QString& password) {
  // Checked as sent, so surrounding spaces cannot make up a missing character.
  return validateRegistrationPassword(password.trimmed());
}

std::optional<QString> AuthFormRules::validateConfirmation(const QString& password, const QString& confirmation) {
  // Tested first, so two empty passwords give "Required" instead of counting as a match.
  if (confirmation.isEmpty()) return QStringLiteral("Required");
  if (confirmation != password) return QStringLiteral("Passwords do not match");
  return std::nullopt;
}

// Counts the password untrimmed, while validateNewPassword() trims: seven characters and a space
// count as 8 here but are checked as 7.
bool AuthFormRules::registrationAllowed(const RegistrationInput& in) {
  return in.termsAccepted && !in.firstName.trimmed().isEmpty() && !in.lastName.trimmed().isEmpty() &&
         in.email.contains(u'@') && in.password.size() >= 8 && in.confirmation == in.password &&
         !in.phone.trimmed().isEmpty();
}

RegistrationSubmission AuthFormRules::registrationSubmission(const RegistrationInput& in) {
  // A referral code of spaces only becomes no code at all.
  const QString referral = in.referralCode.trimmed();
  return {
      .firstName = in.firstName.trimmed(),
      .lastName = in.lastName.trimmed(),
      .email = in.email.trimmed(),
      .password = in.password.trimmed(),
      .referralCode = referral.isEmpty() ? std::nullopt : std::optional<QString>(referral),
      .countryCode = in.countryCode,
      .phone = normalizeRegistrationPhone(in.phone.trimmed(), in.countryCode),
  };
}

std::optional<QString> AuthFormRules::validateResetEmail(const QString& text) {
  // ASCII word characters; the whole text must match (no newline before the end).
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("[\\w\\-.]+@([\\w-]+\\.)+[\\w-]{2,4}")));
  // Not trimmed, so a single space gets the "valid email" message instead of this one.
  if (text.isEmpty()) return QStringLiteral("Email is required");
  if (!pattern.match(text).hasMatch()) return QStringLiteral("Enter a valid email address");
  return std::nullopt;
}

bool AuthFormRules::resetAllowed(const QString& email) {
  return hasAtAndDot(email);
}

}  // namespace qv
