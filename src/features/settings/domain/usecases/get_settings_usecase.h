/*
 * Passes a settings request unchanged to the shared repository and returns that repository's task
 * without awaiting it, so values and failures reach the caller as the repository made them.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/settings/domain/repositories/settings_repository.h"

namespace qv {

class GetSettingsUseCase : public UseCase<SettingsEntity, GetSettingsParams> {
 public:
  explicit GetSettingsUseCase(std::shared_ptr<SettingsRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<SettingsEntity>> call(GetSettingsParams params) override {
    return repository_->getSettings(params);
  }

 private:
  std::shared_ptr<SettingsRepository> repository_;
};

}  // namespace qv
