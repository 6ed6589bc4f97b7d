#pragma once
// The four-step wizard that turns two-factor sign-in on: choose the method, set
// it up (QR and secret for an authenticator app), type the code, done. It owns
// its TwoFactorSetupBloc and closes it when the page goes; only the wizard moves
// between steps, forward, one step per answer.

#include <QWidget>
#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QVariantAnimation;

namespace qv {

class BusyButton;
class IconDisc;
class InkSurface;
class BackAppBar;
class ThemedLabel;
class TwoFactorSetupBloc;
class TwoFactorSetupModel;

class TwoFactorSetupPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kStepAnimationMs = 300;

  explicit TwoFactorSetupPage(std::shared_ptr<TwoFactorSetupBloc> bloc, QWidget* parent = nullptr);
  ~TwoFactorSetupPage() override;

  TwoFactorSetupModel* model() const { return model_; }
  BackAppBar* appBar() const { return appBar_; }
  // The step whose page is in view (the target of a running slide).
  int visibleStep() const { return shownStep_; }
  bool isSliding() const;
  InkSurface* methodCard(int index) const { return methodCards_.at(std::size_t(index)); }
  QLineEdit* phoneField() const { return phone_; }
  BusyButton* continueButton() const { return continue_; }
  QWidget* qrSection() const { return qrSection_; }
  QLabel* qrImageLabel() const { return qrImage_; }
  QWidget* secretSection() const { return secretSection_; }
  QPushButton* copySecretButton() const { return copy_; }
  QWidget* codeSentPanel() const { return codeSent_; }
  QPushButton* setUpButton() const { return setUp_; }
  QLineEdit* codeBox(int index) const { return codeBoxes_.at(std::size_t(index)); }
  BusyButton* verifyButton() const { return verify_; }
  QPushButton* completeButton() const { return complete_; }
  // The centred column of a step's page.
  QWidget* stepColumn(int step) const { return stepColumns_.value(step); }
  // The texts on screen of the set-up and verify steps.
  QString setUpTitle() const;
  QString setUpInstructions() const;
  QString verifyLine() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildMethodStep();
  QWidget* buildSetUpStep();
  QWidget* buildVerifyStep();
  QWidget* buildDoneStep();
  QWidget* stepPage(int step, QWidget* body);
  void render();
  void slideTo(int step);
  void placeSteps();
  void showError(const QString& message);
  void copySecret();
  void close();

  std::shared_ptr<TwoFactorSetupBloc> bloc_;
  TwoFactorSetupModel* model_;
  BackAppBar* appBar_;
  QWidget* viewport_;
  QWidget* strip_;
  QList<QWidget*> stepColumns_;
  std::array<QWidget*, 4> steps_{};
  QVariantAnimation* slide_;
  int shownStep_ = 0;
  double offset_ = 0;

  std::array<InkSurface*, 3> methodCards_{};
  QWidget* phoneGroup_;
  QLineEdit* phone_;
  BusyButton* continue_;

  ThemedLabel* setUpTitle_;
  ThemedLabel* instructions_;
  QWidget* qrSection_;
  QLabel* qrImage_;
  QWidget* secretSection_;
  QLabel* secretText_;
  QPushButton* copy_;
  QWidget* codeSent_;
  ThemedLabel* codeSentText_;
  IconDisc* codeSentIcon_;
  QPushButton* setUp_;

  ThemedLabel* verifyLine_;
  std::array<QLineEdit*, 6> codeBoxes_{};
  BusyButton* verify_;

  QPushButton* complete_;
};

}  // namespace qv
