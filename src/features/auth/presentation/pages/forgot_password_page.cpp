/*
 * Runs the password-reset page as two stacked views, a form and a confirmation, switched by one
 * flag. User actions and answers from the bloc change the flags or the field text, and render then
 * brings the widgets into line with them. A valid submit emits resetRequested, which the bloc
 * constructor connects to an event; the answer comes back through followAuthState. Without a bloc
 * the page still works, with its owner listening to the signal and calling setResetRunning,
 * showSent and showError.
 */
#include "features/auth/presentation/pages/forgot_password_page.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/widgets/page_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/auth/presentation/utils/auth_form_rules.h"
#include "features/auth/presentation/widgets/auth_decorations.h"
#include "features/auth/presentation/widgets/auth_field.h"
#include "features/auth/presentation/widgets/auth_footer_link.h"
#include "features/auth/presentation/widgets/auth_label.h"
#include "features/auth/presentation/widgets/auth_palette.h"
#include "features/auth/presentation/widgets/auth_primary_button.h"
#include "features/auth/presentation/widgets/auth_shell.h"

namespace qv {

namespace {

// A round badge with an opened-envelope icon.
class MailBadge : public QWidget {
 public:
  // The size is fixed because the envelope is painted at absolute coordinates and would not follow
  // a resize.
  MailBadge() { setFixedSize(72, 72); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AuthPalette::withAlpha(AuthPalette::accent(), 0.12));
    painter.drawEllipse(rect());
    painter.setPen(QPen(AuthPalette::accent(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // Left and right margins are equal: 22 + 28 + 22 = 72. The raised flap reaches y = 30 - 9 = 21
    // and the body ends at 30 + 20 = 50, which leaves 21 above and 22 below, so the whole drawing
    // looks centred.
    const QRectF env(22, 30, 28, 20);
    painter.drawRect(env);
    // The front fold dips to y = 30 + 11 = 41; the next line draws the open flap from the same two
    // corners upwards.
    painter.drawPolyline(QPolygonF({env.topLeft(), QPointF(env.center().x(), env.top() + 11), env.topRight()}));
    painter.drawPolyline(QPolygonF({env.topLeft(), QPointF(env.center().x(), env.top() - 9), env.topRight()}));
  }
};

}  // namespace

// Builds the widgets and their connections without needing a bloc; bloc_ stays null unless the
// other constructor sets it.
ForgotPasswordPage::ForgotPasswordPage(QWidget* parent) : QWidget(parent) {
  form_ = new QWidget;
  auto* column = new QVBoxLayout(form_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(18);
  email_ = new QLineEdit;
  email_->setObjectName(QStringLiteral("email"));
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
  authInputDecoration(email_);
  column->addWidget(emailBox_ = new AuthField(QStringLiteral("Your email address"), email_));
  column->addWidget(submit_ = new AuthPrimaryButton(QStringLiteral("Continue")));
  column->addWidget(signInLink_ =
                        new AuthFooterLink(QStringLiteral("Remember your password? "), QStringLiteral("Sign in")));
  column->addStretch(1);

  confirmation_ = new QWidget;
  auto* done = new QVBoxLayout(confirmation_);
  done->setContentsMargins(0, 0, 0, 0);
  done->setSpacing(12);
  done->addWidget(new MailBadge, 0, Qt::AlignHCenter);
  auto* sentLine = new AuthLabel(QStringLiteral("Instructions sent to"), AppFonts::bodyMedium(AuthPalette::grey()));
  sentLine->setAlignment(Qt::AlignCenter);
  done->addWidget(sentLine);
  // Starts empty, as render copies the address in from the form field.
  sentTo_ = new AuthLabel({}, AppFonts::inter(AuthPalette::text(), 700, 16));
  sentTo_->setAlignment(Qt::AlignCenter);
  sentTo_->setWordWrap(true);
  done->addWidget(sentTo_);
  auto* hint = new AuthLabel(QStringLiteral("Check your email and follow the instructions to reset your password."),
                             AppFonts::bodyMedium(AuthPalette::grey()));
  hint->setAlignment(Qt::AlignCenter);
  hint->setWordWrap(true);
  done->addWidget(hint);
  done->addSpacing(8);
  done->addWidget(back_ = new AuthPrimaryButton(QStringLiteral("Back to sign in")));
  tryAgain_ = new QPushButton(QStringLiteral("Didn't receive email? Try again"));
  tryAgain_->setFlat(true);
  tryAgain_->setCursor(Qt::PointingHandCursor);
  tryAgain_->setFont(AppFonts::inter(AuthPalette::navy(), 600, 14).font());
  tryAgain_->setStyleSheet(
      QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 8px; }")
          .arg(AuthPalette::navy().name()));
  done->addWidget(tryAgain_, 0, Qt::AlignHCenter);

  views_ = new QStackedWidget;
  views_->addWidget(form_);
  views_->addWidget(confirmation_);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(shell_ = new AuthShell(views_, {.showBrand = true, .brandText = kFormBrand, .appBar = true}));

  // Typing only renders again, which updates the button; validation messages wait until submit.
  connect(email_, &QLineEdit::textChanged, this, &ForgotPasswordPage::render);
  // Enter calls submit directly and does not pass through the button's enabled state, so submit
  // has to validate for itself.
  connect(email_, &QLineEdit::returnPressed, this, &ForgotPasswordPage::submit);
  connect(submit_, &QAbstractButton::clicked, this, &ForgotPasswordPage::submit);
  connect(signInLink_, &QAbstractButton::clicked, this, [this] { PageStack::popFrom(this); });
  connect(back_, &QAbstractButton::clicked, this, [this] { PageStack::popFrom(this); });
  connect(shell_, &AuthShell::backRequested, this, [this] { PageStack::popFrom(this); });
  focusFirstEmptyFieldOnShow(this);
  // Only the flag goes back, so the form returns with the address still filled in. A new request
  // passes through the loading state, so a second confirmation for the same address counts as a
  // change and is emitted again.
  connect(tryAgain_, &QPushButton::clicked, this, [this] {
    sent_ = false;
    render();
  });
  // Must come after the widgets are created, because render uses the stack, the shell, the label,
  // the field and the button.
  render();
}

// Delegates first, so the widgets exist before the bloc's changes can reach them.
ForgotPasswordPage::ForgotPasswordPage(std::shared_ptr<AuthBloc> bloc, QWidget* parent) : ForgotPasswordPage(parent) {
  bloc_ = std::move(bloc);
  connect(this, &ForgotPasswordPage::resetRequested, this,
          [this](const QString& email) { bloc_->add(AuthForgotPasswordRequested{email}); });
  connect(bloc_.get(), &StateHolderBase::changed, this, &ForgotPasswordPage::followAuthState);
  // Picks up a reset that was already running when the page was opened. An error or confirmation
  // left in the state from before is not shown, since only the loading phase is read here.
  const auto* loading = std::get_if<AuthLoading>(&bloc_->state());
  setResetRunning(loading && loading->phase == AuthLoadingPhase::forgotPassword);
}

void ForgotPasswordPage::followAuthState() {
  const AuthState& state = bloc_->state();
  const auto* loading = std::get_if<AuthLoading>(&state);
  // Other loading phases count as not running. The busy mark is updated before the outcome is
  // shown, so an error or confirmation appears with the form released.
  setResetRunning(loading && loading->phase == AuthLoadingPhase::forgotPassword);
  if (std::holds_alternative<AuthForgotPasswordSent>(state)) {
    showSent();
  } else if (const auto* error = std::get_if<AuthError>(&state)) {
    showError(error->message);
  }
}

QString ForgotPasswordPage::sentToText() const {
  return sentTo_->text();
}

void ForgotPasswordPage::setResetRunning(bool running) {
  running_ = running;
  render();
}

void ForgotPasswordPage::showSent() {
  sent_ = true;
  render();
}

void ForgotPasswordPage::showError(const QString& message) {
  // The snack bar host is looked up from this page at the time of the error, so nothing has to be
  // stored for it.
  SnackBarHost::of(this)->show(
      {.message = message, .background = AuthPalette::error(), .textColor = QColor(Qt::white)});
}

void ForgotPasswordPage::submit() {
  const std::optional<QString> error = AuthFormRules::validateResetEmail(email_->text());
  // Called with the result either way: a valid address passes an empty optional in place of an
  // earlier error.
  emailBox_->setErrorText(error);
  if (error) return;
  emit resetRequested(email_->text().trimmed());
}

// The one place that maps sent_, running_ and the field text to the widgets. It sets them all anew
// and changes no flag, so it can be called after any change.
void ForgotPasswordPage::render() {
  views_->setCurrentWidget(sent_ ? confirmation_ : form_);
  shell_->setBrandText(sent_ ? kSentBrand : kFormBrand);
  sentTo_->setText(email_->text());
  submit_->setActionEnabled(AuthFormRules::resetAllowed(email_->text()));
  submit_->setLoading(running_);
  // Set on the stack, this holds back mouse input for both views, while the shell around them,
  // with its back action, is not covered.
  views_->setAttribute(Qt::WA_TransparentForMouseEvents, running_);
}

}  // namespace qv
