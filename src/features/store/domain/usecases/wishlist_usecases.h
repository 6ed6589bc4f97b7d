#pragma once
// The wishlist's operations; the wishlist lives on this machine, in the same
// storage the wishlist state holder uses.

#include <memory>

#include "core/usecases/usecase.h"
#include "features/store/domain/repositories/ecommerce_repository.h"

namespace qv::store {

class GetWishlistUseCase : public UseCase<QList<ProductEntity>, NoParams> {
 public:
  explicit GetWishlistUseCase(std::shared_ptr<EcommerceRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<ProductEntity>>> call(NoParams) override { return repository_->getWishlist(); }

 private:
  std::shared_ptr<EcommerceRepository> repository_;
};

class AddToWishlistUseCase : public UseCase<QList<ProductEntity>, ProductEntity> {
 public:
  explicit AddToWishlistUseCase(std::shared_ptr<EcommerceRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<ProductEntity>>> call(ProductEntity product) override {
    return repository_->addToWishlist(std::move(product));
  }

 private:
  std::shared_ptr<EcommerceRepository> repository_;
};

// Takes the id of the product to remove.
class RemoveFromWishlistUseCase : public UseCase<QList<ProductEntity>, QString> {
 public:
  explicit RemoveFromWishlistUseCase(std::shared_ptr<EcommerceRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<ProductEntity>>> call(QString productId) override {
    return repository_->removeFromWishlist(std::move(productId));
  }

 private:
  std::shared_ptr<EcommerceRepository> repository_;
};

}  // namespace qv::store
