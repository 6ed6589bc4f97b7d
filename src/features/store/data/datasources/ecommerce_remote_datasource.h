#pragma once
// The store's backend access over ApiClient: products, categories and the user's
// orders (the backend knows the user by the session headers), placing an order
// and reviewing a product. Failures are thrown as the AppException family.

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>

#include "features/store/data/models/order_models.h"
#include "features/store/data/models/product_models.h"

namespace qv {
class ApiClient;
class Clock;
}  // namespace qv

namespace qv::store::datasource {

inline const QString kProductsPath = QStringLiteral("/api/ecommerce/product");
inline const QString kCategoriesPath = QStringLiteral("/api/ecommerce/category");
inline const QString kOrdersPath = QStringLiteral("/api/ecommerce/order");

class EcommerceRemoteDataSource {
 public:
  virtual ~EcommerceRemoteDataSource() = default;
  // A JSON array of products; any failure is ServerException "Server error".
  virtual QCoro::Task<QList<ProductModel>> getProducts() = 0;
  // A JSON array of categories; any failure is ServerException "Server error".
  virtual QCoro::Task<QList<CategoryModel>> getCategories() = 0;
  // A JSON array of orders, or the first array under "data", "orders", "result"
  // or "items"; any failure is ServerException "Server error: " + its text.
  virtual QCoro::Task<QList<OrderModel>> getOrders() = 0;
  // POSTs the order and reads the answer (the order itself, or under "order" or "data").
  virtual QCoro::Task<OrderModel> placeOrder(PlaceOrderParams params) = 0;
  // POSTs the rating and comment to the product's reviews.
  virtual QCoro::Task<void> addReview(AddReviewParams params) = 0;
  // No backend call is defined for these: they throw NotAvailableException.
  virtual QCoro::Task<OrderModel> trackOrder(QString orderId) = 0;
  virtual QCoro::Task<QString> downloadDigitalProduct(QString orderId, QString productId) = 0;
};

class EcommerceRemoteDataSourceImpl : public EcommerceRemoteDataSource {
 public:
  // Orders read their missing dates on `clock`.
  explicit EcommerceRemoteDataSourceImpl(std::shared_ptr<ApiClient> api);
  EcommerceRemoteDataSourceImpl(std::shared_ptr<ApiClient> api, const Clock& clock);

  QCoro::Task<QList<ProductModel>> getProducts() override;
  QCoro::Task<QList<CategoryModel>> getCategories() override;
  QCoro::Task<QList<OrderModel>> getOrders() override;
  QCoro::Task<OrderModel> placeOrder(PlaceOrderParams params) override;
  QCoro::Task<void> addReview(AddReviewParams params) override;
  QCoro::Task<OrderModel> trackOrder(QString orderId) override;
  QCoro::Task<QString> downloadDigitalProduct(QString orderId, QString productId) override;

  // The body of placing an order.
  static Json placeOrderBody(const PlaceOrderParams& params);

 private:
  std::shared_ptr<ApiClient> api_;
  const Clock* clock_;
};

}  // namespace qv::store::datasource
