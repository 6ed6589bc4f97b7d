/*
 * Drives the sign-in form from three pieces of state: the last error, whether this page has a
 * request outstanding, and whether the bloc reports a sign-in in progress. submit validates, marks
 * the page busy and emits signInRequested; the bloc constructor connects that to an event, and
 * followAuthState feeds the answer back. Changes to that state end in render, which updates the
 * banner, the button and the mouse lock together. The first time the page is shown, it also starts
 * the app update prompt.
 */
#include "features/auth/presentation/pages/login_page.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/services/app_update_service.h"
#include "core/widgets/page_stack.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/auth/presentation/pages/forgot_password_page.h"
#include "features/auth/presentation/pages/register_page.h"
#include "features/auth/presentation/utils/auth_form_rules.h"
#include "features/auth/presentation/widgets/auth_decorations.h"
#include "features/auth/presentation/widgets/auth_error_banner.h"
#include "features/auth/presentation/widgets/auth_footer_link.h"
#include "features/auth/presentation/widgets/auth_heading.h"
#include "features/auth/presentation/widgets/auth_logo_mark.h"
#include "features/auth/presentation/widgets/auth_palette.h"
#include "features/auth/presentation/widgets/auth_primary_button.h"
#include "features/auth/presentation/widgets/auth_shell.h"
#include "features/auth/presentation/widgets/auth_underline_field.h"
#include "features/auth/presentation/widgets/password_visibility_button.h"

namespace qv {

// Builds a form that works without a bloc: it only emits signals, and its owner reports back
// through setSignInRunning, showError and settle.
LoginPage::LoginPage(QWidget* parent) : QWidget(parent) {
  form_ = new QWidget;
  auto* column = new QVBoxLayout(form_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(18);
  column->addWidget(new AuthLogoMark(60), 0, Qt::AlignHCenter);
  column->addWidget(new AuthHeading(QStringLiteral("Let's sign you "), QStringLiteral("in."),
                                    QStringLiteral("Sign in with the details you used when you registered.")));
  column->addWidget(banner_ = new AuthErrorBanner);

  email_ = new QLineEdit;
  email_->setObjectName(QStringLiteral("email"));
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
  authUnderlineDecoration(email_, QStringLiteral("name@example.com"));
  column->addWidget(emailBox_ = new AuthUnderlineField(QStringLiteral("Email"), email_));

  password_ = new QLineEdit;
  password_->setObjectName(QStringLiteral("password"));
  authUnderlineDecoration(password_, QStringLiteral("Enter your password"), new PasswordVisibilityButton(password_));
  column->addWidget(passwordBox_ = new AuthUnderlineField(QStringLiteral("Password"), password_));

  forgot_ = new QPushButton(QStringLiteral("Forget password?"));
  forgot_->setCursor(Qt::PointingHandCursor);
  forgot_->setFlat(true);
  forgot_->setFont(AppFonts::inter(AuthPalette::navy(), 600, 13).font());
  forgot_->setStyleSheet(
      QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 4px 0px; }")
          .arg(AuthPalette::navy().name()));
  column->addWidget(forgot_, 0, Qt::AlignRight);

  column->addWidget(submit_ = new AuthPrimaryButton(QStringLiteral("Sign in"), QStringLiteral("Signing in\u2026")));
  column->addWidget(registerLink_ =
                        new AuthFooterLink(QStringLiteral("Don't have an account? "), QStringLiteral("Register")));

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(shell_ = new AuthShell(form_, {}));

  connect(email_, &QLineEdit::textChanged, this, &LoginPage::render);
  connect(password_, &QLineEdit::textChanged, this, &LoginPage::render);
  // Enter in the e-mail field moves on to the password instead of submitting. qOverload picks the
  // setFocus without arguments, since another overload takes a focus reason.
  connect(email_, &QLineEdit::returnPressed, password_, qOverload<>(&QWidget::setFocus));
  connect(password_, &QLineEdit::returnPressed, this, &LoginPage::submit);
  connect(submit_, &QAbstractButton::clicked, this, &LoginPage::submit);
  // One signal is passed on as another, so what opens the next page is decided by whoever listens.
  connect(forgot_, &QPushButton::clicked, this, &LoginPage::forgotPasswordRequested);
  connect(registerLink_, &QAbstractButton::clicked, this, &LoginPage::registerRequested);
  focusFirstEmptyFieldOnShow(this);
  // Sets the first look, with the banner hidden as there is no error yet; it needs the widgets
  // created above.
  render();
}

LoginPage::LoginPage(std::shared_ptr<AuthBloc> bloc, QWidget* parent) : LoginPage(parent) {
  bloc_ = std::move(bloc);
  connect(this, &LoginPage::signInRequested, this, [this](const QString& email, const QString& password) {
    bloc_->add(AuthLoginRequested{email, password});
  });
  connect(this, &LoginPage::registerRequested, this, [this] {
    // Without an enclosing page stack the lookup gives null and nothing opens. The new page
    // receives the shared pointer, so it works on the same state as this one.
    if (PageStack* stack = PageStack::of(this)) stack->push(new RegisterPage(bloc_));
  });
  connect(this, &LoginPage::forgotPasswordRequested, this, [this] {
    if (PageStack* stack = PageStack::of(this)) stack->push(new ForgotPasswordPage(bloc_));
  });
  connect(bloc_.get(), &StateHolderBase::changed, this, &LoginPage::followAuthState);
  // Changes are reported only from now on, so a sign-in already under way is read once by hand. An
  // older error in the state is not shown.
  const auto* loading = std::get_if<AuthLoading>(&bloc_->state());
  setSignInRunning(loading && loading->phase == AuthLoadingPhase::login);
}

void LoginPage::followAuthState() {
  const AuthState& state = bloc_->state();
  const auto* loading = std::get_if<AuthLoading>(&state);
  // Assigned directly and not through setSignInRunning, so that the branches below render once
  // with both flags up to date.
  signInRunning_ = loading && loading->phase == AuthLoadingPhase::login;
  if (const auto* error = std::get_if<AuthError>(&state)) {
    showError(error->message);
  } else if (std::holds_alternative<AuthUnauthenticated>(state)) {
    settle();
  } else {
    // Leaves submitting_ as it is: after a successful sign-in the form stays busy until it is
    // replaced, and does not become clickable for a moment.
    render();
  }
}

// Passing false does not by itself release the form; while submitting_ is set, isBusy stays true
// until showError or settle clears it.
void LoginPage::setSignInRunning(bool running) {
  signInRunning_ = running;
  render();
}

// An error answers the outstanding request, so submitting_ is cleared here and the user can try
// again.
void LoginPage::showError(const QString& message) {
  error_ = message;
  submitting_ = false;
  render();
}

// The error text is kept, so a message already in the banner survives; the next valid submit
// removes it.
void LoginPage::settle() {
  submitting_ = false;
  render();
}

void LoginPage::submit() {
  // Stops a second Enter or click from sending the same request again while the first is
  // unanswered.
  if (submitting_) return;
  const std::optional<QString> emailError = AuthFormRules::validateEmail(email_->text());
  const std::optional<QString> passwordError = AuthFormRules::validateSignInPassword(password_->text());
  // Both fields are checked and marked before returning, so two mistakes show up together and not
  // one after the other.
  emailBox_->setErrorText(emailError);
  passwordBox_->setErrorText(passwordError);
  if (emailError || passwordError) return;
  error_.reset();
  // Must be set before the signal is emitted. The bloc starts its handler at once, so an answer
  // may arrive during the emit; setting the flag afterwards would undo its release and leave the
  // form busy.
  submitting_ = true;
  if (QWidget* focused = focusWidget()) focused->clearFocus();
  render();
  emit signInRequested(email_->text().trimmed(), password_->text().trimmed());
}

// Derives what is shown from error_, the two busy flags and the field texts, without changing
// them, so calling it again is harmless.
void LoginPage::render() {
  banner_->setVisible(error_.has_value());
  banner_->setMessage(error_.value_or(QString()));
  submit_->setActionEnabled(AuthFormRules::signInAllowed(email_->text(), password_->text()));
  submit_->setLoading(isBusy());
  form_->setAttribute(Qt::WA_TransparentForMouseEvents, isBusy());
}

void LoginPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A page is shown again when it comes back into view, for example after one above it closes; the
  // flag keeps the update prompt to the first time.
  if (firstShown_) return;
  firstShown_ = true;
  // After the first frame, if the page is still there.
  QTimer::singleShot(0, this, [self = QPointer<QWidget>(this)] {
    // The timer is bound to this page and does not fire once it is destroyed. The guarded pointer
    // covers the time after that, turning null if the page goes away while the prompt is still
    // running.
    [[maybe_unused]] auto prompt = AppUpdateService::maybePrompt(self);  // runs on by itself
  });
}

}  // namespace qv
