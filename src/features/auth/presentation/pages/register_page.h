#pragma once
// Account creation: names, e-mail, country and phone, password with confirmation
// and strength bar, an optional referral code and the terms. It asks for the
// registration through registerRequested; its busy state is exactly "a
// registration is under way" as the sign-in state tells it.

#include <QWidget>
#include <memory>
#include <optional>

#include "features/auth/presentation/utils/auth_form_rules.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qv {

class AuthBloc;
class AuthErrorBanner;
class AuthField;
class AuthFooterLink;
class AuthPrimaryButton;
class AuthShell;
class PasswordStrengthBar;

class RegisterPage : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTermsMessage =
      QStringLiteral("Accept the Terms of Service and Privacy Policy to continue.");
  static inline const QString kDefaultCountry = QStringLiteral("GB");

  explicit RegisterPage(QWidget* parent = nullptr);
  // Registers through `bloc` and follows its states.
  explicit RegisterPage(std::shared_ptr<AuthBloc> bloc, QWidget* parent = nullptr);

  // From the sign-in state: a registration is (not) under way.
  void setRegistrationRunning(bool running);
  // From the sign-in state: the last operation failed with `message`.
  void showError(const QString& message);

  RegistrationInput input() const;
  QString selectedCountry() const;
  void selectCountry(const QString& code);
  std::optional<QString> errorMessage() const { return error_; }
  bool isBusy() const { return running_; }

  AuthShell* shell() const { return shell_; }
  QLineEdit* firstNameField() const { return firstName_; }
  QLineEdit* lastNameField() const { return lastName_; }
  QLineEdit* emailField() const { return email_; }
  QComboBox* countryMenu() const { return country_; }
  QLineEdit* phoneField() const { return phone_; }
  QLineEdit* passwordField() const { return password_; }
  QLineEdit* confirmationField() const { return confirmation_; }
  QLineEdit* referralField() const { return referral_; }
  QCheckBox* termsBox() const { return terms_; }
  AuthPrimaryButton* submitButton() const { return submit_; }
  AuthErrorBanner* errorBanner() const { return banner_; }
  PasswordStrengthBar* strengthBar() const { return strength_; }
  AuthFooterLink* signInLink() const { return signInLink_; }
  // The field box holding `field` (for its message).
  AuthField* boxOf(QWidget* field) const;

 public slots:
  void submit();

 signals:
  void registerRequested(const qv::RegistrationSubmission& submission);

 private:
  void render();
  bool validate();
  void followAuthState();

  std::shared_ptr<AuthBloc> bloc_;

  AuthShell* shell_;
  QWidget* form_;
  QLineEdit *firstName_, *lastName_, *email_, *phone_, *password_, *confirmation_, *referral_;
  QComboBox* country_;
  QCheckBox* terms_;
  AuthPrimaryButton* submit_;
  AuthErrorBanner* banner_;
  PasswordStrengthBar* strength_;
  AuthFooterLink* signInLink_;
  QList<AuthField*> boxes_;

  std::optional<QString> error_;
  bool running_ = false;
};

}  // namespace qv
