#pragma once
// The affiliate add-on's backend access over ApiClient: the user's network (an
// object, unparsed), one page of rewards (the list under "data", unparsed) and
// claiming a reward. Request failures pass through as the AppException family;
// a body of another shape throws json::TypeError. The dashboard and the reward
// conditions have no endpoint: they throw NotAvailableException.

#include <QCoro/QCoroTask>
#include <memory>

#include "core/json/json_reader.h"
#include "features/mlm/domain/entities/mlm_entities.h"

namespace qv {
class ApiClient;
}

namespace qv::mlm {

inline const QString kMlmNetworkPath = QStringLiteral("/api/affiliate/network");
inline const QString kMlmRewardsPath = QStringLiteral("/api/affiliate/reward");

// A JSON answer as it came, to be read by the repository.
struct MlmAnswer {
  Json body;
};

class MlmRemoteDataSource {
 public:
  virtual ~MlmRemoteDataSource() = default;
  virtual QCoro::Task<MlmAnswer> getNetwork() = 0;
  // The rewards of one page ("page" and "perPage"); [] when "data" is missing or null.
  virtual QCoro::Task<MlmAnswer> getRewards(qint64 page, qint64 perPage) = 0;
  // POSTs to the reward's "claim".
  virtual QCoro::Task<void> claimReward(QString rewardId) = 0;
  virtual QCoro::Task<MlmDashboardEntity> getDashboard(QString period) = 0;
  virtual QCoro::Task<QList<MlmConditionEntity>> getConditions() = 0;
};

class MlmRemoteDataSourceImpl : public MlmRemoteDataSource {
 public:
  explicit MlmRemoteDataSourceImpl(std::shared_ptr<ApiClient> api);

  QCoro::Task<MlmAnswer> getNetwork() override;
  QCoro::Task<MlmAnswer> getRewards(qint64 page, qint64 perPage) override;
  QCoro::Task<void> claimReward(QString rewardId) override;
  QCoro::Task<MlmDashboardEntity> getDashboard(QString period) override;
  QCoro::Task<QList<MlmConditionEntity>> getConditions() override;

 private:
  std::shared_ptr<ApiClient> api_;
};

// The path of claiming a reward, its id percent-encoded.
QString mlmClaimPath(const QString& rewardId);

}  // namespace qv::mlm
