#pragma once
// The account's security screen: the score ring with its three factors, the
// two-factor row (the setup wizard, or switching it off), the password change
// through the reset e-mail, and recommendations for the missing factors. It
// works on the app-wide profile service and profile holder, owning neither.

#include <QCoro/QCoroTask>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "features/profile/presentation/models/security_overview.h"

class QPushButton;
class QVBoxLayout;

namespace qv {

class AuthBloc;
class IconDisc;
class InkSurface;
class ProfileBloc;
class BackAppBar;
class ProfileService;
class SecurityScoreRing;
class ThemedLabel;
class TwoFactorSetupBloc;

struct SecurityPageDependencies {
  std::shared_ptr<ProfileService> profileService;
  std::shared_ptr<ProfileBloc> profileBloc;
  std::shared_ptr<AuthBloc> authBloc;
  // A new holder for each opening of the wizard.
  std::function<std::shared_ptr<TwoFactorSetupBloc>()> twoFactorSetupBloc;
};

class SecurityPage : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kDisabledMessage = QStringLiteral("Two-factor authentication disabled");

  explicit SecurityPage(SecurityPageDependencies deps, QWidget* parent = nullptr);

  const SecurityOverview& overview() const { return overview_; }
  BackAppBar* appBar() const { return appBar_; }
  InkSurface* twoFactorRow() const { return twoFactorRow_; }
  InkSurface* recoveryRow() const { return recoveryRow_; }
  InkSurface* passwordRow() const { return passwordRow_; }
  QWidget* recommendationsList() const { return recommendations_; }
  // The recommendation button labelled `label`, if shown.
  QPushButton* recommendationButton(const QString& label) const;
  // Thin dividers between the recommendations.
  int recommendationDividers() const;
  // The ring's colour for the current score.
  QColor scoreColor() const;

  // The actions behind the rows and buttons.
  QCoro::Task<void> openTwoFactorSetup();
  QCoro::Task<void> askDisableTwoFactor();
  QCoro::Task<void> changePassword();
  void showRecoveryCodes();
  void showEmailVerificationInfo();
  void showPhoneVerificationInfo();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildScoreCard();
  QWidget* buildTwoFactorSection();
  QWidget* buildPasswordSection();
  QWidget* buildRecommendationsSection();
  void render();
  void renderRecommendations();
  void followDisable();
  void requestLoad();

  SecurityPageDependencies deps_;
  SecurityOverview overview_;
  bool awaitingDisable_ = false;

  BackAppBar* appBar_;
  SecurityScoreRing* ring_;
  ThemedLabel* band_;
  ThemedLabel* bandLine_;
  struct BreakdownRow {
    IconDisc* mark;
    ThemedLabel* points;
  };
  std::array<BreakdownRow, 3> breakdown_{};
  InkSurface* twoFactorRow_;
  ThemedLabel* twoFactorSubtitle_;
  ThemedLabel* twoFactorChip_;
  QWidget* recoveryDivider_;
  InkSurface* recoveryRow_;
  InkSurface* passwordRow_;
  QWidget* recommendations_;
  QVBoxLayout* recommendationsColumn_;
};

}  // namespace qv
