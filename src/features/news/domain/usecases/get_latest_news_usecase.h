/*
 * Asks the repository for the latest articles from a given offset, optionally in one category.
 * call() is defined in news_usecases.cpp, where a negative offset becomes a failure before the
 * repository is reached.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/news/domain/repositories/news_repository.h"

namespace qv {

struct GetLatestNewsParams {
  std::optional<QString> category;
  int limit = 20;
  int offset = 0;
  bool operator==(const GetLatestNewsParams&) const = default;
};

// Pages of 20, whatever the parameters ask for.
class GetLatestNewsUseCase : public UseCase<QList<NewsEntity>, GetLatestNewsParams> {
 public:
  static constexpr int kPageSize = 20;
  explicit GetLatestNewsUseCase(std::shared_ptr<NewsRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<NewsEntity>>> call(GetLatestNewsParams params) override;

 private:
  std::shared_ptr<NewsRepository> repository_;
};

}  // namespace qv
