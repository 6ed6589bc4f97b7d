#pragma once
// The store's data: products, categories and orders from the backend, the cart
// kept on this machine. Every operation answers a Result and never throws.

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

#include "core/errors/failures.h"
#include "features/store/domain/entities/store_entities.h"

namespace qv::store {

class EcommerceRepository {
 public:
  virtual ~EcommerceRepository() = default;

  // Every product, or those whose name, else description, holds `search`
  // (both lower-cased); an empty search keeps every product.
  virtual QCoro::Task<Result<QList<ProductEntity>>> getProducts(std::optional<QString> search) = 0;
  virtual QCoro::Task<Result<QList<CategoryEntity>>> getCategories() = 0;
  virtual QCoro::Task<Result<QList<OrderEntity>>> getOrders() = 0;

  virtual QCoro::Task<Result<CartEntity>> getCart() = 0;
  // Answers the empty cart.
  virtual QCoro::Task<Result<CartEntity>> clearCart() = 0;
  // Each change stores the changed cart and answers it; a store that refuses
  // gives CacheFailure.
  // Adds `quantity` of the product, to its line when it has one.
  virtual QCoro::Task<Result<CartEntity>> addToCart(ProductEntity product, qint64 quantity) = 0;
  // Sets a line's quantity; 0 or less removes the line.
  virtual QCoro::Task<Result<CartEntity>> updateCartItemQuantity(QString productId, qint64 quantity) = 0;
  virtual QCoro::Task<Result<CartEntity>> removeFromCart(QString productId) = 0;

  // The wishlist kept on this machine (the wishlist state holder's storage).
  // Nothing stored, or a list that does not read, is the empty list.
  virtual QCoro::Task<Result<QList<ProductEntity>>> getWishlist() = 0;
  // Each change stores the changed list and answers it. A product already held
  // (same id) is not added again. A stored list that does not read is never
  // overwritten: the change answers CacheFailure, as does a store that refuses.
  virtual QCoro::Task<Result<QList<ProductEntity>>> addToWishlist(ProductEntity product) = 0;
  virtual QCoro::Task<Result<QList<ProductEntity>>> removeFromWishlist(QString productId) = 0;

  virtual QCoro::Task<Result<OrderEntity>> placeOrder(PlaceOrderParams params) = 0;
  virtual QCoro::Task<Result<void>> addReview(AddReviewParams params) = 0;
  // No backend call is defined for these: they answer the not-available failure.
  virtual QCoro::Task<Result<OrderEntity>> trackOrder(QString orderId) = 0;
  virtual QCoro::Task<Result<QString>> downloadDigitalProduct(QString orderId, QString productId) = 0;
};

}  // namespace qv::store
