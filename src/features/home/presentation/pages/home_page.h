#pragma once
// The signed-in frame of the window: five tabs whose pages are built on their
// first visit and then kept, a navigation that follows the width (bottom bar,
// rail, sidebar), Ctrl+1..9, "Preparing your workspace" until the first settings
// answer, sign-out on a forced logout from the forex socket, a ticket refresh
// when the app becomes active again, and the update check after the first frame.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/time/clock.h"
#include "core/widgets/tab_navigator.h"
#include "features/home/presentation/utils/home_tab_selection.h"
#include "features/home/presentation/utils/nav_profile.h"
#include "features/profile/presentation/models/profile_menu_model.h"

class QStackedWidget;

namespace qv {

class AuthBloc;
class CustomBottomNavBar;
class ForexService;
class ForexSession;
class ForexWebSocketService;
class HomeNavigationRail;
class HomeSidebar;
class LoadingWidget;
class PreferencesStore;
class ProfileBloc;
class ProfileService;
class SettingsBloc;
class ThemeBloc;

// What the shell works with, handed in by its owner (the start-up code looks the
// services up in the registry). Forex services may be missing; the shell then
// has no pill, no forced logout and no refresh on resume.
struct HomeDependencies {
  std::shared_ptr<AuthBloc> authBloc;
  std::shared_ptr<ProfileBloc> profileBloc;
  std::shared_ptr<ProfileService> profileService;
  std::shared_ptr<ForexSession> session;
  std::shared_ptr<ForexWebSocketService> socket;
  std::shared_ptr<ForexService> service;
  // The chart tab keeps its indicators here; none: for the tab's life only.
  std::shared_ptr<PreferencesStore> preferences;
  Clock* clock = &Clock::system();
  // Runs once after the first frame while the shell shows; none: AppUpdateService::maybePrompt.
  std::function<void(QWidget*)> updatePrompt;
  // The window's theme holder, the one the window follows: the profile tab's theme row acts on it.
  ThemeBloc* theme = nullptr;
  // Builds the account pages of other features the profile tab pushes (identity
  // verification, security, two-factor, notifications, news, support); none, or
  // null for an action: a stand-in titled as the menu row.
  std::function<QWidget*(ProfileMenuAction)> makeProfilePage;
};

class HomePage : public QWidget, public TabNavigator {
  Q_OBJECT
 public:
  static inline const QString kPreparingMessage = QStringLiteral("Preparing your workspace");

  explicit HomePage(HomeDependencies dependencies, int initialTab = 0, QWidget* parent = nullptr);
  ~HomePage() override;

  // Selects the tab `id` (aliases allowed) of the shell that holds `context`;
  // nothing when there is no shell or no such tab.
  static void navigateToTab(const QWidget* context, const QString& id);
  void navigateToTab(const QString& id) override;
  // By position, as the navigation and the shortcuts do; the tab in front and
  // positions out of range are ignored.
  void selectTab(int index);

  int currentIndex() const { return selection_.currentIndex(); }
  QString currentTabId() const { return selection_.currentId(); }
  const QList<HomeTab>& tabs() const { return selection_.tabs(); }
  // The page of tab `id`, null while it has not been built.
  QWidget* pageFor(const QString& id) const;
  bool isPreparing() const;
  HomeNavLayout navLayout() const { return layout_; }
  CustomBottomNavBar* bottomBar() const { return bottomBar_; }
  HomeNavigationRail* rail() const { return rail_; }
  HomeSidebar* sidebar() const { return sidebar_; }
  NavProfile navProfile() const;

  // The state holders the shell hands to its pages.
  const std::shared_ptr<AuthBloc>& authBloc() const { return deps_.authBloc; }
  const std::shared_ptr<ProfileBloc>& profileBloc() const { return deps_.profileBloc; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void followSettings();
  void attachSettings(SettingsBloc* bloc);
  void render();
  void renderPages();
  void applyLayout(HomeNavLayout layout);
  void clearNavigation();
  void renderProfile();
  void onForcedLogout(const QString& reason);
  void onApplicationState(Qt::ApplicationState state);

  HomeDependencies deps_;
  HomeTabSelection selection_;
  HomeNavLayout layout_ = HomeNavLayout::bottomBar;
  bool layoutApplied_ = false;
  bool firstShowDone_ = false;
  bool settingsLookedUp_ = false;
  QPointer<SettingsBloc> settings_;
  Qt::ApplicationState appState_;

  QStackedWidget* screens_;
  LoadingWidget* loading_;
  QWidget* frame_;
  QWidget* body_;
  QStackedWidget* pages_;
  QList<QWidget*> builtPages_;
  QWidget* divider_ = nullptr;
  CustomBottomNavBar* bottomBar_ = nullptr;
  HomeNavigationRail* rail_ = nullptr;
  HomeSidebar* sidebar_ = nullptr;
};

}  // namespace qv
