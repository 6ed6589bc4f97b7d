/*
 * Builds the account form, keeps it in step with what is typed and with the sign-in state, and
 * sends the finished registration. Edits, country and terms changes and state changes end in
 * render(), which refreshes the page from the fields, error_ and running_. submit() checks the
 * terms, then validate() marks the fields, and only a form that passes both is emitted through
 * registerRequested. With a bloc, that signal becomes an AuthRegisterRequested event, and the
 * outcome comes back through followAuthState().
 */
#include "features/auth/presentation/pages/register_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/constants/country_phone.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/auth/presentation/widgets/auth_decorations.h"
#include "features/auth/presentation/widgets/auth_error_banner.h"
#include "features/auth/presentation/widgets/auth_field.h"
#include "features/auth/presentation/widgets/auth_footer_link.h"
#include "features/auth/presentation/widgets/auth_heading.h"
#include "features/auth/presentation/widgets/auth_logo_mark.h"
#include "features/auth/presentation/widgets/auth_palette.h"
#include "features/auth/presentation/widgets/auth_primary_button.h"
#include "features/auth/presentation/widgets/auth_shell.h"
#include "features/auth/presentation/widgets/password_strength_bar.h"
#include "features/auth/presentation/widgets/password_visibility_button.h"

namespace qv {

namespace {

QLineEdit* textField(const QString& name, const QString& hint, QWidget* trailing = nullptr) {
  auto* field = new QLineEdit;
  field->setObjectName(name);
  authUnderlineDecoration(field, hint, trailing);
  return field;
}

}  // namespace

RegisterPage::RegisterPage(QWidget* parent) : QWidget(parent) {
  form_ = new QWidget;
  auto* column = new QVBoxLayout(form_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  column->addWidget(new AuthLogoMark(56), 0, Qt::AlignHCenter);
  column->addWidget(new AuthHeading(QStringLiteral("Let's get you "), QStringLiteral("started."),
                                    QStringLiteral("Create your account to start trading in minutes.")));
  column->addWidget(banner_ = new AuthErrorBanner);

  // A field that validate() reports on must be added through here: boxOf() searches boxes_, and
  // validate() counts on finding a box.
  auto addBox = [&](const QString& label, QWidget* field) {
    auto* box = new AuthField(label, field);
    boxes_ << box;
    column->addWidget(box);
  };
  addBox(QStringLiteral("First name"), firstName_ = textField(QStringLiteral("firstName"), QStringLiteral("John")));
  addBox(QStringLiteral("Last name"), lastName_ = textField(QStringLiteral("lastName"), QStringLiteral("Doe")));
  email_ = textField(QStringLiteral("email"), QStringLiteral("name@example.com"));
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
  addBox(QStringLiteral("Your email address"), email_);

  country_ = new QComboBox;
  country_->setObjectName(QStringLiteral("country"));
  for (const CountryPhoneRule& rule : registrationCountries()) {
    // The label is for reading only; the item data carries rule.code, which selectedCountry() and
    // selectCountry() work with, so the label can be reworded freely.
    country_->addItem(rule.name + QStringLiteral(" (") + rule.dialCode + QStringLiteral(")"), rule.code);
  }
  authUnderlineDecoration(country_, QStringLiteral("Select country"));
  addBox(QStringLiteral("Country"), country_);
  // No hint is given here because render() sets the placeholder to the dial code of the selected
  // country.
  phone_ = textField(QStringLiteral("phone"), {});
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  addBox(QStringLiteral("Phone"), phone_);

  // Not made with textField(): the visibility button takes the field as its argument, so the field
  // has to exist first.
  password_ = new QLineEdit;
  password_->setObjectName(QStringLiteral("password"));
  authUnderlineDecoration(password_, QStringLiteral("min. 8 characters"), new PasswordVisibilityButton(password_));
  addBox(QStringLiteral("Choose a password"), password_);
  column->addWidget(strength_ = new PasswordStrengthBar);
  confirmation_ = new QLineEdit;
  confirmation_->setObjectName(QStringLiteral("confirmation"));
  authUnderlineDecoration(confirmation_, QStringLiteral("Repeat password"),
                          new PasswordVisibilityButton(confirmation_));
  addBox(QStringLiteral("Confirm password"), confirmation_);
  addBox(QStringLiteral("Referral code (optional)"),
         referral_ = textField(QStringLiteral("referral"), QStringLiteral("Code if any")));

  terms_ = new QCheckBox(QStringLiteral("I agree to the Terms of Service and Privacy Policy."));
  terms_->setFont(AppFonts::bodyMedium(AuthPalette::text()).font());
  column->addWidget(terms_);
  column->addWidget(submit_ =
                        new AuthPrimaryButton(QStringLiteral("Continue"), QStringLiteral("Creating account\u2026")));
  column->addWidget(signInLink_ = new AuthFooterLink(QStringLiteral("Already trading? "), QStringLiteral("Sign in")));

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(shell_ = new AuthShell(form_, {.appBar = true}));

  // Selected before the signals are connected, so this does not call render(). The first render()
  // is the one at the end, once every widget it reads exists.
  selectCountry(kDefaultCountry);
  // referral_ is left out because nothing that render() shows depends on its text.
  for (QLineEdit* field : {firstName_, lastName_, email_, password_, confirmation_, phone_}) {
    connect(field, &QLineEdit::textChanged, this, &RegisterPage::render);
  }
  connect(country_, &QComboBox::currentIndexChanged, this, &RegisterPage::render);
  connect(terms_, &QCheckBox::toggled, this, &RegisterPage::render);
  // Enter in this field reaches submit() even while the button is disabled, so submit() cannot
  // assume that registrationAllowed() held.
  connect(referral_, &QLineEdit::returnPressed, this, &RegisterPage::submit);
  connect(submit_, &QAbstractButton::clicked, this, &RegisterPage::submit);
  connect(signInLink_, &QAbstractButton::clicked, this, [this] { PageStack::popFrom(this); });
  connect(shell_, &AuthShell::backRequested, this, [this] { PageStack::popFrom(this); });
  focusFirstEmptyFieldOnShow(this);
  render();
}

RegisterPage::RegisterPage(std::shared_ptr<AuthBloc> bloc, QWidget* parent) : RegisterPage(parent) {
  bloc_ = std::move(bloc);
  connect(this, &RegisterPage::registerRequested, this, [this](const RegistrationSubmission& s) {
    bloc_->add(
        AuthRegisterRequested{s.firstName, s.lastName, s.email, s.password, s.referralCode, s.countryCode, s.phone});
  });
  connect(bloc_.get(), &StateHolderBase::changed, this, &RegisterPage::followAuthState);
  // The bloc may already be registering when the page is built, and changes are heard only from
  // here on, so the current state is read once. Only loading is looked at: an AuthError already
  // held by the bloc is not shown.
  const auto* loading = std::get_if<AuthLoading>(&bloc_->state());
  setRegistrationRunning(loading && loading->phase == AuthLoadingPhase::registration);
}

void RegisterPage::followAuthState() {
  const AuthState& state = bloc_->state();
  const auto* loading = std::get_if<AuthLoading>(&state);
  // Set directly instead of through setRegistrationRunning(), so that the running flag and a new
  // error reach the screen in one render(). An AuthError state holds no AuthLoading, so a failure
  // also ends the busy state. Other states leave error_ alone; it goes when submit() next gets
  // past its checks.
  running_ = loading && loading->phase == AuthLoadingPhase::registration;
  if (const auto* error = std::get_if<AuthError>(&state)) {
    showError(error->message);
  } else {
    render();
  }
}

QString RegisterPage::selectedCountry() const {
  return country_->currentData().toString();
}

// An unknown code gives index -1, which clears the selection; selectedCountry() then returns an
// empty string.
void RegisterPage::selectCountry(const QString& code) {
  country_->setCurrentIndex(country_->findData(code));
}

RegistrationInput RegisterPage::input() const {
  return {
      .firstName = firstName_->text(),
      .lastName = lastName_->text(),
      .email = email_->text(),
      .password = password_->text(),
      .confirmation = confirmation_->text(),
      .referralCode = referral_->text(),
      .countryCode = selectedCountry(),
      .phone = phone_->text(),
      .termsAccepted = terms_->isChecked(),
  };
}

// Compares pointers, and gives null for a widget that was not added as a form field.
AuthField* RegisterPage::boxOf(QWidget* field) const {
  for (AuthField* box : boxes_) {
    if (box->field() == field) return box;
  }
  return nullptr;
}

void RegisterPage::setRegistrationRunning(bool running) {
  running_ = running;
  render();
}

void RegisterPage::showError(const QString& message) {
  error_ = message;
  render();
}

// Runs every check before showing anything, so all faulty fields are marked in one go and not just
// the first. The phone is judged against the selected country, the confirmation against the
// password as typed.
bool RegisterPage::validate() {
  const RegistrationInput in = input();
  const QList<std::pair<QWidget*, std::optional<QString>>> checks = {
      {firstName_, AuthFormRules::validateRequired(in.firstName)},
      {lastName_, AuthFormRules::validateRequired(in.lastName)},
      {email_, AuthFormRules::validateEmail(in.email)},
      {phone_, validateRegistrationPhone(in.phone, in.countryCode)},
      {password_, AuthFormRules::validateNewPassword(in.password)},
      {confirmation_, AuthFormRules::validateConfirmation(in.password, in.confirmation)},
  };
  bool valid = true;
  for (const auto& [field, message] : checks) {
    // Passed on even when there is no message, so that a field corrected since the last attempt
    // loses its old one.
    boxOf(field)->setErrorText(message);
    valid = valid && !message;
  }
  return valid;
}

void RegisterPage::submit() {
  // Comes before validate(), so with the terms unticked only the snack bar appears and the field
  // messages stay as they were.
  if (!terms_->isChecked()) {
    SnackBarHost::of(this)->show({.message = kTermsMessage, .durationMs = 4000});
    return;
  }
  if (!validate()) return;
  // Cleared before the signal goes out: a receiver that fails at once may call showError() during
  // the emit, and a later reset would wipe that new message.
  error_.reset();
  if (QWidget* focused = focusWidget()) focused->clearFocus();
  render();
  emit registerRequested(AuthFormRules::registrationSubmission(input()));
}

void RegisterPage::render() {
  banner_->setVisible(error_.has_value());
  banner_->setMessage(error_.value_or(QString()));
  // A code without a rule leaves the previous placeholder in place.
  if (const auto rule = countryRuleFor(selectedCountry())) phone_->setPlaceholderText(rule->dialCode);
  strength_->setPassword(password_->text());
  submit_->setActionEnabled(AuthFormRules::registrationAllowed(input()));
  submit_->setLoading(running_);
  // Set on the container, this takes mouse input away from all the fields inside it at once,
  // without changing their enabled look.
  form_->setAttribute(Qt::WA_TransparentForMouseEvents, running_);
}

}  // namespace qv
