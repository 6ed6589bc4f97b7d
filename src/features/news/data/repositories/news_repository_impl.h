#pragma once
// Joins the news service, the local store and the connectivity check: fetched
// first pages are written through to the store (a failed write fails the
// fetch), an offline request for a first page is answered from the store while
// a later page offline is empty, and bookmarks become articles.

#include <functional>
#include <memory>

#include "features/news/domain/repositories/news_repository.h"

namespace qv {

class NetworkInfo;
class NewsLocalDataSource;
class NewsRemoteDataSource;
struct NewsModel;

class NewsRepositoryImpl : public NewsRepository {
 public:
  NewsRepositoryImpl(std::shared_ptr<NewsRemoteDataSource> remote, std::shared_ptr<NewsLocalDataSource> local,
                     std::shared_ptr<NetworkInfo> network);

  QCoro::Task<Result<QList<NewsEntity>>> getLatestNews(std::optional<QString> category, int limit, int offset) override;
  QCoro::Task<Result<QList<NewsEntity>>> getTrendingNews(int limit, int offset) override;
  QCoro::Task<Result<QList<NewsEntity>>> searchNews(QString query, std::optional<QString> category, int limit,
                                                    int offset) override;
  QCoro::Task<Result<QList<NewsCategoryEntity>>> getNewsCategories() override;
  QCoro::Task<Result<NewsEntity>> getNewsById(QString id) override;
  QCoro::Task<Result<QList<NewsEntity>>> getBookmarkedNews() override;
  QCoro::Task<Result<void>> bookmarkNews(QString id) override;
  QCoro::Task<Result<void>> removeBookmark(QString id) override;

  static inline const QString kLatestAllKey = QStringLiteral("latest_all");
  static inline const QString kTrendingKey = QStringLiteral("trending");

 private:
  // Fetches online (writing a first page through under `listKey`), else reads
  // the stored first page; a later page offline is empty.
  using NewsFetch = std::function<QCoro::Task<QList<NewsModel>>()>;
  QCoro::Task<Result<QList<NewsEntity>>> storedOrFetched(QString listKey, int offset, NewsFetch fetch);
  QList<NewsModel> storedListOrNothing(const QString& listKey);

  std::shared_ptr<NewsRemoteDataSource> remote_;
  std::shared_ptr<NewsLocalDataSource> local_;
  std::shared_ptr<NetworkInfo> network_;
};

}  // namespace qv
