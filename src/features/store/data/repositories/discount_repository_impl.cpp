/*
 * Runs the data source's discount check through repoCall, which turns its outcome into a Result.
 */
#include "features/store/data/repositories/discount_repository_impl.h"

#include <functional>

#include "core/errors/repo_call.h"
#include "features/store/data/datasources/discount_remote_data_source.h"

namespace qv::store {

QCoro::Task<Result<DiscountEntity>> DiscountRepositoryImpl::validateDiscount(QString code) {
  // The lambda holds its own share of the data source, so the pending call needs no live
  // repository.
  std::shared_ptr<DiscountRemoteDataSource> remote = remote_;
  std::function<QCoro::Task<DiscountEntity>()> call = [remote, code] { return remote->validateDiscount(code); };
  auto task = repoCall<DiscountEntity>(FailureMapping::serverUnknown(), std::move(call));
  co_return co_await std::move(task);
}

}  // namespace qv::store
