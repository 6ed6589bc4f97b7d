#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/news/domain/repositories/news_repository.h"

namespace qv {

struct SearchNewsParams {
  QString query;
  std::optional<QString> category;
  int limit = 20;
  int offset = 0;
  bool operator==(const SearchNewsParams&) const = default;
};

// Checks the query (trimmed: not empty, at least 2 characters), then searches for
// it exactly as typed, without a category, the first 20 matches.
class SearchNewsUseCase : public UseCase<QList<NewsEntity>, SearchNewsParams> {
 public:
  static constexpr int kPageSize = 20;
  explicit SearchNewsUseCase(std::shared_ptr<NewsRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<NewsEntity>>> call(SearchNewsParams params) override;

  // The validation failure of a query, or none.
  static std::optional<Failure> validate(const QString& query);

 private:
  std::shared_ptr<NewsRepository> repository_;
};

}  // namespace qv
