#pragma once
// The cart kept on this machine: one JSON text under "ECOMMERCE_CART" in the
// preferences store.

#include <QCoro/QCoroTask>
#include <memory>

#include "features/store/data/models/cart_models.h"

namespace qv {
class PreferencesStore;
}

namespace qv::store {

inline const QString kCartKey = QStringLiteral("ECOMMERCE_CART");

class EcommerceLocalDataSource {
 public:
  virtual ~EcommerceLocalDataSource() = default;
  // The stored cart; nothing stored, or anything unreadable, gives the empty cart
  // (the stored text stays as it is). Never fails.
  virtual QCoro::Task<CartModel> getCart() = 0;
  // Stores the cart in full. Throws CacheException with the store's text when the store refuses.
  virtual QCoro::Task<void> saveCart(CartEntity cart) = 0;
  // Removes the stored cart; the store's error reaches the caller.
  virtual QCoro::Task<void> clearCart() = 0;

  // The wishlist under "ecommerce_wishlist" (WishlistStorage): the lenient read
  // never fails; the read for a change throws when the stored text does not read;
  // saving throws when the store refuses.
  virtual QCoro::Task<QList<ProductEntity>> getWishlist() = 0;
  virtual QCoro::Task<QList<ProductEntity>> getWishlistForChange() = 0;
  virtual QCoro::Task<void> saveWishlist(QList<ProductEntity> products) = 0;
};

class EcommerceLocalDataSourceImpl : public EcommerceLocalDataSource {
 public:
  explicit EcommerceLocalDataSourceImpl(std::shared_ptr<PreferencesStore> preferences);
  QCoro::Task<CartModel> getCart() override;
  QCoro::Task<void> saveCart(CartEntity cart) override;
  QCoro::Task<void> clearCart() override;
  QCoro::Task<QList<ProductEntity>> getWishlist() override;
  QCoro::Task<QList<ProductEntity>> getWishlistForChange() override;
  QCoro::Task<void> saveWishlist(QList<ProductEntity> products) override;

 private:
  std::shared_ptr<PreferencesStore> preferences_;
};

}  // namespace qv::store
