/*
 * Passes a request without parameters on to the repository's platform theme lookup and hands the
 * result back unchanged, failures included.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/theme/domain/theme_repository.h"

namespace qv {

class GetSystemThemeUseCase : public UseCase<AppThemeType, NoParams> {
 public:
  explicit GetSystemThemeUseCase(std::shared_ptr<ThemeRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<AppThemeType>> call(NoParams) override { return repository_->getSystemTheme(); }

 private:
  std::shared_ptr<ThemeRepository> repository_;
};

}  // namespace qv
