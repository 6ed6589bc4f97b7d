#pragma once
// Asks the server to send password-reset instructions to an e-mail address, then
// shows a confirmation view. It asks through resetRequested and is told the
// answer: the e-mail was sent, or the error (shown in a snack bar).

#include <QWidget>
#include <memory>

class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace qv {

class AuthBloc;
class AuthField;
class AuthFooterLink;
class AuthLabel;
class AuthPrimaryButton;
class AuthShell;

class ForgotPasswordPage : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kFormBrand = QStringLiteral("Reset your password");
  static inline const QString kSentBrand = QStringLiteral("Check your inbox");

  explicit ForgotPasswordPage(QWidget* parent = nullptr);
  // Asks through `bloc` and follows its states.
  explicit ForgotPasswordPage(std::shared_ptr<AuthBloc> bloc, QWidget* parent = nullptr);

  // From the sign-in state: a reset request is (not) under way.
  void setResetRunning(bool running);
  // From the sign-in state: the instructions were sent.
  void showSent();
  // From the sign-in state: the last operation failed with `message`.
  void showError(const QString& message);

  bool isSent() const { return sent_; }
  bool isBusy() const { return running_; }

  AuthShell* shell() const { return shell_; }
  QLineEdit* emailField() const { return email_; }
  AuthField* emailBox() const { return emailBox_; }
  AuthPrimaryButton* submitButton() const { return submit_; }
  AuthFooterLink* signInLink() const { return signInLink_; }
  AuthPrimaryButton* backToSignInButton() const { return back_; }
  QPushButton* tryAgainButton() const { return tryAgain_; }
  QString sentToText() const;

 public slots:
  void submit();

 signals:
  void resetRequested(const QString& email);

 private:
  void render();
  void followAuthState();

  std::shared_ptr<AuthBloc> bloc_;
  AuthShell* shell_;
  QStackedWidget* views_;
  QWidget* form_;
  QWidget* confirmation_;
  QLineEdit* email_;
  AuthField* emailBox_;
  AuthPrimaryButton* submit_;
  AuthFooterLink* signInLink_;
  AuthLabel* sentTo_;
  AuthPrimaryButton* back_;
  QPushButton* tryAgain_;

  bool sent_ = false;
  bool running_ = false;
};

}  // namespace qv
