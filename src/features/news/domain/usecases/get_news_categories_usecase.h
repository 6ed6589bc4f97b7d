/*
 * Passes a request for the news categories straight to the repository and hands back its task
 * unchanged, so the repository's failures reach the caller as they are.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/news/domain/repositories/news_repository.h"

namespace qv {

class GetNewsCategoriesUseCase : public UseCase<QList<NewsCategoryEntity>, NoParams> {
 public:
  explicit GetNewsCategoriesUseCase(std::shared_ptr<NewsRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<NewsCategoryEntity>>> call(NoParams) override { return repository_->getNewsCategories(); }

 private:
  std::shared_ptr<NewsRepository> repository_;
};

}  // namespace qv
