/*
 * Checks the registration rules for countries, phone numbers and passwords, mostly through tables
 * of input and expected result. Qt Test runs a _data slot first and then calls the slot of the
 * same name once per row, which fetches the columns by name and compares. The validators answer
 * with an optional error text, so the tables hold a sentinel text where no error is expected.
 */
#include "core/country_phone_test.h"

#include <QTest>

#include "core/constants/country_phone.h"

using namespace qv;

namespace {
// Stands for an empty optional in the tables. It must differ from every real message and country
// name, or a missing answer and a real one would compare as equal.
const QString kNone = QStringLiteral("<none>");
QString orNone(const std::optional<QString>& v) {
  return v.value_or(kNone);
}
}  // namespace

void CountryPhoneTest::countriesInMenuOrder() {
  QStringList codes;
  for (const CountryPhoneRule& r : registrationCountries()) codes << r.code;
  // Comparing the whole list fixes the order first; a mismatch ends the slot here, so positions 3
  // and 0 below are known to be AE and GB.
  QCOMPARE(codes, QStringList({"GB", "US", "IN", "AE", "DE", "FR", "AU", "CA", "SG", "LK"}));
  const CountryPhoneRule ae = registrationCountries()[3];
  // The last two numbers are the shortest and longest digit counts: AE takes exactly 9, while GB
  // below takes 10 or 11.
  QCOMPARE(ae, (CountryPhoneRule{"AE", "United Arab Emirates", "+971", 9, 9}));
  const CountryPhoneRule gb = registrationCountries()[0];
  QCOMPARE(gb, (CountryPhoneRule{"GB", "United Kingdom", "+44", 10, 11}));
}

void CountryPhoneTest::ruleLookup_data() {
  QTest::addColumn<QString>("code");
  QTest::addColumn<QString>("name");
  QTest::newRow("upper") << "DE"
                         << "Germany";
  QTest::newRow("lower") << "sg"
                         << "Singapore";
  QTest::newRow("empty") << "" << kNone;
  QTest::newRow("unknown") << "ZZ" << kNone;
  // Lookup folds case, as "sg" shows, but does not trim, so a leading space makes a known code
  // unknown.
  QTest::newRow("padded is unknown") << " GB" << kNone;
}

void CountryPhoneTest::ruleLookup() {
  QFETCH(QString, code);
  QFETCH(QString, name);
  const auto rule = countryRuleFor(code);
  // A lookup without a rule becomes the sentinel, so one text column covers both outcomes.
  QCOMPARE(rule ? rule->name : kNone, name);
}

void CountryPhoneTest::phoneValidation_data() {
  QTest::addColumn<QString>("phone");
  QTest::addColumn<QString>("country");
  QTest::addColumn<QString>("error");
  const QString gbMessage = "Enter a valid United Kingdom phone number";
  QTest::newRow("GB 9 digits") << "791112345"
                               << "GB" << gbMessage;
  QTest::newRow("GB 10 digits") << "7911123456"
                                << "GB" << kNone;
  QTest::newRow("GB 11 digits with 0 and space") << "07911 123456"
                                                 << "GB" << kNone;
  QTest::newRow("GB 12 digits") << "791112345678"
                                << "GB" << gbMessage;
  // Ten digits were typed, but the leading 0 is not counted for GB; the nine that remain are below
  // its minimum of 10.
  QTest::newRow("GB trunk 0 and 9 digits") << "0791112345"
                                           << "GB" << gbMessage;
  QTest::newRow("typed prefix left out") << "+44 7911 123456"
                                         << "GB" << kNone;
  // The text holds 11 digits, which would fit GB's range of 10 to 11, so the refusal comes from
  // the foreign prefix and not from the length.
  QTest::newRow("another country's prefix") << "+33 612 345 678"
                                            << "GB" << gbMessage;
  // The 0 counts as one of the eight digits here; treating it as a trunk digit would leave seven.
  QTest::newRow("Singapore has no trunk 0") << "0912 3456"
                                            << "SG" << kNone;
  QTest::newRow("brackets and dashes ignored") << "(555) 123-4567"
                                               << "US" << kNone;
  // Emptiness is judged after separators are dropped, so this text gets the "required" message
  // rather than the "valid number" one.
  QTest::newRow("spaces and dashes only") << " - -  "
                                          << "GB"
                                          << "Phone number is required";
  QTest::newRow("empty") << ""
                         << "SG"
                         << "Phone number is required";
  // Ten Arabic-Indic digits count as no digits at all, so the number reads as missing.
  QTest::newRow("non-ASCII digits ignored") << QString::fromUtf8("٧٩١١١٢٣٤٥٦") << "GB"
                                            << "Phone number is required";
  // The number is one that GB accepts, so the message can come only from the country.
  QTest::newRow("unknown country") << "7911123456"
                                   << "ZZ"
                                   << "Select a valid country";
  QTest::newRow("no country") << "7911123456"
                              << ""
                              << "Select a valid country";
  QTest::newRow("lower-case code") << "91234567"
                                   << "sg" << kNone;
  QTest::newRow("UAE 8 digits") << "50123456"
                                << "AE"
                                << "Enter a valid United Arab Emirates phone number";
}

void CountryPhoneTest::phoneValidation() {
  QFETCH(QString, phone);
  QFETCH(QString, country);
  QFETCH(QString, error);
  QCOMPARE(orNone(validateRegistrationPhone(phone, country)), error);
}

void CountryPhoneTest::phoneNormalisation_data() {
  QTest::addColumn<QString>("phone");
  QTest::addColumn<QString>("country");
  QTest::addColumn<QString>("sent");
  QTest::newRow("trunk 0 left out") << "07911 123456"
                                    << "GB"
                                    << "+447911123456";
  // The digits read 4407911123456. The prefix 44 has to go first, because the 0 becomes the
  // leading digit only then; 7911123456 is left and +44 is put in front.
  QTest::newRow("prefix and trunk 0 left out") << "+44 (0)7911 123456"
                                               << "GB"
                                               << "+447911123456";
  QTest::newRow("US") << "(555) 123-4567"
                      << "US"
                      << "+15551234567";
  QTest::newRow("Canada shares +1") << "555 123 4567"
                                    << "CA"
                                    << "+15551234567";
  QTest::newRow("typed prefix left out") << "+65 9123 4567"
                                         << "SG"
                                         << "+6591234567";
  // Without a rule there is no prefix to add, so the outer blanks are removed and the inner spaces
  // and brackets stay.
  QTest::newRow("unknown country keeps trimmed text") << "  +1 (555) 12 "
                                                      << "XX"
                                                      << "+1 (555) 12";
}

void CountryPhoneTest::phoneNormalisation() {
  QFETCH(QString, phone);
  QFETCH(QString, country);
  QFETCH(QString, sent);
  QCOMPARE(normalizeRegistrationPhone(phone, country), sent);
}

void CountryPhoneTest::passwordPolicy_data() {
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("error");
  QTest::newRow("7 characters") << "Ab1!xyz"
                                << "At least 8 characters";
  QTest::newRow("empty") << ""
                         << "At least 8 characters";
  QTest::newRow("no special") << "Abcdef12"
                              << "Include a special character";
  // This password lacks both an uppercase letter and a special character; the expected message
  // shows that uppercase is checked first.
  QTest::newRow("no upper") << "abcdef12"
                            << "Include an uppercase letter";
  QTest::newRow("no lower") << "ABCDEF1!"
                            << "Include a lowercase letter";
  QTest::newRow("no digit") << "Abcdefg!"
                            << "Include a number";
  QTest::newRow("all four classes") << "Abcdef1!" << kNone;
  QTest::newRow("space is special") << "Abcdef1 " << kNone;
  // Only ASCII letters and digits fill the letter and digit classes. Here é supplies the special
  // character, and in the next row É does not count as uppercase.
  QTest::newRow("non-ASCII letter is special") << QString::fromUtf8("Abcdef1é") << kNone;
  QTest::newRow("non-ASCII upper is no upper") << QString::fromUtf8("Ébcdef1!") << "Include an uppercase letter";
}

void CountryPhoneTest::passwordPolicy() {
  QFETCH(QString, password);
  QFETCH(QString, error);
  QCOMPARE(orNone(validateRegistrationPassword(password)), error);
}

// The rows agree with one point for each character class, one for reaching 8 characters and one
// for reaching 12, held to at most 5. Twelve lower-case letters give 1 + 1 + 1 = 3, and eleven
// give 2.
void CountryPhoneTest::strengthScore_data() {
  QTest::addColumn<QString>("password");
  QTest::addColumn<int>("score");
  QTest::newRow("empty") << "" << 0;
  QTest::newRow("one lower") << "a" << 1;
  QTest::newRow("four classes at 8 capped") << "Abcdef1!" << 5;
  QTest::newRow("12 lower-case") << "abcdefghijkl" << 3;
  QTest::newRow("11 lower-case") << "abcdefghijk" << 2;
  // Four classes and both lengths would add up to 6, so this row is the one that meets the ceiling
  // of 5.
  QTest::newRow("everything") << "Abcdefghij1!" << 5;
  QTest::newRow("short mixed") << "Ab1" << 3;
}

void CountryPhoneTest::strengthScore() {
  QFETCH(QString, password);
  QFETCH(int, score);
  QCOMPARE(passwordStrengthScore(password), score);
}
