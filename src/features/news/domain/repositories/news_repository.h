#pragma once
// The news operations of the news screens. Never throws: every call completes
// with a Failure or its result.

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "core/errors/failures.h"
#include "features/news/domain/entities/news_entity.h"

namespace qv {

class NewsRepository {
 public:
  virtual ~NewsRepository() = default;
  virtual QCoro::Task<Result<QList<NewsEntity>>> getLatestNews(std::optional<QString> category, int limit,
                                                               int offset) = 0;
  virtual QCoro::Task<Result<QList<NewsEntity>>> getTrendingNews(int limit, int offset) = 0;
  virtual QCoro::Task<Result<QList<NewsEntity>>> searchNews(QString query, std::optional<QString> category, int limit,
                                                            int offset) = 0;
  virtual QCoro::Task<Result<QList<NewsCategoryEntity>>> getNewsCategories() = 0;
  virtual QCoro::Task<Result<NewsEntity>> getNewsById(QString id) = 0;
  // Bookmarked articles found in the stored lists first, then the others fetched
  // one by one (those that fail are left out).
  virtual QCoro::Task<Result<QList<NewsEntity>>> getBookmarkedNews() = 0;
  virtual QCoro::Task<Result<void>> bookmarkNews(QString id) = 0;
  virtual QCoro::Task<Result<void>> removeBookmark(QString id) = 0;
};

}  // namespace qv
