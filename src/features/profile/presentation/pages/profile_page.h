#pragma once
// The profile tab: the trader (name, e-mail, identity-verification badge, login
// line), the active trading account's live card (balance, equity, floating
// profit, margin, free margin, margin level), DEPOSIT, WITHDRAW and HISTORY, the
// live funding tracker, the menu of account pages and the footer. The account figures
// live in ProfileTabModel; the profile comes from the app-wide ProfileBloc and
// ProfileService. This page renders them and forwards input.

#include <QWidget>
#include <functional>
#include <memory>

#include "features/forex/presentation/models/forex_terminal_services.h"
#include "features/profile/presentation/models/profile_menu_model.h"
#include "features/profile/presentation/models/profile_tab_model.h"
#include "features/profile/presentation/utils/profile_tab_texts.h"

class QAbstractButton;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace qv {

class AuthBloc;
class ForexAccountSwitcher;
class Mt5DottedSummaryRow;
class Mt5LiveFundingTracker;
class ProfileBloc;
class ProfileMenu;
class ProfileService;
class PullToRefresh;
class SectionBand;
class ThemeBloc;
class ThemedLabel;
class TraderHeaderRow;

struct ProfilePageDependencies {
  ForexTerminalServices services;
  std::shared_ptr<ProfileBloc> profileBloc;
  std::shared_ptr<ProfileService> profileService;
  // The app-wide sign-in holder the menu's "Sign Out" row asks.
  std::shared_ptr<AuthBloc> authBloc;
  // The window's theme holder, the one the window follows; none: the theme row does nothing.
  ThemeBloc* theme = nullptr;
  // The account pages of other features the menu and the badge open (identity
  // verification, security, two-factor, notifications, news, support); the page
  // builds the profile editor and the accounts page itself. None, or null for an
  // action: that row opens nothing.
  std::function<QWidget*(ProfileMenuAction)> makePage;
  // Brings the shell's tab `id` to the front, given the page (HISTORY asks for "history").
  std::function<void(QWidget* page, const QString& id)> showTab;
};

class ProfilePage : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kRefreshTip = QStringLiteral("Refresh Profile & Balance");
  static inline const QString kEditTip = QStringLiteral("Edit Profile");
  static inline const QString kNoAccountText = QStringLiteral("No active trading account selected.");
  static inline const QString kAllAccounts = QStringLiteral("ALL ACCOUNTS");
  static inline const QString kFundingTitle = QStringLiteral("DEPOSIT & WITHDRAWAL STATUS (REAL-TIME)");
  static constexpr int kFundingRows = 5;
  static constexpr int kBandHeight = 30;

  explicit ProfilePage(ProfilePageDependencies dependencies, QWidget* parent = nullptr);
  ~ProfilePage() override;

  ProfileTabModel* model() const { return model_; }

  // The refresh of the title bar and of pull-to-refresh: the profile, then the
  // accounts and tickets together (failures ignored), then the funding tracker.
  QCoro::Task<void> refresh();
  // Pushes the deposit or withdraw page of the shown account and waits until it
  // closes; then reloads the accounts and the funding tracker.
  QCoro::Task<void> openFunding(bool deposit);
  void openAccounts();
  void openEditProfile();
  void openKyc();
  void openHistory();
  // Puts the shown account's number on the clipboard with "Copied <number>".
  void copyAccountId();

  // What is on screen, for tests and the shell.
  ProfileIdentity identity() const { return identity_; }
  QString titleText() const;
  QString subtitleText() const;
  QString headerLineText() const;  // the e-mail, or "Login: …" and "· MT5 #…"
  SectionBand* accountBand() const { return band_; }
  QAbstractButton* allAccountsButton() const { return allAccounts_; }
  bool showsNoAccount() const;
  QPushButton* accountsButton() const { return accountsButton_; }
  QList<ProfileSummaryLine> summaryShown() const;
  QPushButton* depositButton() const { return deposit_; }
  QPushButton* withdrawButton() const { return withdraw_; }
  QPushButton* historyButton() const { return history_; }
  Mt5LiveFundingTracker* fundingTracker() const { return tracker_; }
  ForexAccountSwitcher* switcher() const { return switcher_; }
  QAbstractButton* refreshButton() const { return refresh_; }
  QAbstractButton* editButton() const;
  QWidget* avatar() const;
  QAbstractButton* kycBadge() const;
  QWidget* loginLine() const;
  ProfileMenu* menu() const { return menu_; }
  PullToRefresh* pullToRefresh() const { return pull_; }
  // Renders done so far, the first one included.
  int renders() const { return renders_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildTitleBar();
  QWidget* buildCard();
  QWidget* buildFooter();
  void render();
  void renderSummary(const ProfileTabView& view);
  void renderTracker(const ProfileTabView& view);
  QWidget* menuPage(ProfileMenuAction action);
  void menuPageClosed(ProfileMenuAction action);

  ProfilePageDependencies deps_;
  ProfileTabModel* model_;
  ProfileIdentity identity_;
  bool firstShowDone_ = false;

  ThemedLabel* title_ = nullptr;
  ThemedLabel* subtitle_ = nullptr;
  ForexAccountSwitcher* switcher_ = nullptr;
  QAbstractButton* refresh_ = nullptr;
  PullToRefresh* pull_ = nullptr;
  TraderHeaderRow* header_ = nullptr;
  SectionBand* band_ = nullptr;
  QAbstractButton* allAccounts_ = nullptr;
  QWidget* noAccount_ = nullptr;
  QPushButton* accountsButton_ = nullptr;
  QWidget* card_ = nullptr;
  QVBoxLayout* summaryColumn_ = nullptr;
  QList<Mt5DottedSummaryRow*> summaryRows_;
  QWidget* buttons_ = nullptr;
  QPushButton* deposit_ = nullptr;
  QPushButton* withdraw_ = nullptr;
  QPushButton* history_ = nullptr;
  QVBoxLayout* trackerSlot_ = nullptr;
  Mt5LiveFundingTracker* tracker_ = nullptr;
  ProfileMenu* menu_ = nullptr;
  int renders_ = 0;
};

}  // namespace qv
