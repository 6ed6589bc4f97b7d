/*
 * Asks the repository for a fixed-size list of trending articles starting at offset 0.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/news/domain/repositories/news_repository.h"

namespace qv {

struct GetTrendingNewsParams {
  int limit = 10;
  int offset = 0;
  bool operator==(const GetTrendingNewsParams&) const = default;
};

// Always the 10 most popular articles, whatever the parameters ask for.
class GetTrendingNewsUseCase : public UseCase<QList<NewsEntity>, GetTrendingNewsParams> {
 public:
  static constexpr int kCount = 10;
  explicit GetTrendingNewsUseCase(std::shared_ptr<NewsRepository> repository) : repository_(std::move(repository)) {}
  // The parameter is unnamed because nothing in it is read: a request for 50 articles from offset
  // 10 still becomes getTrendingNews(10, 0).
  QCoro::Task<Result<QList<NewsEntity>>> call(GetTrendingNewsParams) override {
    return repository_->getTrendingNews(kCount, 0);
  }

 private:
  std::shared_ptr<NewsRepository> repository_;
};

}  // namespace qv
