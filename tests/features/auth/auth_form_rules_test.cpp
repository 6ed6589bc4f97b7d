#include "features/auth/auth_form_rules_test.h"

#include <QTest>

#include "features/auth/presentation/utils/auth_form_rules.h"

using namespace qv;

namespace {
const QString kNone = QStringLiteral("<none>");
QString orNone(const std::optional<QString>& v) {
  return v.value_or(kNone);
}

RegistrationInput completeInput() {
  return {.firstName = "Ada",
          .lastName = "Lovelace",
          .email = "ada@example.com",
          .password = "Abcdef1!",
          .confirmation = "Abcdef1!",
          .referralCode = "",
          .countryCode = "GB",
          .phone = "07911 123456",
          .termsAccepted = true};
}
}  // namespace

void AuthFormRulesTest::signInEmail_data() {
  QTest::addColumn<QString>("email");
  QTest::addColumn<QString>("error");
  QTest::newRow("valid") << "ada@example.com" << kNone;
  QTest::newRow("trimmed before the check") << "  ada@example.com \t" << kNone;
  QTest::newRow("empty") << ""
                         << "Email is required";
  QTest::newRow("only spaces") << "   "
                               << "Email is required";
  QTest::newRow("space inside") << "ada lovelace@example.com"
                                << "Enter a valid email";
  QTest::newRow("no dot after @") << "ada@example"
                                  << "Enter a valid email";
  QTest::newRow("two @") << "ada@@example.com"
                         << "Enter a valid email";
  QTest::newRow("newline inside") << "ada@example.com\nx@y.z"
                                  << "Enter a valid email";
  QTest::newRow("plus and short labels") << "a+b@c.d" << kNone;
}

void AuthFormRulesTest::signInEmail() {
  QFETCH(QString, email);
  QFETCH(QString, error);
  QCOMPARE(orNone(AuthFormRules::validateEmail(email)), error);
}

void AuthFormRulesTest::signInPassword_data() {
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("error");
  QTest::newRow("empty") << ""
                         << "Password is required";
  QTest::newRow("5") << "abcde"
                     << "At least 6 characters";
  QTest::newRow("6") << "abcdef" << kNone;
  QTest::newRow("spaces count, untrimmed") << "  ab  " << kNone;
}

void AuthFormRulesTest::signInPassword() {
  QFETCH(QString, password);
  QFETCH(QString, error);
  QCOMPARE(orNone(AuthFormRules::validateSignInPassword(password)), error);
}

void AuthFormRulesTest::signInButtonRule_data() {
  QTest::addColumn<QString>("email");
  QTest::addColumn<QString>("password");
  QTest::addColumn<bool>("enabled");
  QTest::newRow("password of 5") << "a@b.co"
                                 << "12345" << false;
  QTest::newRow("password of 6") << "a@b.co"
                                 << "123456" << true;
  QTest::newRow("no dot") << "a@bco"
                          << "123456" << false;
  QTest::newRow("no @") << "ab.co"
                        << "123456" << false;
  QTest::newRow("passes the rule, not the pattern") << "a b@c.d"
                                                    << "123456" << true;
  QTest::newRow("empty") << ""
                         << "" << false;
}

void AuthFormRulesTest::signInButtonRule() {
  QFETCH(QString, email);
  QFETCH(QString, password);
  QFETCH(bool, enabled);
  QCOMPARE(AuthFormRules::signInAllowed(email, password), enabled);
}

void AuthFormRulesTest::newPasswordIsCheckedAsSent_data() {
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("error");
  QTest::newRow("trailing space makes no special character") << "Abcdef1 "
                                                             << "At least 8 characters";
  QTest::newRow("padded, still short of a special") << " Abcdef12 "
                                                    << "Include a special character";
  QTest::newRow("inner space is special") << "Abc def1" << kNone;
  QTest::newRow("policy met") << "Abcdef1!" << kNone;
}

void AuthFormRulesTest::newPasswordIsCheckedAsSent() {
  QFETCH(QString, password);
  QFETCH(QString, error);
  QCOMPARE(orNone(AuthFormRules::validateNewPassword(password)), error);
}

void AuthFormRulesTest::confirmationIsExact() {
  QCOMPARE(orNone(AuthFormRules::validateConfirmation("Abcdef1!", "")), "Required");
  QCOMPARE(orNone(AuthFormRules::validateConfirmation("Abcdef1!", "Abcdef1! ")), "Passwords do not match");
  QCOMPARE(orNone(AuthFormRules::validateConfirmation("Abcdef1!", "Abcdef1!")), kNone);
  QCOMPARE(orNone(AuthFormRules::validateRequired(" \t")), "Required");
  QCOMPARE(orNone(AuthFormRules::validateRequired(" A ")), kNone);
}

void AuthFormRulesTest::registrationButtonRule() {
  QVERIFY(AuthFormRules::registrationAllowed(completeInput()));
  auto without = [](auto change) {
    RegistrationInput in = completeInput();
    change(in);
    return AuthFormRules::registrationAllowed(in);
  };
  QVERIFY(!without([](RegistrationInput& in) { in.termsAccepted = false; }));
  QVERIFY(!without([](RegistrationInput& in) { in.firstName = "  "; }));
  QVERIFY(!without([](RegistrationInput& in) { in.lastName = ""; }));
  QVERIFY(!without([](RegistrationInput& in) { in.email = "ada.example.com"; }));
  QVERIFY(!without([](RegistrationInput& in) { in.password = in.confirmation = "Abc1!xy"; }));
  QVERIFY(!without([](RegistrationInput& in) { in.confirmation = "Abcdef1! "; }));
  QVERIFY(!without([](RegistrationInput& in) { in.phone = "   "; }));
  // The e-mail only needs an "@" here; the field's check comes on submit.
  QVERIFY(without([](RegistrationInput& in) { in.email = "ada@"; }));
}

void AuthFormRulesTest::registrationSubmissionIsTrimmed() {
  RegistrationInput in = completeInput();
  in.firstName = " Ada ";
  in.lastName = "Lovelace\t";
  in.email = " ada@example.com ";
  in.password = in.confirmation = " Abcdef1! ";
  in.referralCode = "   ";
  in.phone = " 07911 123456 ";
  QCOMPARE(
      AuthFormRules::registrationSubmission(in),
      (RegistrationSubmission{"Ada", "Lovelace", "ada@example.com", "Abcdef1!", std::nullopt, "GB", "+447911123456"}));
  in.referralCode = " REF1 ";
  in.countryCode = "CA";
  in.phone = "555-123-4567";
  const RegistrationSubmission sent = AuthFormRules::registrationSubmission(in);
  QCOMPARE(sent.referralCode, std::optional<QString>("REF1"));
  QCOMPARE(sent.countryCode, "CA");
  QCOMPARE(sent.phone, "+15551234567");
}

void AuthFormRulesTest::resetEmail_data() {
  QTest::addColumn<QString>("email");
  QTest::addColumn<QString>("error");
  QTest::addColumn<bool>("buttonEnabled");
  QTest::newRow("valid") << "ada.l-ove_1@mail.example.com" << kNone << true;
  QTest::newRow("empty") << ""
                         << "Email is required" << false;
  QTest::newRow("last label of 5") << "ada@example.cloud"
                                   << "Enter a valid email address" << true;
  QTest::newRow("last label of 4") << "ada@example.info" << kNone << true;
  QTest::newRow("plus before @") << "ada+x@example.com"
                                 << "Enter a valid email address" << true;
  QTest::newRow("leading space") << " ada@example.com"
                                 << "Enter a valid email address" << true;
  QTest::newRow("trailing space") << "ada@example.com "
                                  << "Enter a valid email address" << true;
  QTest::newRow("trailing newline") << "ada@example.com\n"
                                    << "Enter a valid email address" << true;
  QTest::newRow("non-ASCII letter") << QString::fromUtf8("adé@example.com") << "Enter a valid email address" << true;
  QTest::newRow("only spaces") << "   "
                               << "Enter a valid email address" << false;
}

void AuthFormRulesTest::resetEmail() {
  QFETCH(QString, email);
  QFETCH(QString, error);
  QFETCH(bool, buttonEnabled);
  QCOMPARE(orNone(AuthFormRules::validateResetEmail(email)), error);
  QCOMPARE(AuthFormRules::resetAllowed(email), buttonEnabled);
}
