/*
 * Hands the theme in its parameters to the repository for saving and returns the result unchanged,
 * success or failure.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/theme/domain/theme_repository.h"

namespace qv {

struct SaveThemeParams {
  // Parameters built without a theme would save dark.
  AppThemeType theme = AppThemeType::dark;
  bool operator==(const SaveThemeParams&) const = default;
};

class SaveThemeUseCase : public UseCase<void, SaveThemeParams> {
 public:
  explicit SaveThemeUseCase(std::shared_ptr<ThemeRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<void>> call(SaveThemeParams params) override { return repository_->saveTheme(params.theme); }

 private:
  std::shared_ptr<ThemeRepository> repository_;
};

}  // namespace qv
