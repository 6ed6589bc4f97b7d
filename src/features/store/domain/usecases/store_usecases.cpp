/*
 * Carries out store operations that do more than forward a call: one filters the full product
 * list, one looks for an order in the full order list, and two check their input before handing it
 * to the repository. A refusal made here comes back as a failed Result, just like a failure the
 * repository answers.
 */
#include "features/store/domain/usecases/order_usecases.h"
#include "features/store/domain/usecases/product_usecases.h"

namespace qv::store {

namespace {
// An answer refused before anything is asked.
template <class T>
QCoro::Task<Result<T>> refused(Failure failure) {
  co_return fail(std::move(failure));
}
}  // namespace

QCoro::Task<Result<QList<ProductEntity>>> GetProductsByCategoryUseCase::call(QString categoryId) {
  // The coroutine's own copy keeps the repository alive while it is suspended, even if the use
  // case is destroyed meanwhile.
  auto repository = repository_;
  auto task = repository->getProducts(std::nullopt);
  Result<QList<ProductEntity>> all = co_await std::move(task);
  if (!all) co_return all;
  QList<ProductEntity> kept;
  for (ProductEntity& product : *all) {
    const bool inCategory =
        product.categoryId == categoryId || (product.category && product.category->id == categoryId);
    if (inCategory) kept.append(std::move(product));
  }
  co_return kept;
}

QCoro::Task<Result<void>> AddReviewUseCase::call(AddReviewParams params) {
  // A rating of 0 or 6 ends here, without a repository call.
  if (params.rating < 1 || params.rating > 5)
    return refused<void>(ValidationFailure(QStringLiteral("Rating must be between 1 and 5")));
  return repository_->addReview(std::move(params));
}

QCoro::Task<Result<OrderEntity>> GetOrderByIdUseCase::call(QString orderId) {
  auto repository = repository_;
  auto task = repository->getOrders();
  Result<QList<OrderEntity>> orders = co_await std::move(task);
  // The error is wrapped again because the list's Result and this one have different types.
  if (!orders) co_return fail(orders.error());
  for (OrderEntity& order : *orders)
    if (order.id == orderId) co_return std::move(order);
  co_return fail(NotFoundFailure(QStringLiteral("Order not found")));
}

QCoro::Task<Result<OrderEntity>> PlaceOrderUseCase::call(PlaceOrderParams params) {
  if (params.lines.isEmpty()) return refused<OrderEntity>(ValidationFailure(QStringLiteral("The order has no items")));
  return repository_->placeOrder(std::move(params));
}

}  // namespace qv::store
