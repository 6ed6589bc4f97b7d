/*
 * Keeps news lists and bookmarks as JSON text in the preferences store. Public methods run their
 * work inside asCacheStep, which gives a failure its message; the private helpers throw plainly
 * and rely on being called from there.
 */
#include "features/news/data/datasources/news_local_data_source.h"

#include "core/errors/exceptions.h"
#include "core/storage/cache_step.h"
#include "core/storage/preferences_store.h"

namespace qv {

QList<NewsModel> NewsLocalDataSourceImpl::getCachedNews(const QString& listKey) {
  return asCacheStep("Failed to get cached news: ", [&] {
    // Each list has its own key: "latest" is stored under "news_cache_latest".
    const auto text = store_->getString(kCachePrefix + listKey);
    return text ? newsListFromCacheText(*text) : QList<NewsModel>();
  });
}

void NewsLocalDataSourceImpl::cacheNews(const QString& listKey, const QList<NewsModel>& list) {
  asCacheStep("Failed to cache news: ", [&] { write(kCachePrefix + listKey, newsListToCacheText(list)); });
}

QStringList NewsLocalDataSourceImpl::getBookmarkedNewsIds() {
  return asCacheStep("Failed to get bookmarked news IDs: ", [&] { return readIds(); });
}

void NewsLocalDataSourceImpl::bookmarkNews(const QString& id) {
  asCacheStep("Failed to bookmark news: ", [&] {
    QStringList ids = readIds();
    // Leaves only the lambda, before the write.
    if (ids.contains(id)) return;
    ids.append(id);
    writeIds(ids);
  });
}

void NewsLocalDataSourceImpl::removeBookmark(const QString& id) {
  asCacheStep("Failed to remove bookmark: ", [&] {
    QStringList ids = readIds();
    ids.removeOne(id);
    writeIds(ids);
  });
}

QStringList NewsLocalDataSourceImpl::readIds() const {
  const auto text = store_->getString(kBookmarksKey);
  if (!text) return {};
  const Json list = json::parse(text->toUtf8());
  // Valid JSON of another kind, such as an object, must not pass for a list of ids.
  if (!list.is_array()) throw json::TypeError("the bookmarked ids are not a JSON list");
  QStringList ids;
  for (const Json& item : list) ids.append(json::displayText(&item));
  return ids;
}

void NewsLocalDataSourceImpl::writeIds(const QStringList& ids) {
  Json list = Json::array();
  for (const QString& id : ids) list.push_back(json::toStd(id));
  // Writes compact text; invalid UTF-8 is replaced instead of making dump throw.
  write(kBookmarksKey, json::toQString(list.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

void NewsLocalDataSourceImpl::write(const QString& key, const QString& text) {
  // A refused write becomes an exception, so callers cannot take it for a saved change.
  if (!store_->setString(key, text)) throw CacheException(QStringLiteral("the preferences store refused the write"));
}

}  // namespace qv
