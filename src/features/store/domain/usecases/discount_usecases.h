#pragma once
// Discount (coupon) codes.

#include <memory>

#include "core/usecases/usecase.h"
#include "features/store/domain/repositories/discount_repository.h"

namespace qv::store {

// No backend call is defined: answers the not-available failure.
class ValidateDiscountUseCase : public UseCase<DiscountEntity, QString> {
 public:
  explicit ValidateDiscountUseCase(std::shared_ptr<DiscountRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<DiscountEntity>> call(QString code) override {
    return repository_->validateDiscount(std::move(code));
  }

 private:
  std::shared_ptr<DiscountRepository> repository_;
};

}  // namespace qv::store
