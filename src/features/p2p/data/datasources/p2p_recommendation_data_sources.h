#pragma once
// The recommendation calls under "/api/p2p/offer/recommendations" and their
// cache in the preferences store. Failures of either pass through unchanged.

#include <QCoro/QCoroTask>
#include <QList>
#include <functional>
#include <memory>

#include "features/p2p/data/models/p2p_recommendation_model.h"

namespace qv {
class ApiClient;
class PreferencesStore;
}  // namespace qv

namespace qv::p2p {

inline const QString kP2PRecommendationsPath = QStringLiteral("/api/p2p/offer/recommendations");
inline const QString kP2PRecommendationsKey = QStringLiteral("p2p_recommendations");
inline const QString kP2PRecommendationPreferencesKey = QStringLiteral("p2p_recommendation_preferences");
inline const QString kP2PUnreadCountKey = QStringLiteral("p2p_unread_count");

class P2PRecommendationRemoteDataSource {
 public:
  explicit P2PRecommendationRemoteDataSource(std::shared_ptr<ApiClient> api);
  virtual ~P2PRecommendationRemoteDataSource() = default;

  // GET ".../preferences": the answer's "data" object.
  virtual QCoro::Task<Json> getPreferences();
  // GET ".../unread-count": the answer's "count", a JSON integer.
  virtual QCoro::Task<qint64> getUnreadCount();
  // POST ".../read-all" without a body; the answer is not read.
  virtual QCoro::Task<void> markAllAsRead();
  // GET on the list: its "data" array of recommendations.
  virtual QCoro::Task<QList<P2PRecommendationModel>> getRecommendations();
  // POST ".../<id>/read"; the answer is not read.
  virtual QCoro::Task<void> markAsRead(QString id);
  // DELETE ".../<id>".
  virtual QCoro::Task<void> deleteRecommendation(QString id);
  // PUT ".../preferences" with the object.
  virtual QCoro::Task<void> updatePreferences(Json preferences);

 private:
  std::shared_ptr<ApiClient> api_;
};

class P2PRecommendationLocalDataSource {
 public:
  explicit P2PRecommendationLocalDataSource(std::shared_ptr<PreferencesStore> store);
  virtual ~P2PRecommendationLocalDataSource() = default;

  // Empty when absent; an entry of another kind or a refused element throws.
  virtual QCoro::Task<QList<P2PRecommendationModel>> getCachedRecommendations();
  virtual QCoro::Task<void> cacheRecommendations(QList<P2PRecommendationModel> list);
  // {} when absent.
  virtual QCoro::Task<Json> getCachedPreferences();
  virtual QCoro::Task<void> cachePreferences(Json preferences);
  // 0 when absent; a stored value that is not an integer throws.
  virtual QCoro::Task<qint64> getCachedUnreadCount();
  virtual QCoro::Task<void> cacheUnreadCount(qint64 count);
  // Every cached recommendation read (order kept), then the count 0.
  virtual QCoro::Task<void> markAllAsRead();
  // The cached recommendation `id` read; the others as they were.
  virtual QCoro::Task<void> markAsRead(QString id);
  // The cached list without `id`.
  virtual QCoro::Task<void> removeRecommendation(QString id);

 private:
  QList<P2PRecommendationModel> cached() const;
  void store(const QList<P2PRecommendationModel>& list);
  // Sets "isRead" on the cached elements `chosen` picks.
  void setRead(const std::function<bool(const Json&)>& chosen);

  std::shared_ptr<PreferencesStore> store_;
};

}  // namespace qv::p2p
