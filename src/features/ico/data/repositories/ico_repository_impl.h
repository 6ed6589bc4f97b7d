#pragma once

#include <memory>

#include "features/ico/domain/repositories/ico_repository.h"

namespace qv {
class Clock;
class NetworkInfo;
}  // namespace qv

namespace qv::ico {

class IcoRemoteDataSource;

// Asks NetworkInfo first. Featured offerings, the portfolio and the transactions
// give their empty value for a not-found answer (NotFoundException, or a
// ServerException saying "404" or "not found") and for an answer that does not
// read; a 401 gives AuthFailure, a NetworkException NetworkFailure and any other
// AppException ServerFailure, each with its message. The other operations map
// ServerException to ServerFailure, NetworkException to NetworkFailure and
// anything else to UnknownFailure.
class IcoRepositoryImpl : public IcoRepository {
 public:
  // Transactions without a creation time take `clock`'s now.
  IcoRepositoryImpl(std::shared_ptr<IcoRemoteDataSource> remote, std::shared_ptr<NetworkInfo> network);
  IcoRepositoryImpl(std::shared_ptr<IcoRemoteDataSource> remote, std::shared_ptr<NetworkInfo> network,
                    const Clock& clock);

  QCoro::Task<Result<QList<IcoOfferingEntity>>> getFeaturedOfferings() override;
  QCoro::Task<Result<IcoPortfolioEntity>> getPortfolio() override;
  QCoro::Task<Result<QList<PortfolioPerformancePointEntity>>> getPortfolioPerformance(QString timeframe) override;
  QCoro::Task<Result<QList<IcoTransactionEntity>>> getTransactions() override;
  QCoro::Task<Result<IcoStatsEntity>> getIcoStats() override;
  QCoro::Task<Result<IcoInvestmentEntity>> createInvestment(QString offeringId, double amount) override;
  QCoro::Task<Result<QList<IcoTokenTypeEntity>>> getTokenTypes() override;
  QCoro::Task<Result<QList<IcoBlockchainEntity>>> getBlockchains() override;

 private:
  std::shared_ptr<IcoRemoteDataSource> remote_;
  std::shared_ptr<NetworkInfo> network_;
  const Clock* clock_;
};

}  // namespace qv::ico
