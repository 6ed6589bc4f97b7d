#pragma once
// The staking add-on's backend access through ApiClient. Every error, whether
// raised by the client, by the status check or by reading the answer, leaves as
// ServerException carrying its message; only NotAvailableException (pools and pool
// analytics, which have no backend call yet) passes unchanged.

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>
#include <optional>

#include "core/json/json_reader.h"
#include "features/staking/data/models/staking_models.h"

namespace qv {
class ApiClient;
}  // namespace qv

namespace qv::staking {

class StakingRemoteDataSource {
 public:
  static constexpr const char* kStatsPath = "/api/staking/stats";
  static constexpr const char* kPositionsPath = "/api/staking/position";

  explicit StakingRemoteDataSource(std::shared_ptr<ApiClient> api);
  virtual ~StakingRemoteDataSource();

  // Only a 200 answer reads; another 2xx fails with "Failed to fetch staking stats: <status>".
  virtual QCoro::Task<StakingStatsModel> getStats();
  // The filters go as query parameters when given ("Failed to fetch positions: <status>"
  // for a 2xx other than 200).
  virtual QCoro::Task<QList<StakingPositionModel>> getUserPositions(std::optional<QString> poolId,
                                                                    std::optional<QString> status);
  // POST "/api/staking/position" with the pool id and amount; the answer's object.
  virtual QCoro::Task<StakingActionAnswer> stake(QString poolId, double amount);
  // POST "/api/staking/position/<id>/withdraw"; the answer's object.
  virtual QCoro::Task<StakingActionAnswer> withdraw(QString positionId);
  // POST "/api/staking/position/<id>/claim"; the answer's object.
  virtual QCoro::Task<StakingActionAnswer> claimRewards(QString positionId);
  // No backend call: NotAvailableException.
  virtual QCoro::Task<QList<StakingPoolEntity>> getPools(std::optional<QString> status);
  virtual QCoro::Task<PoolAnalyticsEntity> getPoolAnalytics(QString poolId);

 private:
  QCoro::Task<StakingActionAnswer> postPositionAction(QString path);

  std::shared_ptr<ApiClient> api_;
};

}  // namespace qv::staking
