#pragma once
// Discount (coupon) codes. No backend call is defined for them: validating a
// code answers the not-available failure.

#include <QCoro/QCoroTask>

#include "core/errors/failures.h"
#include "features/store/domain/entities/store_entities.h"

namespace qv::store {

class DiscountRepository {
 public:
  virtual ~DiscountRepository() = default;
  virtual QCoro::Task<Result<DiscountEntity>> validateDiscount(QString code) = 0;
};

}  // namespace qv::store
