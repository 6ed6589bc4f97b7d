#pragma once
// The store's order operations.

#include <memory>

#include "core/usecases/usecase.h"
#include "features/store/domain/repositories/ecommerce_repository.h"

namespace qv::store {

struct DownloadDigitalProductParams {
  QString orderId;
  QString productId;

  bool operator==(const DownloadDigitalProductParams&) const = default;
};

class GetOrdersUseCase : public UseCase<QList<OrderEntity>, NoParams> {
 public:
  explicit GetOrdersUseCase(std::shared_ptr<EcommerceRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<OrderEntity>>> call(NoParams) override { return repository_->getOrders(); }

 private:
  std::shared_ptr<EcommerceRepository> repository_;
};

// Picks the order from the user's order list; NotFoundFailure "Order not found" when absent.
class GetOrderByIdUseCase : public UseCase<OrderEntity, QString> {
 public:
  explicit GetOrderByIdUseCase(std::shared_ptr<EcommerceRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<OrderEntity>> call(QString orderId) override;

 private:
  std::shared_ptr<EcommerceRepository> repository_;
};

// Places a checkout's order; answers the order the backend created. An order
// without lines is refused before anything is sent.
class PlaceOrderUseCase : public UseCase<OrderEntity, PlaceOrderParams> {
 public:
  explicit PlaceOrderUseCase(std::shared_ptr<EcommerceRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<OrderEntity>> call(PlaceOrderParams params) override;

 private:
  std::shared_ptr<EcommerceRepository> repository_;
};

// No backend call is defined: answers the not-available failure.
class TrackOrderUseCase : public UseCase<OrderEntity, QString> {
 public:
  explicit TrackOrderUseCase(std::shared_ptr<EcommerceRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<OrderEntity>> call(QString orderId) override {
    return repository_->trackOrder(std::move(orderId));
  }

 private:
  std::shared_ptr<EcommerceRepository> repository_;
};

// No backend call is defined: answers the not-available failure.
class DownloadDigitalProductUseCase : public UseCase<QString, DownloadDigitalProductParams> {
 public:
  explicit DownloadDigitalProductUseCase(std::shared_ptr<EcommerceRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<QString>> call(DownloadDigitalProductParams params) override {
    return repository_->downloadDigitalProduct(std::move(params.orderId), std::move(params.productId));
  }

 private:
  std::shared_ptr<EcommerceRepository> repository_;
};

}  // namespace qv::store
