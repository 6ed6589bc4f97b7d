/*
 * Serves the store's data along two paths. Backend operations wrap a call to the remote source in
 * a std::function and hand it to remoteCall, which runs it through repoCall behind the
 * connectivity check. Cart and wishlist changes are small functions from the old value to the new
 * one; changeCart and changeWishlist read the stored value, apply the function and save the result
 * only when it differs. The shared pointers are copied before any call starts, so a pending task
 * does not depend on the repository itself.
 */
#include "features/store/data/repositories/ecommerce_repository_impl.h"

#include <algorithm>
#include <functional>

#include "core/errors/exception_text.h"
#include "core/errors/repo_call.h"
#include "core/network/network_info.h"
#include "features/store/data/datasources/ecommerce_local_data_source.h"
#include "features/store/data/datasources/ecommerce_remote_datasource.h"
#include "features/store/data/datasources/wishlist_storage.h"
#include "features/store/domain/entities/cart_changes.h"

namespace qv::store {

namespace {

using Remote = std::shared_ptr<datasource::EcommerceRemoteDataSource>;
using Local = std::shared_ptr<EcommerceLocalDataSource>;

// The remote source is never told about the search: the whole list is fetched and then filtered
// here. The parameters are taken by value because a coroutine's frame keeps only copies alive
// across a suspension, while a reference could dangle.
QCoro::Task<QList<ProductEntity>> fetchProducts(Remote remote, std::optional<QString> search) {
  const QList<ProductModel> models = co_await remote->getProducts();
  QList<ProductEntity> products;
  products.reserve(models.size());
  for (const ProductModel& model : models) products.append(model.toEntity());
  co_return productsMatching(std::move(products), search);
}

QCoro::Task<QList<CategoryEntity>> fetchCategories(Remote remote) {
  const QList<CategoryModel> models = co_await remote->getCategories();
  QList<CategoryEntity> categories;
  categories.reserve(models.size());
  for (const CategoryModel& model : models) categories.append(model.toEntity());
  co_return categories;
}

QCoro::Task<QList<OrderEntity>> fetchOrders(Remote remote) {
  const QList<OrderModel> models = co_await remote->getOrders();
  // The range constructor converts each model to its entity, so no toEntity step is needed here as
  // it is for products and categories.
  co_return QList<OrderEntity>(models.cbegin(), models.cend());
}

// Awaiting here lets co_return convert the remote's answer to an OrderEntity, which gives
// placeOrder the task type its std::function declares. trackedOrder does the same for trackOrder.
QCoro::Task<OrderEntity> placedOrder(Remote remote, PlaceOrderParams params) {
  co_return co_await remote->placeOrder(std::move(params));
}

QCoro::Task<OrderEntity> trackedOrder(Remote remote, QString orderId) {
  co_return co_await remote->trackOrder(std::move(orderId));
}

// Runs `call` behind the connectivity check with the store's mapping.
template <class T>
QCoro::Task<Result<T>> remoteCall(std::function<QCoro::Task<T>()> call, std::shared_ptr<NetworkInfo> network) {
  // The gate gets a bare pointer. The `network` parameter in this coroutine's frame keeps the
  // object alive until the task below has finished, so this must stay a coroutine that awaits and
  // not return the task directly.
  auto task = repoCall<T>(FailureMapping::serverUnknown(), std::move(call), RepoGate{network.get()});
  co_return co_await std::move(task);
}

using CartChange = std::function<Result<CartEntity>(const CartEntity&)>;

// Reads the stored cart, changes it and stores it when it changed.
QCoro::Task<Result<CartEntity>> changeCart(Local local, CartChange change) {
  const CartEntity current = co_await local->getCart();
  Result<CartEntity> changed = change(current);
  // A refused change goes back as its own failure, and an unchanged cart, such as after an unknown
  // product id, is answered without a write. The failure test must come first, since a failed
  // Result has no cart to compare.
  if (!changed || *changed == current) co_return changed;
  std::optional<QString> error;
  try {
    co_await local->saveCart(*changed);
  } catch (const std::exception& e) {
    error = errorMessageText(e);
  }
  // When saving fails the caller gets the failure and not the changed cart, so it does not show a
  // cart that was not stored.
  if (error) co_return fail(CacheFailure(*error));
  co_return changed;
}

using WishlistChange = std::function<QList<ProductEntity>(QList<ProductEntity>)>;

// Reads the stored wishlist for a change, changes it and stores it when it changed.
QCoro::Task<Result<QList<ProductEntity>>> changeWishlist(Local local, WishlistChange change) {
  std::optional<QString> error;
  QList<ProductEntity> changed;
  try {
    // This read is separate from the getWishlist used for display: a list that cannot be read has
    // to throw here, which skips the save below and leaves the stored data as it was. Reading it
    // as empty would overwrite it.
    const QList<ProductEntity> current = co_await local->getWishlistForChange();
    changed = change(current);
    // Adding a held product or removing an unknown one leaves the lists equal, so nothing is
    // written.
    if (changed != current) co_await local->saveWishlist(changed);
  } catch (const std::exception& e) {
    error = errorMessageText(e);
  }
  if (error) co_return fail(CacheFailure(*error));
  co_return changed;
}

}  // namespace

QList<ProductEntity> productsMatching(QList<ProductEntity> products, const std::optional<QString>& search) {
  // Only a missing or zero-length search keeps everything. Spaces are not trimmed, so " " keeps
  // just the products with a space in their name or description.
  if (!search || search->isEmpty()) return products;
  const QString wanted = search->toLower();
  QList<ProductEntity> kept;
  // Iterating the non-const list detaches it when its data is shared, so moving records out below
  // cannot empty a caller's copy.
  for (ProductEntity& product : products) {
    if (product.name.toLower().contains(wanted) || product.description.toLower().contains(wanted))
      kept.append(std::move(product));
  }
  return kept;
}

EcommerceRepositoryImpl::EcommerceRepositoryImpl(std::shared_ptr<datasource::EcommerceRemoteDataSource> remote,
                                                 std::shared_ptr<EcommerceLocalDataSource> local,
                                                 std::shared_ptr<NetworkInfo> network)
    : remote_(std::move(remote)), local_(std::move(local)), network_(std::move(network)) {}

// Not a coroutine itself: it returns remoteCall's task, and the lambda owns copies of all it
// needs. Capturing `this` instead would tie the running call to the repository's lifetime.
QCoro::Task<Result<QList<ProductEntity>>> EcommerceRepositoryImpl::getProducts(std::optional<QString> search) {
  Remote remote = remote_;
  std::function<QCoro::Task<QList<ProductEntity>>()> call = [remote, search] { return fetchProducts(remote, search); };
  return remoteCall<QList<ProductEntity>>(std::move(call), network_);
}

QCoro::Task<Result<QList<CategoryEntity>>> EcommerceRepositoryImpl::getCategories() {
  Remote remote = remote_;
  std::function<QCoro::Task<QList<CategoryEntity>>()> call = [remote] { return fetchCategories(remote); };
  return remoteCall<QList<CategoryEntity>>(std::move(call), network_);
}

QCoro::Task<Result<QList<OrderEntity>>> EcommerceRepositoryImpl::getOrders() {
  Remote remote = remote_;
  std::function<QCoro::Task<QList<OrderEntity>>()> call = [remote] { return fetchOrders(remote); };
  return remoteCall<QList<OrderEntity>>(std::move(call), network_);
}

QCoro::Task<Result<OrderEntity>> EcommerceRepositoryImpl::placeOrder(PlaceOrderParams params) {
  Remote remote = remote_;
  // The captured params are const inside the lambda, so placedOrder receives a copy and can move
  // from it freely.
  std::function<QCoro::Task<OrderEntity>()> call = [remote, params] { return placedOrder(remote, params); };
  return remoteCall<OrderEntity>(std::move(call), network_);
}

QCoro::Task<Result<void>> EcommerceRepositoryImpl::addReview(AddReviewParams params) {
  Remote remote = remote_;
  // The remote's task already has the declared type, so no converting coroutine is needed as for
  // orders.
  std::function<QCoro::Task<void>()> call = [remote, params] { return remote->addReview(params); };
  return remoteCall<void>(std::move(call), network_);
}

// Passes the same connectivity check as the other backend operations, so without a connection that
// failure is answered before the not-available one.
QCoro::Task<Result<OrderEntity>> EcommerceRepositoryImpl::trackOrder(QString orderId) {
  Remote remote = remote_;
  std::function<QCoro::Task<OrderEntity>()> call = [remote, orderId] { return trackedOrder(remote, orderId); };
  return remoteCall<OrderEntity>(std::move(call), network_);
}

QCoro::Task<Result<QString>> EcommerceRepositoryImpl::downloadDigitalProduct(QString orderId, QString productId) {
  Remote remote = remote_;
  std::function<QCoro::Task<QString>()> call = [remote, orderId, productId] {
    return remote->downloadDigitalProduct(orderId, productId);
  };
  return remoteCall<QString>(std::move(call), network_);
}

QCoro::Task<Result<CartEntity>> EcommerceRepositoryImpl::getCart() {
  // The copy sits in the coroutine's frame and keeps the local store alive while the read is
  // suspended.
  Local local = local_;
  const CartEntity cart = co_await local->getCart();
  co_return cart;
}

QCoro::Task<Result<CartEntity>> EcommerceRepositoryImpl::clearCart() {
  Local local = local_;
  std::optional<QString> error;
  try {
    co_await local->clearCart();
  } catch (const std::exception& e) {
    error = errorMessageText(e);
  }
  // A cart that could not be removed is reported, so nobody waits on it forever.
  if (error) co_return fail(CacheFailure(*error));
  // A default cart has no lines, a total of 0 and the currency USD, whatever currency the old cart
  // had.
  co_return CartEntity();
}

QCoro::Task<Result<QList<ProductEntity>>> EcommerceRepositoryImpl::getWishlist() {
  Local local = local_;
  co_return co_await local->getWishlist();
}

QCoro::Task<Result<QList<ProductEntity>>> EcommerceRepositoryImpl::addToWishlist(ProductEntity product) {
  WishlistChange change = [product](QList<ProductEntity> list) {
    const bool held =
        std::any_of(list.cbegin(), list.cend(), [&](const ProductEntity& p) { return p.id == product.id; });
    // A held product keeps its stored record and its place, even when `product` carries newer
    // data. A new one goes to the end in its stored form.
    if (!held) list.append(wishlist::storedForm(product));
    return list;
  };
  return changeWishlist(local_, std::move(change));
}

QCoro::Task<Result<QList<ProductEntity>>> EcommerceRepositoryImpl::removeFromWishlist(QString productId) {
  WishlistChange change = [productId](QList<ProductEntity> list) {
    // Removes every entry with this id, not just the first.
    list.removeIf([&](const ProductEntity& p) { return p.id == productId; });
    return list;
  };
  return changeWishlist(local_, std::move(change));
}

// The quantity is checked inside the change, after the cart has been read; a refusal passes
// through changeCart and nothing is saved.
QCoro::Task<Result<CartEntity>> EcommerceRepositoryImpl::addToCart(ProductEntity product, qint64 quantity) {
  CartChange change = [product, quantity](const CartEntity& cart) {
    return cart::withProductAdded(cart, product, quantity);
  };
  return changeCart(local_, std::move(change));
}

QCoro::Task<Result<CartEntity>> EcommerceRepositoryImpl::updateCartItemQuantity(QString productId, qint64 quantity) {
  CartChange change = [productId, quantity](const CartEntity& cart) -> Result<CartEntity> {
    // An unknown id gives the cart back as it was, which answers success without a save.
    return cart::withQuantity(cart, productId, quantity);
  };
  return changeCart(local_, std::move(change));
}

QCoro::Task<Result<CartEntity>> EcommerceRepositoryImpl::removeFromCart(QString productId) {
  CartChange change = [productId](const CartEntity& cart) -> Result<CartEntity> {
    return cart::withoutProduct(cart, productId);
  };
  return changeCart(local_, std::move(change));
}

}  // namespace qv::store
