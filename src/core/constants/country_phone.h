#pragma once
// Registration rules kept apart from the page: the countries offered with their
// phone-number lengths, phone validation and normalisation, and the password
// policy with its strength score.

#include <QList>
#include <QString>
#include <optional>

namespace qv {

struct CountryPhoneRule {
  QString code;      // two letters, upper case
  QString name;      // shown to the user and named in the phone message
  QString dialCode;  // "+" and digits
  int minDigits = 0;
  int maxDigits = 0;

  bool operator==(const CountryPhoneRule&) const = default;
};

// The ten countries in the order of the country menu.
const QList<CountryPhoneRule>& registrationCountries();

// The rule whose code equals `code` in upper case; none for an empty or unknown code.
std::optional<CountryPhoneRule> countryRuleFor(const QString& code);

// The error text for `phone`, or none when it is valid. The length rule counts
// the ASCII digits of the national number: a typed "+" with this country's dial
// code and one trunk 0 (where the country dials one at home) are left out;
// everything else is ignored. A number typed with another country's "+" prefix
// is not valid for this one.
std::optional<QString> validateRegistrationPhone(const QString& phone, const QString& countryCode);

// The number as sent, in international form: the dial code followed by the
// national number's digits (see above); the trimmed text unchanged for an
// unknown country.
QString normalizeRegistrationPhone(const QString& phone, const QString& countryCode);

// The first unmet rule of the password policy, or none.
std::optional<QString> validateRegistrationPassword(const QString& password);

// 0 to 5: a point for 8 characters, one for 12, one per character class.
int passwordStrengthScore(const QString& password);

}  // namespace qv
