/*
 * Puts two domain repositories on top of remote data sources, so that callers get a Result to
 * inspect. Both classes hold only the shared pointers given at construction and cache nothing, so
 * their methods need no order of calls. Investors can be read through either class, but the same
 * error may come back as a different failure.
 */
#pragma once

#include <memory>

#include "features/ico/domain/repositories/creator_investor_repository.h"
#include "features/ico/domain/repositories/creator_repository.h"

namespace qv {
// Forward declarations are enough for shared_ptr members; the source file includes the full types.
class NetworkInfo;
}

namespace qv::ico {

class CreatorRemoteDataSource;
class CreatorInvestorRemoteDataSource;

// Asks NetworkInfo first; a ServerException becomes ServerFailure with its
// message, any other error UnknownFailure with its text.
class CreatorRepositoryImpl : public CreatorRepository {
 public:
  CreatorRepositoryImpl(std::shared_ptr<CreatorRemoteDataSource> remote, std::shared_ptr<NetworkInfo> network);

  QCoro::Task<Result<QList<CreatorTokenEntity>>> getTokens() override;
  QCoro::Task<Result<CreatorTokenEntity>> launchToken(CreatorLaunchData data) override;
  QCoro::Task<Result<QList<CreatorInvestorEntity>>> getInvestors(GetInvestorsParams params) override;
  QCoro::Task<Result<QList<CreatorRecord>>> getLaunchPlans() override;
  QCoro::Task<Result<CreatorRecord>> getCreatorStats() override;
  QCoro::Task<Result<CreatorRecord>> getCreatorPerformance() override;
  QCoro::Task<Result<QList<IcoTeamMemberEntity>>> getTeamMembers(QString offeringId) override;
  QCoro::Task<Result<IcoTeamMemberEntity>> addTeamMember(CreatorTeamMemberParams params) override;
  QCoro::Task<Result<IcoTeamMemberEntity>> updateTeamMember(CreatorTeamMemberParams params) override;

 private:
  // Copied into each call, so a running request shares ownership of the data source.
  std::shared_ptr<CreatorRemoteDataSource> remote_;
  std::shared_ptr<NetworkInfo> network_;
};

// Asks NetworkInfo first; every error becomes ServerFailure with its text.
class CreatorInvestorRepositoryImpl : public CreatorInvestorRepository {
 public:
  CreatorInvestorRepositoryImpl(std::shared_ptr<CreatorInvestorRemoteDataSource> remote,
                                std::shared_ptr<NetworkInfo> network);
  // Both numbers go to the data source as given, with no default and no range check here.
  QCoro::Task<Result<QList<CreatorInvestorEntity>>> getInvestors(qint64 page, qint64 limit) override;

 private:
  std::shared_ptr<CreatorInvestorRemoteDataSource> remote_;
  std::shared_ptr<NetworkInfo> network_;
};

}  // namespace qv::ico
