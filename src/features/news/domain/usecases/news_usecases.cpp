/*
 * Checks the parameters of the two use cases before the repository is asked, so that a bad offset
 * or query comes back as a ValidationFailure without a fetch.
 */
#include "features/news/domain/usecases/get_latest_news_usecase.h"
#include "features/news/domain/usecases/search_news_usecase.h"

namespace qv {

QCoro::Task<Result<QList<NewsEntity>>> GetLatestNewsUseCase::call(GetLatestNewsParams params) {
  if (params.offset < 0) co_return fail(ValidationFailure(QStringLiteral("Offset must be non-negative")));
  co_return co_await repository_->getLatestNews(params.category, kPageSize, params.offset);
}

std::optional<Failure> SearchNewsUseCase::validate(const QString& query) {
  const QString trimmed = query.trimmed();
  if (trimmed.isEmpty()) return ValidationFailure(QStringLiteral("Search query cannot be empty"));
  // The length is that of the trimmed text: " a " has three characters but counts as one and
  // fails.
  if (trimmed.size() < 2) return ValidationFailure(QStringLiteral("Search query must be at least 2 characters"));
  return std::nullopt;
}

QCoro::Task<Result<QList<NewsEntity>>> SearchNewsUseCase::call(SearchNewsParams params) {
  if (auto failure = validate(params.query)) co_return fail(*failure);
  co_return co_await repository_->searchNews(params.query, std::nullopt, kPageSize, 0);
}

}  // namespace qv
