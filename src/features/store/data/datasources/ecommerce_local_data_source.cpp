#include "features/store/data/datasources/ecommerce_local_data_source.h"

#include "core/storage/cache_step.h"
#include "core/storage/json_entries.h"
#include "core/storage/preferences_store.h"
#include "features/store/data/datasources/wishlist_storage.h"

namespace qv::store {

EcommerceLocalDataSourceImpl::EcommerceLocalDataSourceImpl(std::shared_ptr<PreferencesStore> preferences)
    : preferences_(std::move(preferences)) {}

QCoro::Task<CartModel> EcommerceLocalDataSourceImpl::getCart() {
  try {
    if (auto stored = jsonEntry::read(*preferences_, kCartKey, jsonEntry::Shape::object))
      co_return CartModel::fromJson(*stored);
  } catch (const std::exception&) {
    // A cart that does not read is no cart; it stays stored until it is replaced or removed.
  }
  co_return CartModel::empty();
}

QCoro::Task<void> EcommerceLocalDataSourceImpl::saveCart(CartEntity cart) {
  asCacheStep("Failed to save cart: ", [&] { jsonEntry::write(*preferences_, kCartKey, CartModel::toJson(cart)); });
  co_return;
}

QCoro::Task<void> EcommerceLocalDataSourceImpl::clearCart() {
  // The preferences store removes at once; the wait is the store's.
  jsonEntry::remove(*preferences_, kCartKey);
  co_return;
}

QCoro::Task<QList<ProductEntity>> EcommerceLocalDataSourceImpl::getWishlist() {
  co_return WishlistStorage(preferences_).read();
}

QCoro::Task<QList<ProductEntity>> EcommerceLocalDataSourceImpl::getWishlistForChange() {
  co_return WishlistStorage(preferences_).readForChange();
}

QCoro::Task<void> EcommerceLocalDataSourceImpl::saveWishlist(QList<ProductEntity> products) {
  WishlistStorage(preferences_).save(products);
  co_return;
}

}  // namespace qv::store
