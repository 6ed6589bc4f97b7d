#pragma once
// The outside news service: lists, search and single articles mapped into
// NewsModels, with short in-memory caches shared by every instance of the source.

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/time/clock.h"
#include "features/news/data/models/news_model.h"

namespace qv {

class ApiClient;

class NewsRemoteDataSource {
 public:
  virtual ~NewsRemoteDataSource() = default;
  // Every call fails with ServerException ("Search error: ..." for a search).
  // The page sizes are fixed: 20 for latest, 10 from 0 for trending, and up to 20
  // matches among the 100 latest articles for a search.
  virtual QCoro::Task<QList<NewsModel>> getLatestNews(std::optional<QString> category, int limit, int offset) = 0;
  virtual QCoro::Task<QList<NewsModel>> getTrendingNews(int limit, int offset) = 0;
  virtual QCoro::Task<QList<NewsModel>> searchNews(QString query, std::optional<QString> category, int limit,
                                                   int offset) = 0;
  virtual QCoro::Task<NewsModel> getNewsById(QString id) = 0;
  virtual QList<NewsCategoryModel> getNewsCategories() = 0;
};

class NewsRemoteDataSourceImpl : public NewsRemoteDataSource {
 public:
  // `baseUrl` is the service's address before its version path
  // (AppConfig::newsApiBaseUrl() in the app); cache ages are read on `clock`.
  NewsRemoteDataSourceImpl(std::shared_ptr<ApiClient> client, QString baseUrl, Clock& clock = Clock::system());

  QCoro::Task<QList<NewsModel>> getLatestNews(std::optional<QString> category, int limit, int offset) override;
  QCoro::Task<QList<NewsModel>> getTrendingNews(int limit, int offset) override;
  QCoro::Task<QList<NewsModel>> searchNews(QString query, std::optional<QString> category, int limit,
                                           int offset) override;
  QCoro::Task<NewsModel> getNewsById(QString id) override;
  QList<NewsCategoryModel> getNewsCategories() override;

  // The caches live for the process; tests start each case with them empty.
  static void resetCachesForTesting();
  // Keys held by the search cache (tests look at what a search kept or dropped).
  static QStringList searchCacheKeysForTesting();
  static qsizetype searchCacheSizeForTesting(const QString& key);

  static constexpr int kLatestPageSize = 20;
  static constexpr int kTrendingSize = 10;
  static constexpr int kSearchPool = 100;
  static constexpr int kSearchPageSize = 20;
  static constexpr qint64 kListCacheMinutes = 3;
  static constexpr qint64 kSearchCacheMinutes = 5;

 private:
  QCoro::Task<Json> fetchList(QString sortOrder, std::optional<QString> category, int limit, std::optional<int> offset);
  qint64 minutesSince(qint64 storedMs) const;
  void cleanSearchCache();

  std::shared_ptr<ApiClient> client_;
  QString baseUrl_;
  Clock& clock_;
};

}  // namespace qv
