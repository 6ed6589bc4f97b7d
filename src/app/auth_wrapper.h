#pragma once

#include <QWidget>
#include <memory>

#include "app/root_view_options.h"

namespace qv {

class AuthBloc;
class MaintenanceService;
class ProfileBloc;
class ProfileService;
class RetrySchedule;
class ServiceRegistry;

// Switches the window on the sign-in state: a blocking wait screen during the
// session check and sign-out, the welcome screen while signed out, the settings
// provider around the home shell while signed in. On becoming signed in it
// returns the window to its first page; on sign-out it forgets the profile and
// removes every snack bar and pushed page. A profile load that fails while signed
// in is tried again with growing pauses until one succeeds or the user signs out.
class AuthWrapper : public QWidget {
  Q_OBJECT
 public:
  enum class View { sessionCheck, signingOut, signedOut, signedIn };

  static inline const QString kSessionCheckText = QStringLiteral("Please wait...");
  static inline const QString kSigningOutText = QStringLiteral("Signing out...");

  AuthWrapper(ServiceRegistry& registry, std::shared_ptr<AuthBloc> authBloc, std::shared_ptr<ProfileBloc> profileBloc,
              RootViewOptions options = {}, QWidget* parent = nullptr);

  // Shows the tree for the current state when no state change has built one yet.
  // The root view calls it after asking for the session check, so that the
  // listeners are in place before the first state arrives.
  void start();

  View view() const { return view_; }
  // The tree on screen.
  QWidget* currentTree() const { return tree_; }

 private:
  void authChanged();
  void profileChanged();
  // Rebuilds for a new kind of state only: a state of the same kind with other
  // fields keeps what is shown.
  void build();
  QWidget* buildTree(View view);
  QWidget* signedInTree();
  void afterSignedInBuild();
  void returnToFirstPage();
  void performLogoutCleanup();

  ServiceRegistry& registry_;
  std::shared_ptr<AuthBloc> authBloc_;
  std::shared_ptr<ProfileBloc> profileBloc_;
  std::shared_ptr<ProfileService> profileService_;
  std::shared_ptr<MaintenanceService> maintenance_;
  RootViewOptions options_;
  bool wasSignedIn_ = false;
  std::size_t builtKind_ = std::size_t(-1);
  View view_ = View::signedOut;
  QWidget* tree_ = nullptr;
  RetrySchedule* profileRetry_;  // a child
};

}  // namespace qv
