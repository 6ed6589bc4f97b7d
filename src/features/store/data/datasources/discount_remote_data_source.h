#pragma once
// Backend access for discount (coupon) codes. No endpoint is defined for them:
// validating a code throws NotAvailableException.

#include <QCoro/QCoroTask>

#include "features/store/domain/entities/store_entities.h"

namespace qv::store {

class DiscountRemoteDataSource {
 public:
  virtual ~DiscountRemoteDataSource() = default;
  virtual QCoro::Task<DiscountEntity> validateDiscount(QString code) = 0;
};

class DiscountRemoteDataSourceImpl : public DiscountRemoteDataSource {
 public:
  QCoro::Task<DiscountEntity> validateDiscount(QString code) override;
};

}  // namespace qv::store
