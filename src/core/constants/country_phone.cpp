#include "core/constants/country_phone.h"

#include <QStringList>

namespace qv {

namespace {

bool isAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}
bool isAsciiUpper(QChar c) {
  return c >= u'A' && c <= u'Z';
}
bool isAsciiLower(QChar c) {
  return c >= u'a' && c <= u'z';
}
bool isSpecial(QChar c) {
  return !isAsciiDigit(c) && !isAsciiUpper(c) && !isAsciiLower(c);
}

QString digitsOf(const QString& text) {
  QString digits;
  for (QChar c : text) {
    if (isAsciiDigit(c)) digits.append(c);
  }
  return digits;
}

// Countries whose numbers, dialled at home, start with a trunk 0 that the
// international form leaves out. Most do; the exceptions relied on here: the
// +1 countries (United States, Canada), whose trunk prefix is 1 and whose
// numbers never start with 0; Singapore, which has no trunk prefix; and Italy,
// whose numbers keep their 0 after the dial code.
bool dropsTrunkZero(const CountryPhoneRule& rule) {
  static const QStringList keepTheirDigits = {"US", "CA", "SG", "IT"};
  return !keepTheirDigits.contains(rule.code);
}

// The national number: the digits typed, without this country's dial code
// when the text is written in international form ("+44 7911 123456") and
// without one trunk 0 where the country dials one at home. None for a number
// written in international form with another country's dial code.
std::optional<QString> nationalDigits(const QString& phone, const CountryPhoneRule& rule) {
  QString digits = digitsOf(phone);
  if (phone.trimmed().startsWith(u'+')) {
    const QString dialDigits = rule.dialCode.mid(1);
    if (!digits.startsWith(dialDigits)) return std::nullopt;
    digits.remove(0, dialDigits.size());
  }
  if (dropsTrunkZero(rule) && digits.startsWith(u'0')) digits.remove(0, 1);
  return digits;
}

template <class Pred>
bool any(const QString& text, Pred pred) {
  return std::any_of(text.begin(), text.end(), pred);
}

}  // namespace

const QList<CountryPhoneRule>& registrationCountries() {
  static const QList<CountryPhoneRule> countries = {
      {"GB", "United Kingdom", "+44", 10, 11}, {"US", "United States", "+1", 10, 10},
      {"IN", "India", "+91", 10, 10},          {"AE", "United Arab Emirates", "+971", 9, 9},
      {"DE", "Germany", "+49", 10, 11},        {"FR", "France", "+33", 9, 9},
      {"AU", "Australia", "+61", 9, 9},        {"CA", "Canada", "+1", 10, 10},
      {"SG", "Singapore", "+65", 8, 8},        {"LK", "Sri Lanka", "+94", 9, 9},
  };
  return countries;
}

std::optional<CountryPhoneRule> countryRuleFor(const QString& code) {
  if (code.isEmpty()) return std::nullopt;
  const QString wanted = code.toUpper();
  for (const CountryPhoneRule& rule : registrationCountries()) {
    if (rule.code == wanted) return rule;
  }
  return std::nullopt;
}

std::optional<QString> validateRegistrationPhone(const QString& phone, const QString& countryCode) {
  const std::optional<CountryPhoneRule> rule = countryRuleFor(countryCode);
  if (!rule) return QStringLiteral("Select a valid country");
  if (digitsOf(phone).isEmpty()) return QStringLiteral("Phone number is required");
  const std::optional<QString> national = nationalDigits(phone, *rule);
  const qsizetype count = national ? national->size() : 0;
  if (!national || count < rule->minDigits || count > rule->maxDigits) {
    return QStringLiteral("Enter a valid ") + rule->name + QStringLiteral(" phone number");
  }
  return std::nullopt;
}

QString normalizeRegistrationPhone(const QString& phone, const QString& countryCode) {
  const std::optional<CountryPhoneRule> rule = countryRuleFor(countryCode);
  if (!rule) return phone.trimmed();
  const std::optional<QString> national = nationalDigits(phone, *rule);
  // Another country's number is refused before it is sent; kept as typed here.
  if (!national) return QStringLiteral("+") + digitsOf(phone);
  return rule->dialCode + *national;
}

std::optional<QString> validateRegistrationPassword(const QString& password) {
  if (password.size() < 8) return QStringLiteral("At least 8 characters");
  if (!any(password, isAsciiUpper)) return QStringLiteral("Include an uppercase letter");
  if (!any(password, isAsciiLower)) return QStringLiteral("Include a lowercase letter");
  if (!any(password, isAsciiDigit)) return QStringLiteral("Include a number");
  if (!any(password, isSpecial)) return QStringLiteral("Include a special character");
  return std::nullopt;
}

int passwordStrengthScore(const QString& password) {
  int score = 0;
  if (password.size() >= 8) ++score;
  if (password.size() >= 12) ++score;
  if (any(password, isAsciiUpper)) ++score;
  if (any(password, isAsciiLower)) ++score;
  if (any(password, isAsciiDigit)) ++score;
  if (any(password, isSpecial)) ++score;
  return std::min(score, 5);
}

}  // namespace qv
