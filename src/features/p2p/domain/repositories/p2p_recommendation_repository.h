#pragma once

#include <QCoro/QCoroTask>
#include <QList>

#include "core/errors/failures.h"
#include "features/p2p/domain/entities/p2p_recommendation_entity.h"

namespace qv::p2p {

// Recommendations, their preferences and unread count, online from the backend
// and kept for offline use. Each answer is a value or a Failure, never a throw.
class P2PRecommendationRepository {
 public:
  virtual ~P2PRecommendationRepository() = default;
  virtual QCoro::Task<Result<P2PRecommendationPreferences>> getPreferences() = 0;
  virtual QCoro::Task<Result<qint64>> getUnreadCount() = 0;
  virtual QCoro::Task<Result<void>> markAllAsRead() = 0;
  virtual QCoro::Task<Result<QList<P2PRecommendationEntity>>> getRecommendations() = 0;
  virtual QCoro::Task<Result<void>> markAsRead(QString id) = 0;
  virtual QCoro::Task<Result<void>> deleteRecommendation(QString id) = 0;
  virtual QCoro::Task<Result<void>> updatePreferences(P2PRecommendationPreferences preferences) = 0;
  // No price-alert call is defined: the not-available failure.
  virtual QCoro::Task<Result<void>> createPriceAlert(P2PRecommendationPreferences alert) = 0;
};

}  // namespace qv::p2p
