/*
 * Wraps each cart operation of the repository in a use case with a single `call`. They hold no
 * cart state and check nothing themselves: the parameters are moved on to the shared repository
 * and its task is returned as it is, so failures reach the caller unchanged. Operations that need
 * two values take them in a small comparable struct.
 */
#pragma once
// The cart's operations; the cart lives on this machine.

#include <memory>

#include "core/usecases/usecase.h"
#include "features/store/domain/repositories/ecommerce_repository.h"

namespace qv::store {

struct AddToCartParams {
  ProductEntity product;
  qint64 quantity = 1;

  bool operator==(const AddToCartParams&) const = default;
};

struct UpdateCartItemQuantityParams {
  QString productId;
  // Left at its default, this asks for the line's removal, unlike the 1 in AddToCartParams.
  qint64 quantity = 0;  // 0 or less removes the line

  bool operator==(const UpdateCartItemQuantityParams&) const = default;
};

class GetCartUseCase : public UseCase<CartEntity, NoParams> {
 public:
  explicit GetCartUseCase(std::shared_ptr<EcommerceRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<CartEntity>> call(NoParams) override { return repository_->getCart(); }

 private:
  std::shared_ptr<EcommerceRepository> repository_;
};

// Answers the empty cart.
class ClearCartUseCase : public UseCase<CartEntity, NoParams> {
 public:
  explicit ClearCartUseCase(std::shared_ptr<EcommerceRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<CartEntity>> call(NoParams) override { return repository_->clearCart(); }

 private:
  std::shared_ptr<EcommerceRepository> repository_;
};

// A quantity below 1 is not caught here; it comes back as the ValidationFailure of
// cart::withProductAdded.
class AddToCartUseCase : public UseCase<CartEntity, AddToCartParams> {
 public:
  explicit AddToCartUseCase(std::shared_ptr<EcommerceRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<CartEntity>> call(AddToCartParams params) override {
    return repository_->addToCart(std::move(params.product), params.quantity);
  }

 private:
  std::shared_ptr<EcommerceRepository> repository_;
};

// Sets the quantity and does not add to it: a line of 3 updated with 2 holds 2, while
// AddToCartUseCase would make it 5.
class UpdateCartItemQuantityUseCase : public UseCase<CartEntity, UpdateCartItemQuantityParams> {
 public:
  explicit UpdateCartItemQuantityUseCase(std::shared_ptr<EcommerceRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<CartEntity>> call(UpdateCartItemQuantityParams params) override {
    return repository_->updateCartItemQuantity(std::move(params.productId), params.quantity);
  }

 private:
  std::shared_ptr<EcommerceRepository> repository_;
};

// Takes the product id of the line to remove.
class RemoveFromCartUseCase : public UseCase<CartEntity, QString> {
 public:
  explicit RemoveFromCartUseCase(std::shared_ptr<EcommerceRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<CartEntity>> call(QString productId) override {
    // An id without a line is no failure: the answer is the cart as it stands.
    return repository_->removeFromCart(std::move(productId));
  }

 private:
  std::shared_ptr<EcommerceRepository> repository_;
};

}  // namespace qv::store
