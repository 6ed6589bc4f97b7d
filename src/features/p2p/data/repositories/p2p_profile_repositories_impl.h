/*
 * Declares the dashboard and review repositories, which implement the domain interfaces over the
 * same three shared collaborators and hand every answer back as an awaitable Result.
 */
#pragma once

#include <memory>

#include "features/p2p/domain/repositories/p2p_profile_repositories.h"

namespace qv {
class NetworkInfo;
}

namespace qv::p2p {

// Declaring the names is enough here: a shared_ptr member may point to an incomplete type, because
// its deleter is fixed where the pointer is first created. Code that calls a data source still
// needs the full header.
class P2PRemoteDataSource;
class P2PLocalDataSource;

// Asks NetworkInfo first, then answers UnknownFailure "<Operation> is not
// available: ..." for every operation: no dashboard call is defined.
class P2PDashboardRepositoryImpl : public P2PDashboardRepository {
 public:
  P2PDashboardRepositoryImpl(std::shared_ptr<P2PRemoteDataSource> remote, std::shared_ptr<P2PLocalDataSource> local,
                             std::shared_ptr<NetworkInfo> network);
  QCoro::Task<Result<P2PRecord>> getDashboardData() override;
  QCoro::Task<Result<P2PRecord>> getDashboardStats() override;
  QCoro::Task<Result<P2PRecord>> getPortfolioData() override;
  QCoro::Task<Result<P2PRecord>> getTradingActivity() override;

 private:
  std::shared_ptr<P2PRemoteDataSource> remote_;
  std::shared_ptr<P2PLocalDataSource> local_;
  std::shared_ptr<NetworkInfo> network_;
};

// Like the dashboard: no review call is defined.
class P2PReviewsRepositoryImpl : public P2PReviewsRepository {
 public:
  P2PReviewsRepositoryImpl(std::shared_ptr<P2PRemoteDataSource> remote, std::shared_ptr<P2PLocalDataSource> local,
                           std::shared_ptr<NetworkInfo> network);
  // The id is taken by value so that a coroutine body owns its text across suspensions, even when
  // the caller's string is gone.
  QCoro::Task<Result<P2PRecord>> getReviews(QString subjectId) override;
  QCoro::Task<Result<P2PRecord>> getUserReviews(QString userId) override;

 private:
  std::shared_ptr<P2PRemoteDataSource> remote_;
  std::shared_ptr<P2PLocalDataSource> local_;
  std::shared_ptr<NetworkInfo> network_;
};

}  // namespace qv::p2p
