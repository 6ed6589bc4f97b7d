#pragma once
// The e-mail and password sign-in form. It asks for a sign-in through
// signInRequested and shows the answer it is given; it never leaves by itself on
// success (the root view takes over). Busy while its own request is outstanding
// or while a sign-in is under way.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;

namespace qv {

class AuthBloc;
class AuthErrorBanner;
class AuthPrimaryButton;
class AuthShell;
class AuthUnderlineField;
class AuthFooterLink;

class LoginPage : public QWidget {
  Q_OBJECT
 public:
  explicit LoginPage(QWidget* parent = nullptr);
  // Signs in through `bloc` and follows its states; opens the registration and
  // reset pages above itself with the same state holder.
  explicit LoginPage(std::shared_ptr<AuthBloc> bloc, QWidget* parent = nullptr);

  // From the sign-in state: a sign-in is (not) under way.
  void setSignInRunning(bool running);
  // From the sign-in state: the last operation failed with `message`.
  void showError(const QString& message);
  // From the sign-in state: signed out, so no request of this page is outstanding.
  void settle();

  bool isBusy() const { return submitting_ || signInRunning_; }
  bool isSubmitting() const { return submitting_; }
  std::optional<QString> errorMessage() const { return error_; }

  AuthShell* shell() const { return shell_; }
  QLineEdit* emailField() const { return email_; }
  QLineEdit* passwordField() const { return password_; }
  AuthUnderlineField* emailBox() const { return emailBox_; }
  AuthUnderlineField* passwordBox() const { return passwordBox_; }
  AuthPrimaryButton* submitButton() const { return submit_; }
  AuthErrorBanner* errorBanner() const { return banner_; }
  QPushButton* forgotButton() const { return forgot_; }
  AuthFooterLink* registerLink() const { return registerLink_; }

 public slots:
  void submit();

 signals:
  void signInRequested(const QString& email, const QString& password);
  void registerRequested();
  void forgotPasswordRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  void followAuthState();

  std::shared_ptr<AuthBloc> bloc_;
  AuthShell* shell_;
  QWidget* form_;
  QLineEdit* email_;
  QLineEdit* password_;
  AuthUnderlineField* emailBox_;
  AuthUnderlineField* passwordBox_;
  AuthPrimaryButton* submit_;
  AuthErrorBanner* banner_;
  QPushButton* forgot_;
  AuthFooterLink* registerLink_;

  std::optional<QString> error_;
  bool submitting_ = false;
  bool signInRunning_ = false;
  bool firstShown_ = false;
};

}  // namespace qv
