/*
 * Two sources for P2P recommendations: one talks to the REST API, the other keeps the list, the
 * preferences and the unread count in the preferences store. They do not call each other, so a
 * caller that wants both changed must use both. The remote methods copy the client pointer before
 * they wait, while the local ones finish without waiting. Failures leave either source as
 * exceptions, not as empty results.
 */
#include "features/p2p/data/datasources/p2p_recommendation_data_sources.h"

#include <stdexcept>
#include <string>

#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "core/storage/json_entries.h"
#include "core/storage/preferences_store.h"

namespace qv::p2p {

namespace {

// Base path for one recommendation: deleting uses it as it is, marking as read appends "/read".
// The id goes through pathSegment() first because it becomes part of the URL.
QString recommendationPath(const QString& id) {
  return kP2PRecommendationsPath + u'/' + pathSegment(id);
}

}  // namespace

// Nothing of the source is read after a wait: it may be gone when the answer comes.

P2PRecommendationRemoteDataSource::P2PRecommendationRemoteDataSource(std::shared_ptr<ApiClient> api)
    : api_(std::move(api)) {}

QCoro::Task<Json> P2PRecommendationRemoteDataSource::getPreferences() {
  // The copy keeps the client alive until the answer is read, even if this source is destroyed
  // meanwhile; the other remote methods do the same.
  auto api = api_;
  auto request = api->get(kP2PRecommendationsPath + QStringLiteral("/preferences"));
  const ApiResponse response = co_await std::move(request);
  co_return recommendationPreferencesOfAnswer(response.data);
}

QCoro::Task<qint64> P2PRecommendationRemoteDataSource::getUnreadCount() {
  auto api = api_;
  auto request = api->get(kP2PRecommendationsPath + QStringLiteral("/unread-count"));
  const ApiResponse response = co_await std::move(request);
  co_return unreadCountOfAnswer(response.data);
}

QCoro::Task<void> P2PRecommendationRemoteDataSource::markAllAsRead() {
  auto api = api_;
  auto request = api->post(kP2PRecommendationsPath + QStringLiteral("/read-all"));
  // The answer's body is not used; completing without an exception is what counts as success.
  co_await std::move(request);
}

QCoro::Task<QList<P2PRecommendationModel>> P2PRecommendationRemoteDataSource::getRecommendations() {
  auto api = api_;
  auto request = api->get(kP2PRecommendationsPath);
  const ApiResponse response = co_await std::move(request);
  co_return recommendationsOfAnswer(response.data);
}

QCoro::Task<void> P2PRecommendationRemoteDataSource::markAsRead(QString id) {
  auto api = api_;
  auto request = api->post(recommendationPath(id) + QStringLiteral("/read"));
  co_await std::move(request);
}

QCoro::Task<void> P2PRecommendationRemoteDataSource::deleteRecommendation(QString id) {
  auto api = api_;
  auto request = api->del(recommendationPath(id));
  co_await std::move(request);
}

QCoro::Task<void> P2PRecommendationRemoteDataSource::updatePreferences(Json preferences) {
  auto api = api_;
  auto request = api->put(kP2PRecommendationsPath + QStringLiteral("/preferences"), std::move(preferences));
  co_await std::move(request);
}

P2PRecommendationLocalDataSource::P2PRecommendationLocalDataSource(std::shared_ptr<PreferencesStore> store)
    : store_(std::move(store)) {}

// A missing entry gives an empty list, while an entry of another shape is an error.
QList<P2PRecommendationModel> P2PRecommendationLocalDataSource::cached() const {
  const std::optional<Json> list = jsonEntry::read(*store_, kP2PRecommendationsKey, jsonEntry::Shape::array);
  return list ? recommendationsOfArray(*list) : QList<P2PRecommendationModel>();
}

void P2PRecommendationLocalDataSource::store(const QList<P2PRecommendationModel>& list) {
  jsonEntry::write(*store_, kP2PRecommendationsKey, recommendationsJson(list));
}

// Sets "isRead" on the elements that `chosen` accepts and writes the whole list back, even when
// none matched. With nothing cached it starts from an empty array and stores that.
void P2PRecommendationLocalDataSource::setRead(const std::function<bool(const Json&)>& chosen) {
  // The cached text is changed in place: every other field stays as it was written.
  Json list = jsonEntry::read(*store_, kP2PRecommendationsKey, jsonEntry::Shape::array).value_or(Json::array());
  // The result is dropped on purpose: the call is made for its exception, which must come before
  // the write below.
  recommendationsOfArray(list);  // a cache that does not read is not rewritten
  for (Json& element : list)
    if (chosen(element)) element["isRead"] = true;
  jsonEntry::write(*store_, kP2PRecommendationsKey, list);
}

QCoro::Task<QList<P2PRecommendationModel>> P2PRecommendationLocalDataSource::getCachedRecommendations() {
  co_return cached();
}

QCoro::Task<void> P2PRecommendationLocalDataSource::cacheRecommendations(QList<P2PRecommendationModel> list) {
  store(list);
  co_return;
}

QCoro::Task<Json> P2PRecommendationLocalDataSource::getCachedPreferences() {
  const std::optional<Json> preferences =
      jsonEntry::read(*store_, kP2PRecommendationPreferencesKey, jsonEntry::Shape::object);
  // Nothing cached reads as an empty object, so callers need no separate case for it.
  co_return preferences.value_or(Json::object());
}

QCoro::Task<void> P2PRecommendationLocalDataSource::cachePreferences(Json preferences) {
  jsonEntry::write(*store_, kP2PRecommendationPreferencesKey, preferences);
  co_return;
}

QCoro::Task<qint64> P2PRecommendationLocalDataSource::getCachedUnreadCount() {
  const std::optional<PreferenceValue> value = store_->value(kP2PUnreadCountKey);
  // No stored count means 0, but a stored value of another type throws instead of passing as 0.
  if (!value) co_return 0;
  const qint64* count = std::get_if<qint64>(&*value);
  if (!count) throw json::TypeError("type error: the cached unread count is not an integer");
  co_return *count;
}

QCoro::Task<void> P2PRecommendationLocalDataSource::cacheUnreadCount(qint64 count) {
  if (!store_->setInt(kP2PUnreadCountKey, count)) throw std::runtime_error("could not save the unread count");
  co_return;
}

// The list is changed first, so if it cannot be read the count keeps its old value.
QCoro::Task<void> P2PRecommendationLocalDataSource::markAllAsRead() {
  setRead([](const Json&) { return true; });
  if (!store_->setInt(kP2PUnreadCountKey, 0)) throw std::runtime_error("could not save the unread count");
  co_return;
}

QCoro::Task<void> P2PRecommendationLocalDataSource::markAsRead(QString id) {
  const std::string wanted = json::toStd(id);
  // An element without an "id" compares as an empty string, so it is not matched by a real id.
  // Capturing `wanted` by reference works because setRead() finishes before this method returns.
  setRead([&wanted](const Json& element) { return element.value("id", std::string()) == wanted; });
  co_return;
}

// Goes through the models, unlike setRead(), so the entry is written anew from what they hold.
// Every element with this id is removed; an unknown id leaves the same recommendations.
QCoro::Task<void> P2PRecommendationLocalDataSource::removeRecommendation(QString id) {
  QList<P2PRecommendationModel> list = cached();
  list.removeIf([&id](const P2PRecommendationModel& m) { return m.id == id; });
  store(list);
  co_return;
}

}  // namespace qv::p2p
