/*
 * Assembles the main window and ties it to state holders taken from the registry. The constructor
 * applies the theme before creating any child widget, then binds the profile service, builds the
 * wrapper and its page stack, and finally requests the session check. Afterwards the window reacts
 * to change signals: theme changes are applied again, and a signed-out state drops the store's
 * holders.
 */
#include "app/crypto_trading_app.h"

#include <QVBoxLayout>

#include "app/auth_wrapper.h"
#include "app/start_marks.h"
#include "core/constants/app_constants.h"
#include "core/theme/app_theme_host.h"
#include "core/widgets/page_stack.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/profile/presentation/profile_bloc.h"
#include "features/profile/presentation/profile_service.h"
#include "features/store/presentation/bloc/cart_bloc.h"
#include "features/store/presentation/bloc/wishlist_bloc.h"
#include "features/theme/presentation/theme_bloc.h"

namespace qv {

CryptoTradingApp::CryptoTradingApp(ServiceRegistry& registry, RootViewOptions options, QWidget* parent)
    : QWidget(parent), registry_(registry) {
  setWindowTitle(AppConstants::appName());
  setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  resize(1280, 800);

  themeBloc_ = registry.get<ThemeBloc>();
  connect(themeBloc_.get(), &StateHolderBase::changed, this, &CryptoTradingApp::applyTheme);
  // Connecting does not replay the current state, so it is applied once by hand; whatever the load
  // below changes arrives through the signal.
  applyTheme();
  themeBloc_->add(ThemeLoadRequested{});
  startMark("theme-applied");

  authBloc_ = registry.get<AuthBloc>();
  profileBloc_ = registry.get<ProfileBloc>();
  connect(authBloc_.get(), &StateHolderBase::changed, this, &CryptoTradingApp::authChanged);
  registry.get<ProfileService>()->initialize(profileBloc_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // The shell's theme switch acts on this window's holder, the one applied above.
  if (!options.homeShell) options.homeShell = SettingsLoadingWrapper::defaultHomeShell(registry, themeBloc_.get());
  // The options are moved from here, so the home shell default must be filled in before this line
  // and nothing may read them after it.
  wrapper_ = new AuthWrapper(registry, authBloc_, profileBloc_, std::move(options));
  pages_ = new PageStack(wrapper_, this);
  column->addWidget(pages_);
  // The wrapper listens before the check's first state arrives.
  startMark("root-built");
  authBloc_->add(AuthCheckRequested{});
  wrapper_->start();
}

CryptoTradingApp::~CryptoTradingApp() = default;

// The pointer is borrowed: authChanged releases the window's share, so callers should ask again
// after a sign-out rather than keep it.
store::CartBloc* CryptoTradingApp::cartBloc() {
  if (!cartBloc_) cartBloc_ = registry_.get<store::CartBloc>();
  return cartBloc_.get();
}

store::WishlistBloc* CryptoTradingApp::wishlistBloc() {
  if (!wishlistBloc_) wishlistBloc_ = registry_.get<store::WishlistBloc>();
  return wishlistBloc_.get();
}

void CryptoTradingApp::authChanged() {
  // One user's cart and wishlist never reach the next user's session.
  if (std::holds_alternative<AuthUnauthenticated>(authBloc_->state())) {
    // Only the signed-out state clears these; any other sign-in state leaves both holders in
    // place.
    cartBloc_.reset();
    wishlistBloc_.reset();
  }
}

void CryptoTradingApp::applyTheme() {
  AppThemeHost::instance().apply(ThemeBloc::themeFor(themeBloc_->state()));
}

}  // namespace qv
