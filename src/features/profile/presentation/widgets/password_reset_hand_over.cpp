/*
 * Signs the user out and then opens the password reset page, living on as a child of the page
 * stack while the signed-in pages go. The constructor shows the dialog, subscribes to the sign-in
 * holder and then requests the logout. The first unauthenticated state queues showResetPage, which
 * pushes the new page, dismisses the dialog and schedules this object's deletion.
 */
#include "features/profile/presentation/widgets/password_reset_hand_over.h"

#include <QVBoxLayout>

#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/themed_label.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/auth/presentation/pages/forgot_password_page.h"
#include "features/profile/presentation/widgets/profile_alert_dialog.h"

namespace qv {

PasswordResetHandOver* PasswordResetHandOver::start(PageStack* stack, std::shared_ptr<AuthBloc> authBloc) {
  return new PasswordResetHandOver(stack, std::move(authBloc));
}

PasswordResetHandOver::PasswordResetHandOver(PageStack* stack, std::shared_ptr<AuthBloc> authBloc)
    : QObject(stack), stack_(stack), authBloc_(std::move(authBloc)) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(14);
  auto* spinner = new CircularProgressIndicator(36, 3);
  column->addWidget(spinner, 0, Qt::AlignHCenter);
  auto* title = new ThemedLabel(kLoggingOut, &GlobalThemeExtensions::h6);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* line = new ThemedLabel(kRedirecting);
  line->setAlignment(Qt::AlignCenter);
  line->setWordWrap(true);
  column->addWidget(line);
  dialog_ = ProfileAlertDialog::open(stack, nullptr, body, {}, false);

  // Connected before the request is added, so a state change made during add() is not missed.
  connect(authBloc_.get(), &StateHolderBase::changed, this, &PasswordResetHandOver::authChanged);
  authBloc_->add(AuthLogoutRequested{});
}

void PasswordResetHandOver::authChanged() {
  // The holder may report further changes after this one; the flag keeps a second unauthenticated
  // state from queueing a second reset page.
  if (signedOut_ || !std::holds_alternative<AuthUnauthenticated>(authBloc_->state())) return;
  signedOut_ = true;
  // The root's sign-out clean-up returns the stack to its first page on this
  // same state; the reset page goes on top after it, on the next turn.
  QMetaObject::invokeMethod(this, &PasswordResetHandOver::showResetPage, Qt::QueuedConnection);
}

void PasswordResetHandOver::showResetPage() {
  // Both are guarded pointers, tested here because the stack or the dialog may have gone before
  // this later turn.
  if (stack_) stack_->push(new ForgotPasswordPage(authBloc_));
  if (dialog_) dialog_->dismiss();
  deleteLater();
}

}  // namespace qv
