#pragma once
// The token creator's operations. Launch plans, statistics, performance and team
// members have no backend call: they answer the not-available failure.

#include <QCoro/QCoroTask>
#include <QList>

#include "core/errors/failures.h"
#include "features/ico/domain/entities/creator_entities.h"

namespace qv::ico {

class CreatorRepository {
 public:
  virtual ~CreatorRepository() = default;
  virtual QCoro::Task<Result<QList<CreatorTokenEntity>>> getTokens() = 0;
  virtual QCoro::Task<Result<CreatorTokenEntity>> launchToken(CreatorLaunchData data) = 0;
  virtual QCoro::Task<Result<QList<CreatorInvestorEntity>>> getInvestors(GetInvestorsParams params) = 0;
  virtual QCoro::Task<Result<QList<CreatorRecord>>> getLaunchPlans() = 0;
  virtual QCoro::Task<Result<CreatorRecord>> getCreatorStats() = 0;
  virtual QCoro::Task<Result<CreatorRecord>> getCreatorPerformance() = 0;
  virtual QCoro::Task<Result<QList<IcoTeamMemberEntity>>> getTeamMembers(QString offeringId) = 0;
  virtual QCoro::Task<Result<IcoTeamMemberEntity>> addTeamMember(CreatorTeamMemberParams params) = 0;
  virtual QCoro::Task<Result<IcoTeamMemberEntity>> updateTeamMember(CreatorTeamMemberParams params) = 0;
};

}  // namespace qv::ico
