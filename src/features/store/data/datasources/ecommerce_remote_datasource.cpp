/*
 * Turns the store's requests into ApiClient calls and the JSON answers into models. The three list
 * reads turn any standard exception into a ServerException, whereas placing an order converts only
 * mapping errors and a review converts none, so their request errors reach the caller unchanged.
 * Methods that wait copy the client, and the clock where needed, into locals first, so they do not
 * touch this object after the wait.
 */
#include "features/store/data/datasources/ecommerce_remote_datasource.h"

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/errors/repo_call.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "core/time/clock.h"

namespace qv::store::datasource {

namespace {

// A JSON array of records; anything else fails.
template <class Read>
auto readArray(const Json& body, Read&& read) {
  // An object such as {"data": []} fails here with "the answer is object"; no wrapper is looked
  // into.
  if (!body.is_array()) throw json::TypeError("type error: the answer is " + std::string(body.type_name()));
  return json::recordArray(body, std::forward<Read>(read));
}

}  // namespace

EcommerceRemoteDataSourceImpl::EcommerceRemoteDataSourceImpl(std::shared_ptr<ApiClient> api)
    : EcommerceRemoteDataSourceImpl(std::move(api), Clock::system()) {}

// Only the address of the clock is kept, so the clock must outlive this data source.
EcommerceRemoteDataSourceImpl::EcommerceRemoteDataSourceImpl(std::shared_ptr<ApiClient> api, const Clock& clock)
    : api_(std::move(api)), clock_(&clock) {}

QCoro::Task<QList<ProductModel>> EcommerceRemoteDataSourceImpl::getProducts() {
  // The copied shared pointer keeps the client alive through the wait even if this data source
  // goes away.
  auto api = api_;
  try {
    const ApiResponse response = co_await api->get(kProductsPath);
    co_return readArray(response.data, [](const Json& item) { return ProductModel::fromJson(item); });
  } catch (const std::exception&) {
  }
  // Reached only after a caught failure, since success returns inside the try. The cause is
  // dropped: a failed request and an unreadable answer look the same to the caller.
  throw ServerException(QStringLiteral("Server error"));
}

QCoro::Task<QList<CategoryModel>> EcommerceRemoteDataSourceImpl::getCategories() {
  auto api = api_;
  try {
    const ApiResponse response = co_await api->get(kCategoriesPath);
    co_return readArray(response.data, [](const Json& item) { return CategoryModel::fromJson(item); });
  } catch (const std::exception&) {
  }
  throw ServerException(QStringLiteral("Server error"));
}

QCoro::Task<QList<OrderModel>> EcommerceRemoteDataSourceImpl::getOrders() {
  auto api = api_;
  const Clock& clock = *clock_;
  QString error;
  try {
    const ApiResponse response = co_await api->get(kOrdersPath);
    co_return ordersOfAnswer(response.data, clock);
  } catch (const std::exception& e) {
    // The text is copied out here because the exception object is gone once the handler ends.
    error = errorMessageText(e);
  }
  // Unlike the product and category reads, this keeps the cause: a text of "timeout" gives "Server
  // error: timeout".
  throw ServerException(QStringLiteral("Server error: ") + error);
}

// Each line sends only its product id and quantity, no price. An order without lines gives an
// empty "items" array.
Json EcommerceRemoteDataSourceImpl::placeOrderBody(const PlaceOrderParams& params) {
  Json items = Json::array();
  for (const OrderLineRequest& line : params.lines)
    items.push_back(Json{{"productId", json::toStd(line.productId)}, {"quantity", line.quantity}});
  Json body{{"items", std::move(items)},
            {"walletType", json::toStd(walletTypeName(params.walletType).toUpper())},
            {"currency", json::toStd(params.currency)}};
  // An option that was not chosen leaves its key out of the body instead of sending null.
  if (params.shippingMethod) body["shippingMethodId"] = json::toStd(params.shippingMethod->id);
  if (params.shippingAddress) body["shippingAddress"] = AddressModel::toJson(*params.shippingAddress);
  return body;
}

QCoro::Task<OrderModel> EcommerceRemoteDataSourceImpl::placeOrder(PlaceOrderParams params) {
  auto api = api_;
  const Clock& clock = *clock_;
  // Named before the wait: g++ 12 mis-destroys temporaries inside a co_await expression.
  Json body = placeOrderBody(params);
  // The request stays outside the try below, so a failed post is not reported as a mapping error.
  auto request = api->post(kOrdersPath, std::move(body));
  const ApiResponse response = co_await std::move(request);
  // The placed order comes as the answer itself or wrapped under "order" or "data".
  const Json* wrapped = json::firstObjectOf(response.data, {"order", "data"});
  // The pointer leads into the response, which lives until the coroutine ends; null means the
  // answer itself is read as the order. A failure here comes after the post was answered, so it
  // does not show that no order was placed.
  try {
    co_return OrderModel::fromJson(wrapped ? *wrapped : response.data, clock);
  } catch (const std::exception& e) {
    throw ServerException(QStringLiteral("Error mapping order data: ") + errorMessageText(e));
  }
}

QCoro::Task<void> EcommerceRemoteDataSourceImpl::addReview(AddReviewParams params) {
  auto api = api_;
  // For an id that pathSegment leaves as 42, the path is /api/ecommerce/product/42/review.
  const QString path = kProductsPath + u'/' + pathSegment(params.productId) + QStringLiteral("/review");
  Json body{{"rating", params.rating}, {"comment", json::toStd(params.comment)}};
  auto request = api->post(path, std::move(body));
  // The answer's content is not read: finishing without an exception is the only sign of success.
  co_await std::move(request);
}

QCoro::Task<OrderModel> EcommerceRemoteDataSourceImpl::trackOrder(QString) {
  throw NotAvailableException(QStringLiteral("Order tracking"));
  // Never reached; it makes the function a coroutine, so the exception is raised at the caller's
  // await.
  co_return OrderModel();
}

QCoro::Task<QString> EcommerceRemoteDataSourceImpl::downloadDigitalProduct(QString, QString) {
  // Whoever defines this call fetches only http or https from the backend and
  // saves a sanitised base name into a folder the user picks, never running it.
  throw NotAvailableException(QStringLiteral("Digital product download"));
  // Serves the same purpose as the unreached co_return in trackOrder.
  co_return QString();
}

}  // namespace qv::store::datasource
