#include "app/auth_wrapper.h"

#include <QVBoxLayout>

#include "app/blocking_wait_screen.h"
#include "app/onboarding_gate.h"
#include "app/settings_loading_wrapper.h"
#include "app/start_marks.h"
#include "core/async/detached.h"
#include "core/async/retry_schedule.h"
#include "core/services/maintenance_service.h"
#include "core/storage/user_data_cleaner.h"
#include "core/theme/app_fonts.h"
#include "core/widgets/maintenance_aware_scaffold.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/forex/data/services/forex_session.h"
#include "features/profile/presentation/profile_bloc.h"
#include "features/profile/presentation/profile_service.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "features/settings/presentation/widgets/settings_provider.h"
#include "injection/service_registry.h"

namespace qv {

namespace {

AuthWrapper::View viewFor(const AuthState& state) {
  using View = AuthWrapper::View;
  if (const auto* loading = std::get_if<AuthLoading>(&state)) {
    // Only the session check and sign-out block the window; sign-in,
    // registration and reset keep the welcome tree with its pages.
    if (loading->phase == AuthLoadingPhase::sessionCheck) return View::sessionCheck;
    if (loading->phase == AuthLoadingPhase::logout) return View::signingOut;
    return View::signedOut;
  }
  return std::holds_alternative<AuthAuthenticated>(state) ? View::signedIn : View::signedOut;
}

}  // namespace

AuthWrapper::AuthWrapper(ServiceRegistry& registry, std::shared_ptr<AuthBloc> authBloc,
                         std::shared_ptr<ProfileBloc> profileBloc, RootViewOptions options, QWidget* parent)
    : QWidget(parent),
      registry_(registry),
      authBloc_(std::move(authBloc)),
      profileBloc_(std::move(profileBloc)),
      profileService_(registry.get<ProfileService>()),
      maintenance_(registry.get<MaintenanceService>()),
      options_(std::move(options)),
      profileRetry_(new RetrySchedule(
          *options_.clock, [this] { profileService_->autoFetchProfile(); }, this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  wasSignedIn_ = std::holds_alternative<AuthAuthenticated>(authBloc_->state());
  connect(authBloc_.get(), &StateHolderBase::changed, this, &AuthWrapper::authChanged);
  connect(profileBloc_.get(), &StateHolderBase::changed, this, &AuthWrapper::profileChanged);
}

void AuthWrapper::start() {
  if (!tree_) build();
}

void AuthWrapper::authChanged() {
  const AuthState& state = authBloc_->state();
  const bool signedIn = std::holds_alternative<AuthAuthenticated>(state);
  if (signedIn && !wasSignedIn_) returnToFirstPage();  // sign-in pages pushed over the welcome screen go
  wasSignedIn_ = signedIn;
  if (!signedIn) profileRetry_->stop();
  if (std::holds_alternative<AuthUnauthenticated>(state)) performLogoutCleanup();
  build();
}

void AuthWrapper::profileChanged() {
  const bool signedIn = std::holds_alternative<AuthAuthenticated>(authBloc_->state());
  const ProfileState& state = profileBloc_->state();
  // A profile reset while signed in (not a sign-out) fetches it again.
  if (signedIn && std::holds_alternative<ProfileInitial>(state)) profileService_->autoFetchProfile();
  // A failed fetch (not a refused update) is asked for again, as the trading accounts are.
  if (std::holds_alternative<ProfileLoaded>(state)) {
    profileRetry_->succeeded();
  } else if (signedIn && std::holds_alternative<ProfileError>(state) &&
             std::holds_alternative<ProfileLoading>(profileBloc_->previousState())) {
    profileRetry_->failed();
  }
}

void AuthWrapper::build() {
  const AuthState& state = authBloc_->state();
  if (tree_ && state.index() == builtKind_) return;
  builtKind_ = state.index();
  const View next = viewFor(state);
  // The same view keeps its tree, so the welcome screen survives a failed sign-in.
  if (tree_ && next == view_) return;
  view_ = next;

  if (tree_) {
    // Dropped later: the old tree may be the sender of what led here.
    tree_->hide();
    layout()->removeWidget(tree_);
    tree_->deleteLater();
  }
  tree_ = buildTree(next);
  layout()->addWidget(tree_);
  // A window not shown yet shows the tree with itself, laid out once at its own
  // size; a tree replaced before that (the launch's quick session check) is never laid out.
  if (isVisible()) tree_->show();
  startMark(next == View::sessionCheck ? "session-check-tree" : "tree-built");
}

QWidget* AuthWrapper::buildTree(View view) {
  switch (view) {
    case View::sessionCheck:
      return new BlockingWaitScreen(kSessionCheckText, this);
    case View::signingOut:
      return new BlockingWaitScreen(kSigningOutText, this);
    case View::signedIn:
      return signedInTree();
    case View::signedOut:
      break;
  }
  return new MaintenanceAwareScaffold(
      maintenance_, [this](QWidget* scaffold) { return new OnboardingGate(authBloc_, scaffold); }, this);
}

QWidget* AuthWrapper::signedInTree() {
  // The home shell lays out its pages as it adds them, measuring their texts: at
  // start-up the fonts are loaded now rather than after the window is built.
  AppFonts::loadBeforeMeasuring();
  // A new settings holder and first load for every signed-in session.
  ServiceRegistry* registry = &registry_;
  auto* provider = new SettingsProvider([registry] { return registry->get<SettingsBloc>(); }, *options_.clock, this);
  provider->start();  // before the shell is built, so that it finds the holder
  const HomeShellFactory homeShell =
      options_.homeShell ? options_.homeShell : SettingsLoadingWrapper::defaultHomeShell(registry_);
  provider->setChild(new SettingsLoadingWrapper(maintenance_, homeShell, provider));
  QMetaObject::invokeMethod(this, &AuthWrapper::afterSignedInBuild, Qt::QueuedConnection);
  return provider;
}

void AuthWrapper::afterSignedInBuild() {
  if (view_ != View::signedIn) return;
  profileService_->autoFetchProfile();
  try {
    // Not awaited; a failed refresh leaves the accounts as they were.
    runDetached(registry_.get<ForexSession>()->refreshAccounts());
  } catch (...) {
    // "ForexSession refresh error": diagnostics are discarded.
  }
}

void AuthWrapper::returnToFirstPage() {
  if (PageStack* stack = PageStack::of(this)) stack->popToFirst();
}

void AuthWrapper::performLogoutCleanup() {
  try {
    profileService_->clearCache();
    profileService_->reset();
  } catch (...) {
    // Whatever was done before a failure stays done.
  }
  try {
    // The signed-out user's caches and in-memory state go before anyone signs in
    // again, whatever became of the profile; the encrypted store's part ends on
    // its own, each failing step skipped.
    if (auto cleaner = registry_.getIfRegistered<UserDataCleaner>()) runDetached(cleaner->run());
  } catch (...) {
  }
  try {
    SnackBarHost::of(this)->removeAll();
    returnToFirstPage();
    // A desktop window has no system status bar to restyle.
  } catch (...) {
  }
}

}  // namespace qv
