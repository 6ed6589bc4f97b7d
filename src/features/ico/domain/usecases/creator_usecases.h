#pragma once
// The token creator's use cases, each over CreatorRepository. Launch plans,
// statistics, performance and team members answer the not-available failure.

#include <memory>

#include "core/usecases/usecase.h"
#include "features/ico/domain/repositories/creator_investor_repository.h"
#include "features/ico/domain/repositories/creator_repository.h"

namespace qv::ico {

// The base of the creator's use cases: holds the repository.
class CreatorUseCaseBase {
 public:
  explicit CreatorUseCaseBase(std::shared_ptr<CreatorRepository> repository) : repository_(std::move(repository)) {}

 protected:
  std::shared_ptr<CreatorRepository> repository_;
};

// POSTs the launch data to the creator's tokens and gives the created token.
class LaunchTokenUseCase : public UseCase<CreatorTokenEntity, CreatorLaunchData>, CreatorUseCaseBase {
 public:
  using CreatorUseCaseBase::CreatorUseCaseBase;
  QCoro::Task<Result<CreatorTokenEntity>> call(CreatorLaunchData data) override {
    return repository_->launchToken(std::move(data));
  }
};

// The investors of the creator's offerings, one page.
class GetInvestorsUseCase : public UseCase<QList<CreatorInvestorEntity>, GetInvestorsParams>, CreatorUseCaseBase {
 public:
  using CreatorUseCaseBase::CreatorUseCaseBase;
  QCoro::Task<Result<QList<CreatorInvestorEntity>>> call(GetInvestorsParams params) override {
    return repository_->getInvestors(params);
  }
};

class GetLaunchPlansUseCase : public UseCase<QList<CreatorRecord>, NoParams>, CreatorUseCaseBase {
 public:
  using CreatorUseCaseBase::CreatorUseCaseBase;
  QCoro::Task<Result<QList<CreatorRecord>>> call(NoParams) override { return repository_->getLaunchPlans(); }
};

class GetCreatorStatsUseCase : public UseCase<CreatorRecord, NoParams>, CreatorUseCaseBase {
 public:
  using CreatorUseCaseBase::CreatorUseCaseBase;
  QCoro::Task<Result<CreatorRecord>> call(NoParams) override { return repository_->getCreatorStats(); }
};

class GetCreatorPerformanceUseCase : public UseCase<CreatorRecord, NoParams>, CreatorUseCaseBase {
 public:
  using CreatorUseCaseBase::CreatorUseCaseBase;
  QCoro::Task<Result<CreatorRecord>> call(NoParams) override { return repository_->getCreatorPerformance(); }
};

// The team members of one offering (its id).
class GetTeamMembersUseCase : public UseCase<QList<IcoTeamMemberEntity>, QString>, CreatorUseCaseBase {
 public:
  using CreatorUseCaseBase::CreatorUseCaseBase;
  QCoro::Task<Result<QList<IcoTeamMemberEntity>>> call(QString offeringId) override {
    return repository_->getTeamMembers(std::move(offeringId));
  }
};

class AddTeamMemberUseCase : public UseCase<IcoTeamMemberEntity, CreatorTeamMemberParams>, CreatorUseCaseBase {
 public:
  using CreatorUseCaseBase::CreatorUseCaseBase;
  QCoro::Task<Result<IcoTeamMemberEntity>> call(CreatorTeamMemberParams params) override {
    return repository_->addTeamMember(std::move(params));
  }
};

class UpdateTeamMemberUseCase : public UseCase<IcoTeamMemberEntity, CreatorTeamMemberParams>, CreatorUseCaseBase {
 public:
  using CreatorUseCaseBase::CreatorUseCaseBase;
  QCoro::Task<Result<IcoTeamMemberEntity>> call(CreatorTeamMemberParams params) override {
    return repository_->updateTeamMember(std::move(params));
  }
};

// One page of the investors, over CreatorInvestorRepository.
class GetCreatorInvestorsUseCase : public UseCase<QList<CreatorInvestorEntity>, GetInvestorsParams> {
 public:
  explicit GetCreatorInvestorsUseCase(std::shared_ptr<CreatorInvestorRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<CreatorInvestorEntity>>> call(GetInvestorsParams params) override {
    return repository_->getInvestors(params.page, params.limit);
  }

 private:
  std::shared_ptr<CreatorInvestorRepository> repository_;
};

}  // namespace qv::ico
