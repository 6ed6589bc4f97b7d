#pragma once
// "Log Out & Reset" from the security page: signs the user out, shows a
// blocking "Logging out..." dialog meanwhile, and once signed out puts the
// password-reset page in front of the start screen. It belongs to the window's
// page stack, since the signed-in pages (the security page among them) go as
// soon as the sign-out starts.

#include <QObject>
#include <QPointer>
#include <memory>

namespace qv {

class AuthBloc;
class PageStack;
class ProfileAlertDialog;

class PasswordResetHandOver : public QObject {
  Q_OBJECT
 public:
  static inline const QString kLoggingOut = QStringLiteral("Logging out...");
  static inline const QString kRedirecting = QStringLiteral("Preparing to redirect you to the password reset page");

  // Starts the sign-out over the window of `stack`; deletes itself when done.
  static PasswordResetHandOver* start(PageStack* stack, std::shared_ptr<AuthBloc> authBloc);

  ProfileAlertDialog* dialog() const { return dialog_; }

 private:
  PasswordResetHandOver(PageStack* stack, std::shared_ptr<AuthBloc> authBloc);
  void authChanged();
  void showResetPage();

  QPointer<PageStack> stack_;
  std::shared_ptr<AuthBloc> authBloc_;
  QPointer<ProfileAlertDialog> dialog_;
  bool signedOut_ = false;
};

}  // namespace qv
