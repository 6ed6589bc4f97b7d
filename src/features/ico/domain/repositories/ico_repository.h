#pragma once
// The ICO add-on's operations. Featured offerings, the portfolio and the
// transactions answer their empty value when the backend has none (a not-found
// answer, or an answer that does not read); token types and blockchains have no
// backend call and answer the not-available failure.

#include <QCoro/QCoroTask>
#include <QList>

#include "core/errors/failures.h"
#include "features/ico/domain/entities/ico_entities.h"

namespace qv::ico {

class IcoRepository {
 public:
  virtual ~IcoRepository() = default;
  virtual QCoro::Task<Result<QList<IcoOfferingEntity>>> getFeaturedOfferings() = 0;
  virtual QCoro::Task<Result<IcoPortfolioEntity>> getPortfolio() = 0;
  virtual QCoro::Task<Result<QList<PortfolioPerformancePointEntity>>> getPortfolioPerformance(QString timeframe) = 0;
  virtual QCoro::Task<Result<QList<IcoTransactionEntity>>> getTransactions() = 0;
  virtual QCoro::Task<Result<IcoStatsEntity>> getIcoStats() = 0;
  // Posted once: a failed investment is not sent again.
  virtual QCoro::Task<Result<IcoInvestmentEntity>> createInvestment(QString offeringId, double amount) = 0;
  virtual QCoro::Task<Result<QList<IcoTokenTypeEntity>>> getTokenTypes() = 0;
  virtual QCoro::Task<Result<QList<IcoBlockchainEntity>>> getBlockchains() = 0;
};

}  // namespace qv::ico
