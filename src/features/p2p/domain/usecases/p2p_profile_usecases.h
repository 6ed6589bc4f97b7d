/*
 * Forwards each dashboard or review request to one repository method and returns that method's
 * task untouched. The dashboard use cases share a base that holds their repository, while the two
 * review use cases each hold a pointer of their own. Nothing is checked or cached on the way.
 */
#pragma once
// The P2P dashboard's and trader reviews' use cases. Their repositories define
// no backend call, so each answers the not-available failure.

#include <memory>

#include "core/usecases/usecase.h"
#include "features/p2p/domain/repositories/p2p_profile_repositories.h"

namespace qv::p2p {

class P2PDashboardUseCaseBase {
 public:
  // The repository must not be null, since the dashboard calls dereference it without a check.
  explicit P2PDashboardUseCaseBase(std::shared_ptr<P2PDashboardRepository> repository)
      : repository_(std::move(repository)) {}

 protected:
  std::shared_ptr<P2PDashboardRepository> repository_;
};

// The four dashboard use cases have the same UseCase<P2PRecord, NoParams> base, so only the
// concrete class tells which part of the dashboard is asked for.
class GetDashboardDataUseCase : public UseCase<P2PRecord, NoParams>, P2PDashboardUseCaseBase {
 public:
  using P2PDashboardUseCaseBase::P2PDashboardUseCaseBase;
  QCoro::Task<Result<P2PRecord>> call(NoParams) override { return repository_->getDashboardData(); }
};

class GetDashboardStatsUseCase : public UseCase<P2PRecord, NoParams>, P2PDashboardUseCaseBase {
 public:
  using P2PDashboardUseCaseBase::P2PDashboardUseCaseBase;
  QCoro::Task<Result<P2PRecord>> call(NoParams) override { return repository_->getDashboardStats(); }
};

class GetPortfolioDataUseCase : public UseCase<P2PRecord, NoParams>, P2PDashboardUseCaseBase {
 public:
  using P2PDashboardUseCaseBase::P2PDashboardUseCaseBase;
  QCoro::Task<Result<P2PRecord>> call(NoParams) override { return repository_->getPortfolioData(); }
};

class GetTradingActivityUseCase : public UseCase<P2PRecord, NoParams>, P2PDashboardUseCaseBase {
 public:
  using P2PDashboardUseCaseBase::P2PDashboardUseCaseBase;
  QCoro::Task<Result<P2PRecord>> call(NoParams) override { return repository_->getTradingActivity(); }
};

// The reviews of one trade or offer (`subjectId`).
class GetReviewsUseCase : public UseCase<P2PRecord, QString> {
 public:
  explicit GetReviewsUseCase(std::shared_ptr<P2PReviewsRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<P2PRecord>> call(QString subjectId) override {
    // The id is handed on as it came, an empty one included.
    return repository_->getReviews(std::move(subjectId));
  }

 private:
  std::shared_ptr<P2PReviewsRepository> repository_;
};

// The reviews the trader `userId` received.
class GetUserReviewsUseCase : public UseCase<P2PRecord, QString> {
 public:
  explicit GetUserReviewsUseCase(std::shared_ptr<P2PReviewsRepository> repository)
      : repository_(std::move(repository)) {}
  // Takes a plain QString like GetReviewsUseCase, so the compiler cannot tell a trader's id from
  // that of a trade or an offer; the caller has to pick the class that fits the id.
  QCoro::Task<Result<P2PRecord>> call(QString userId) override {
    return repository_->getUserReviews(std::move(userId));
  }

 private:
  std::shared_ptr<P2PReviewsRepository> repository_;
};

}  // namespace qv::p2p
