#pragma once

#include <memory>

#include "features/store/domain/repositories/discount_repository.h"

namespace qv::store {

class DiscountRemoteDataSource;

// Passes the data source's answer on; its not-available error becomes the not-available failure.
class DiscountRepositoryImpl : public DiscountRepository {
 public:
  explicit DiscountRepositoryImpl(std::shared_ptr<DiscountRemoteDataSource> remote) : remote_(std::move(remote)) {}
  QCoro::Task<Result<DiscountEntity>> validateDiscount(QString code) override;

 private:
  std::shared_ptr<DiscountRemoteDataSource> remote_;
};

}  // namespace qv::store
