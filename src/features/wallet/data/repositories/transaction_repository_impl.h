#pragma once
// The history's plain exceptions become failures: NetworkException ->
// NetworkFailure (its message), AuthException -> AuthFailure "Authentication
// required", NotFoundException -> NotFoundFailure "Transactions not found",
// ServerException -> ServerFailure (its message), anything else UnknownFailure
// "An unexpected error occurred: <text>". No connectivity check.

#include <memory>

#include "core/time/clock.h"
#include "features/wallet/domain/repositories/transaction_repository.h"

namespace qv::wallet {

class TransactionRemoteDataSource;

class TransactionRepositoryImpl : public TransactionRepository {
 public:
  // `clock` dates the wallets the rows carry at conversion.
  explicit TransactionRepositoryImpl(std::shared_ptr<TransactionRemoteDataSource> remote,
                                     Clock& clock = Clock::system())
      : remote_(std::move(remote)), clock_(clock) {}
  QCoro::Task<Result<TransactionListEntity>> getTransactions(int page, int pageSize) override;
  QCoro::Task<Result<TransactionEntity>> getTransaction(QString id) override;

 private:
  std::shared_ptr<TransactionRemoteDataSource> remote_;
  Clock& clock_;
};

}  // namespace qv::wallet
