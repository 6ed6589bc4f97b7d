/*
 * Drives the two-factor setup wizard. The user's input is kept in fields, requests go to the bloc,
 * and its answers come back through follow, which stores the secret and moves the step. The wizard
 * goes to the set-up step on a generated secret, to the code step when the user confirms, and to
 * the last step once the code is verified. The secret kept from the set-up step is the one sent
 * with the code.
 */
#include "features/profile/presentation/models/two_factor_setup_model.h"

#include "features/profile/presentation/two_factor_setup_bloc.h"
#include "features/profile/presentation/utils/two_factor_qr_image.h"

namespace qv {

TwoFactorSetupModel::TwoFactorSetupModel(std::shared_ptr<TwoFactorSetupBloc> bloc, QObject* parent)
    : QObject(parent), bloc_(std::move(bloc)) {
  // The bloc is shared and may outlive the model; with this as the receiver, Qt ends the
  // connection when the model is destroyed.
  connect(bloc_.get(), &StateHolderBase::changed, this, &TwoFactorSetupModel::follow);
}

TwoFactorSetupModel::~TwoFactorSetupModel() {
  clearSecret();
}

QString TwoFactorSetupModel::methodOrDefault() const {
  return method_.value_or(QStringLiteral("APP"));
}

QString TwoFactorSetupModel::joinedCode() const {
  QString joined;
  for (const QString& box : code_) joined += box;
  return joined;
}

bool TwoFactorSetupModel::isGenerating() const {
  return std::holds_alternative<TwoFactorSecretGenerating>(bloc_->state());
}

bool TwoFactorSetupModel::isVerifying() const {
  return std::holds_alternative<TwoFactorCodeVerifying>(bloc_->state());
}

bool TwoFactorSetupModel::showsQrSetup() const {
  return methodOrDefault() == QStringLiteral("APP") && qrText_.has_value();
}

bool TwoFactorSetupModel::showsCodeSent() const {
  // This tests the method as chosen, without the APP default, so it is false while none is chosen.
  return method_ == QStringLiteral("SMS") || method_ == QStringLiteral("EMAIL");
}

void TwoFactorSetupModel::selectMethod(const QString& method) {
  // An unchanged value emits nothing, so a view that writes its value back on changed does not
  // start a loop.
  if (method_ == method) return;
  method_ = method;  // the phone text stays for the next request
  emit changed();
}

void TwoFactorSetupModel::setPhoneNumber(const QString& text) {
  if (phone_ == text) return;
  phone_ = text;
  emit changed();
}

void TwoFactorSetupModel::setCode(int box, const QString& text) {
  if (box < 0 || box >= kCodeLength) return;
  // Text pasted into one box is cut, not spread over the others: "123" leaves "1". An empty text
  // clears the box.
  const QString kept = text.left(1);
  if (code_[std::size_t(box)] == kept) return;
  code_[std::size_t(box)] = kept;
  emit changed();
}

void TwoFactorSetupModel::generateSecret() {
  // The phone text goes with every method.
  bloc_->add(TwoFactorSecretGenerateRequested{methodOrDefault(), phone_});
}

void TwoFactorSetupModel::confirmSetUp() {
  // Only the set-up step can be confirmed, so a second click does not emit the signals again.
  if (step_ != setUp) return;
  step_ = verify;
  emit changed();
  emit stepChanged(step_);
}

bool TwoFactorSetupModel::verifyCode() {
  const QString code = joinedCode();
  // Each box holds at most one character, so a length of 6 means that all are filled; one empty
  // box gives 5 and nothing is sent.
  if (code.size() != kCodeLength) return false;
  bloc_->add(TwoFactorCodeVerifyRequested{methodOrDefault(), secret_, code});
  return true;
}

void TwoFactorSetupModel::clearSecret() {
  secret_.clear();
  qrText_.reset();
  qrImage_ = QImage();
}

std::optional<int> TwoFactorSetupModel::focusAfterCodeChange(int box, const QString& text) {
  // An entry in box 2 gives 3 and clearing it gives 1; an entry in box 5 or clearing box 0 gives
  // none.
  if (!text.isEmpty() && box < kCodeLength - 1) return box + 1;
  if (text.isEmpty() && box > 0) return box - 1;
  return std::nullopt;
}

std::optional<int> TwoFactorSetupModel::focusAfterBackspaceInEmptyBox(int box) {
  if (box > 0) return box - 1;
  return std::nullopt;
}

void TwoFactorSetupModel::follow() {
  const TwoFactorSetupState& state = bloc_->state();
  int next = step_;
  if (const auto* generated = std::get_if<TwoFactorSecretGenerated>(&state)) {
    // A late answer to a doubled "Continue" may come after the set-up step;
    // the secret the user set up stays the one verified.
    if (step_ <= setUp) {
      // The secret, the QR text and the image are replaced together, so the code on screen belongs
      // to the secret that will be verified. An answer during the set-up step itself still
      // replaces them.
      secret_ = generated->secret;
      qrText_ = generated->qrCode;
      qrImage_ = qrText_ ? decodeTwoFactorQr(*qrText_) : QImage();
      next = setUp;
    }
  } else if (std::holds_alternative<TwoFactorCodeVerified>(state)) {
    next = done;
  } else if (const auto* error = std::get_if<TwoFactorSetupError>(&state)) {
    // The step is left alone on an error, so the user can try again from the same place.
    emit errorRaised(error->message);
  }
  // The step is stored before changed goes out, so listeners already read the new one; stepChanged
  // follows only on a real move.
  const bool moved = next != step_;
  step_ = next;
  emit changed();
  if (moved) emit stepChanged(step_);
}

}  // namespace qv
