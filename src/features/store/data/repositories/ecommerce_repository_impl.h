#pragma once
// The store's repository over its remote data source, the local cart store and
// the connectivity check. The backend operations ask NetworkInfo first
// ("No internet connection") and map a ServerException to ServerFailure and
// anything else to UnknownFailure; the cart operations never ask.

#include <memory>

#include "features/store/domain/repositories/ecommerce_repository.h"

namespace qv {
class NetworkInfo;
}

namespace qv::store {

namespace datasource {
class EcommerceRemoteDataSource;
}
class EcommerceLocalDataSource;

class EcommerceRepositoryImpl : public EcommerceRepository {
 public:
  EcommerceRepositoryImpl(std::shared_ptr<datasource::EcommerceRemoteDataSource> remote,
                          std::shared_ptr<EcommerceLocalDataSource> local, std::shared_ptr<NetworkInfo> network);

  QCoro::Task<Result<QList<ProductEntity>>> getProducts(std::optional<QString> search) override;
  QCoro::Task<Result<QList<CategoryEntity>>> getCategories() override;
  QCoro::Task<Result<QList<OrderEntity>>> getOrders() override;
  QCoro::Task<Result<CartEntity>> getCart() override;
  QCoro::Task<Result<CartEntity>> clearCart() override;
  QCoro::Task<Result<CartEntity>> addToCart(ProductEntity product, qint64 quantity) override;
  QCoro::Task<Result<CartEntity>> updateCartItemQuantity(QString productId, qint64 quantity) override;
  QCoro::Task<Result<CartEntity>> removeFromCart(QString productId) override;
  QCoro::Task<Result<QList<ProductEntity>>> getWishlist() override;
  QCoro::Task<Result<QList<ProductEntity>>> addToWishlist(ProductEntity product) override;
  QCoro::Task<Result<QList<ProductEntity>>> removeFromWishlist(QString productId) override;
  QCoro::Task<Result<OrderEntity>> placeOrder(PlaceOrderParams params) override;
  QCoro::Task<Result<void>> addReview(AddReviewParams params) override;
  QCoro::Task<Result<OrderEntity>> trackOrder(QString orderId) override;
  QCoro::Task<Result<QString>> downloadDigitalProduct(QString orderId, QString productId) override;

 private:
  std::shared_ptr<datasource::EcommerceRemoteDataSource> remote_;
  std::shared_ptr<EcommerceLocalDataSource> local_;
  std::shared_ptr<NetworkInfo> network_;
};

// The products whose lower-cased name, else description, holds the lower-cased
// `search`; none or an empty search keeps them all. The order is kept.
QList<ProductEntity> productsMatching(QList<ProductEntity> products, const std::optional<QString>& search);

}  // namespace qv::store
