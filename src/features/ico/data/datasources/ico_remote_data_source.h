#pragma once
// The ICO add-on's backend access over ApiClient: featured offerings, the user's
// portfolio and its performance, the user's transactions, platform statistics and
// posting an investment. Request failures pass through as the AppException
// family; answers of another shape throw json::TypeError. Token types and
// blockchains have no endpoint: they throw NotAvailableException.

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>

#include "features/ico/data/models/ico_models.h"

namespace qv {
class ApiClient;
}

namespace qv::ico {

inline const QString kIcoFeaturedPath = QStringLiteral("/api/ico/offer/featured");
inline const QString kIcoPortfolioPath = QStringLiteral("/api/ico/portfolio");
inline const QString kIcoPerformancePath = QStringLiteral("/api/ico/portfolio/performance");
inline const QString kIcoTransactionsPath = QStringLiteral("/api/ico/transaction");
inline const QString kIcoStatsPath = QStringLiteral("/api/ico/stats");

class IcoRemoteDataSource {
 public:
  virtual ~IcoRemoteDataSource() = default;
  // The list under "projects".
  virtual QCoro::Task<QList<IcoOfferingModel>> getFeaturedOfferings() = 0;
  // The whole answer.
  virtual QCoro::Task<IcoPortfolioModel> getPortfolio() = 0;
  // The list under "performanceData"; "timeframe" is the only query parameter.
  virtual QCoro::Task<QList<PortfolioPerformancePointModel>> getPortfolioPerformance(QString timeframe) = 0;
  // The list under "data".
  virtual QCoro::Task<QList<IcoTransactionModel>> getTransactions() = 0;
  // The whole answer.
  virtual QCoro::Task<IcoStatsModel> getIcoStats() = 0;
  // POSTs {"offeringId", "amount"} to the transactions.
  virtual QCoro::Task<IcoInvestmentEntity> createInvestment(QString offeringId, double amount) = 0;
  virtual QCoro::Task<QList<IcoTokenTypeEntity>> getTokenTypes() = 0;
  virtual QCoro::Task<QList<IcoBlockchainEntity>> getBlockchains() = 0;
};

class IcoRemoteDataSourceImpl : public IcoRemoteDataSource {
 public:
  explicit IcoRemoteDataSourceImpl(std::shared_ptr<ApiClient> api);

  QCoro::Task<QList<IcoOfferingModel>> getFeaturedOfferings() override;
  QCoro::Task<IcoPortfolioModel> getPortfolio() override;
  QCoro::Task<QList<PortfolioPerformancePointModel>> getPortfolioPerformance(QString timeframe) override;
  QCoro::Task<QList<IcoTransactionModel>> getTransactions() override;
  QCoro::Task<IcoStatsModel> getIcoStats() override;
  QCoro::Task<IcoInvestmentEntity> createInvestment(QString offeringId, double amount) override;
  QCoro::Task<QList<IcoTokenTypeEntity>> getTokenTypes() override;
  QCoro::Task<QList<IcoBlockchainEntity>> getBlockchains() override;

 private:
  std::shared_ptr<ApiClient> api_;
};

}  // namespace qv::ico
