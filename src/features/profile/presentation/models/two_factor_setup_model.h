#pragma once
// The two-factor setup wizard's state without widgets: the step on screen, the
// chosen method, the phone text, the six code boxes and the secret with its QR
// image from the latest answer. It sends the wizard's requests to its
// TwoFactorSetupBloc and follows the holder's states. The secret lives only
// here (and in the holder's last state) and is cleared when the wizard closes.

#include <QImage>
#include <QObject>
#include <array>
#include <memory>
#include <optional>

namespace qv {

class TwoFactorSetupBloc;

class TwoFactorSetupModel : public QObject {
  Q_OBJECT
 public:
  enum Step { chooseMethod = 0, setUp = 1, verify = 2, done = 3 };
  static constexpr int kStepCount = 4;
  static constexpr int kCodeLength = 6;

  explicit TwoFactorSetupModel(std::shared_ptr<TwoFactorSetupBloc> bloc, QObject* parent = nullptr);
  ~TwoFactorSetupModel() override;

  int step() const { return step_; }
  const std::optional<QString>& method() const { return method_; }
  // The chosen method, "APP" while none is chosen.
  QString methodOrDefault() const;
  const QString& phoneNumber() const { return phone_; }
  const QString& code(int box) const { return code_.at(std::size_t(box)); }
  // The six boxes joined in order.
  QString joinedCode() const;
  const QString& secret() const { return secret_; }
  const std::optional<QString>& qrText() const { return qrText_; }
  // Null when there is no QR text or it does not decode.
  const QImage& qrImage() const { return qrImage_; }

  bool showsPhoneInput() const { return method_ == QStringLiteral("SMS"); }
  bool canContinue() const { return method_.has_value(); }
  bool isGenerating() const;
  bool isVerifying() const;
  // Step 2 shows the QR and manual-entry sections (APP with a QR text).
  bool showsQrSetup() const;
  bool showsCodeSent() const;

  void selectMethod(const QString& method);
  void setPhoneNumber(const QString& text);
  // Keeps at most one character.
  void setCode(int box, const QString& text);

  // "Continue": asks for a secret with the method and phone text.
  void generateSecret();
  // "I've Set It Up": on to the code with the secret shown on this step. The
  // authenticator holds that one, and a server may issue a new secret on every
  // request, so nothing is asked again.
  void confirmSetUp();
  // "Verify & Enable": sends the code when it is exactly six characters; false otherwise.
  bool verifyCode();
  // Forgets the secret and the QR (the wizard is closing).
  void clearSecret();

  // The box to focus after box `box` changed to `text`: the next one after an
  // entry below the last box, the previous one after clearing above the first.
  static std::optional<int> focusAfterCodeChange(int box, const QString& text);
  // The box to focus after Backspace in the empty box `box`: the one before it.
  static std::optional<int> focusAfterBackspaceInEmptyBox(int box);

 signals:
  void changed();
  // The wizard moved forward to `step`.
  void stepChanged(int step);
  // A request failed; the inputs stay as they were.
  void errorRaised(const QString& message);

 private:
  void follow();

  std::shared_ptr<TwoFactorSetupBloc> bloc_;
  int step_ = chooseMethod;
  std::optional<QString> method_;
  QString phone_;
  std::array<QString, kCodeLength> code_;
  QString secret_;
  std::optional<QString> qrText_;
  QImage qrImage_;
};

}  // namespace qv
