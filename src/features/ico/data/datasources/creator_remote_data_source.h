#pragma once
// The token creator's backend access over ApiClient. Failures are thrown as the
// AppException family; answers that do not read throw json::TypeError. Launch
// plans, statistics, performance and team members have no endpoint: they throw
// NotAvailableException.

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>

#include "features/ico/data/models/creator_models.h"

namespace qv {
class ApiClient;
class Clock;
}  // namespace qv

namespace qv::ico {

inline const QString kCreatorTokensPath = QStringLiteral("/api/ico/creator/token");
inline const QString kCreatorInvestorsPath = QStringLiteral("/api/ext/ico/creator/investor");

class CreatorRemoteDataSource {
 public:
  virtual ~CreatorRemoteDataSource() = default;
  virtual QCoro::Task<QList<CreatorTokenModel>> getTokens() = 0;
  // POSTs the launch data to the creator's tokens and reads the created token.
  virtual QCoro::Task<CreatorTokenModel> launchToken(CreatorLaunchData data) = 0;
  // One page of the investors, read as CreatorInvestorRemoteDataSource reads it.
  virtual QCoro::Task<QList<CreatorInvestorModel>> getInvestors(GetInvestorsParams params) = 0;
  virtual QCoro::Task<QList<CreatorRecord>> getLaunchPlans() = 0;
  virtual QCoro::Task<CreatorRecord> getCreatorStats() = 0;
  virtual QCoro::Task<CreatorRecord> getCreatorPerformance() = 0;
  virtual QCoro::Task<QList<IcoTeamMemberEntity>> getTeamMembers(QString offeringId) = 0;
  virtual QCoro::Task<IcoTeamMemberEntity> addTeamMember(CreatorTeamMemberParams params) = 0;
  virtual QCoro::Task<IcoTeamMemberEntity> updateTeamMember(CreatorTeamMemberParams params) = 0;
};

class CreatorRemoteDataSourceImpl : public CreatorRemoteDataSource {
 public:
  // Tokens read their missing dates on `clock`.
  explicit CreatorRemoteDataSourceImpl(std::shared_ptr<ApiClient> api);
  CreatorRemoteDataSourceImpl(std::shared_ptr<ApiClient> api, const Clock& clock);

  QCoro::Task<QList<CreatorTokenModel>> getTokens() override;
  QCoro::Task<CreatorTokenModel> launchToken(CreatorLaunchData data) override;
  QCoro::Task<QList<CreatorInvestorModel>> getInvestors(GetInvestorsParams params) override;
  QCoro::Task<QList<CreatorRecord>> getLaunchPlans() override;
  QCoro::Task<CreatorRecord> getCreatorStats() override;
  QCoro::Task<CreatorRecord> getCreatorPerformance() override;
  QCoro::Task<QList<IcoTeamMemberEntity>> getTeamMembers(QString offeringId) override;
  QCoro::Task<IcoTeamMemberEntity> addTeamMember(CreatorTeamMemberParams params) override;
  QCoro::Task<IcoTeamMemberEntity> updateTeamMember(CreatorTeamMemberParams params) override;

 private:
  std::shared_ptr<ApiClient> api_;
  const Clock* clock_;
};

// The investors of the creator's offerings, one page at a time: GET with "page"
// and "limit" as decimal text, the list under "items".
class CreatorInvestorRemoteDataSource {
 public:
  explicit CreatorInvestorRemoteDataSource(std::shared_ptr<ApiClient> api);
  virtual ~CreatorInvestorRemoteDataSource() = default;
  virtual QCoro::Task<QList<CreatorInvestorModel>> getInvestors(qint64 page, qint64 limit);

 private:
  std::shared_ptr<ApiClient> api_;
};

}  // namespace qv::ico
