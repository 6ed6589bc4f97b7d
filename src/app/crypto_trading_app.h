#pragma once

#include <QWidget>
#include <memory>

#include "app/root_view_options.h"
#include "injection/service_registry.h"

namespace qv {

class AuthBloc;
class AuthWrapper;
class PageStack;
class ProfileBloc;
class ThemeBloc;
namespace store {
class CartBloc;
class WishlistBloc;
}  // namespace store

// The window of a normal run. It follows the saved theme, holds the app-wide
// sign-in and profile state holders (the registry's single instances), asks for
// the session check, and keeps the window's page stack with AuthWrapper at its
// bottom.
class CryptoTradingApp : public QWidget {
  Q_OBJECT
 public:
  explicit CryptoTradingApp(ServiceRegistry& registry = ServiceRegistry::instance(), RootViewOptions options = {},
                            QWidget* parent = nullptr);
  ~CryptoTradingApp() override;

  ThemeBloc* themeBloc() const { return themeBloc_.get(); }
  AuthBloc* authBloc() const { return authBloc_.get(); }
  ProfileBloc* profileBloc() const { return profileBloc_.get(); }
  PageStack* pages() const { return pages_; }
  AuthWrapper* authWrapper() const { return wrapper_; }
  // The store's cart and wishlist for the pages below, each built from the
  // registry when first read and dropped at sign-out, so the next user's
  // session starts with fresh ones.
  store::CartBloc* cartBloc();
  store::WishlistBloc* wishlistBloc();

 private:
  void applyTheme();
  void authChanged();

  std::shared_ptr<ThemeBloc> themeBloc_;
  std::shared_ptr<AuthBloc> authBloc_;
  std::shared_ptr<ProfileBloc> profileBloc_;
  ServiceRegistry& registry_;
  std::shared_ptr<store::CartBloc> cartBloc_;
  std::shared_ptr<store::WishlistBloc> wishlistBloc_;
  PageStack* pages_;
  AuthWrapper* wrapper_;
};

}  // namespace qv
