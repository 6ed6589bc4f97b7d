#pragma once
// The P2P dashboard and trader reviews. No backend call of theirs is defined:
// every operation answers the not-available failure.

#include <QCoro/QCoroTask>
#include <QString>

#include "core/errors/failures.h"
#include "core/json/json_reader.h"

namespace qv::p2p {

// What a dashboard or review call would give, kept as the JSON it would come as
// (a struct: g++ 12 cannot await a Result of bare Json).
struct P2PRecord {
  Json fields = Json::object();
  bool operator==(const P2PRecord&) const = default;
};

class P2PDashboardRepository {
 public:
  virtual ~P2PDashboardRepository() = default;
  virtual QCoro::Task<Result<P2PRecord>> getDashboardData() = 0;
  virtual QCoro::Task<Result<P2PRecord>> getDashboardStats() = 0;
  virtual QCoro::Task<Result<P2PRecord>> getPortfolioData() = 0;
  virtual QCoro::Task<Result<P2PRecord>> getTradingActivity() = 0;
};

class P2PReviewsRepository {
 public:
  virtual ~P2PReviewsRepository() = default;
  // The reviews of a trade or an offer.
  virtual QCoro::Task<Result<P2PRecord>> getReviews(QString subjectId) = 0;
  // The reviews a trader received.
  virtual QCoro::Task<Result<P2PRecord>> getUserReviews(QString userId) = 0;
};

}  // namespace qv::p2p
