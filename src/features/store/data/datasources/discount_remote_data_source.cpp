/*
 * Answers a discount check by failing it, whatever the code.
 */
#include "features/store/data/datasources/discount_remote_data_source.h"

#include "core/errors/repo_call.h"

namespace qv::store {

QCoro::Task<DiscountEntity> DiscountRemoteDataSourceImpl::validateDiscount(QString) {
  throw NotAvailableException(QStringLiteral("Discount code validation"));
  // Never reached, but it makes this a coroutine, so the exception reaches the caller at the
  // await.
  co_return DiscountEntity();
}

}  // namespace qv::store
