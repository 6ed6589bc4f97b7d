#pragma once
// The last fetched news lists ("news_cache_" + list key) and the bookmarked
// article ids ("bookmarked_news_ids") in the preferences store, as JSON text.
//
// The store is synchronous, so each bookmark change reads, changes and writes the
// id list without a suspension point: two quick changes cannot lose one.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "features/news/data/models/news_model.h"

namespace qv {

class PreferencesStore;

class NewsLocalDataSource {
 public:
  static inline const QString kCachePrefix = QStringLiteral("news_cache_");
  static inline const QString kBookmarksKey = QStringLiteral("bookmarked_news_ids");

  virtual ~NewsLocalDataSource() = default;
  // Every call fails only with CacheException ("Failed to ...: " and the cause).
  // A key never written gives an empty list.
  virtual QList<NewsModel> getCachedNews(const QString& listKey) = 0;
  virtual void cacheNews(const QString& listKey, const QList<NewsModel>& list) = 0;
  // Oldest first; stored numbers come back as their text.
  virtual QStringList getBookmarkedNewsIds() = 0;
  // Appends the id unless it is there already (then nothing is written).
  virtual void bookmarkNews(const QString& id) = 0;
  // Removes the first occurrence and writes the list back, even when it was absent.
  virtual void removeBookmark(const QString& id) = 0;
};

class NewsLocalDataSourceImpl : public NewsLocalDataSource {
 public:
  explicit NewsLocalDataSourceImpl(std::shared_ptr<PreferencesStore> store) : store_(std::move(store)) {}

  QList<NewsModel> getCachedNews(const QString& listKey) override;
  void cacheNews(const QString& listKey, const QList<NewsModel>& list) override;
  QStringList getBookmarkedNewsIds() override;
  void bookmarkNews(const QString& id) override;
  void removeBookmark(const QString& id) override;

 private:
  QStringList readIds() const;
  void writeIds(const QStringList& ids);
  void write(const QString& key, const QString& text);

  std::shared_ptr<PreferencesStore> store_;
};

}  // namespace qv
