#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/kyc/domain/repositories/kyc_repository.h"

namespace qv {

struct SubmitKycApplicationParams {
  Json fields = Json::object();  // field id to value
  QString levelId;
  bool operator==(const SubmitKycApplicationParams&) const = default;
};

// Forwards to the repository's submission. The level form submits through the
// repository directly; this exists for the state holder that is built with it.
class SubmitKycApplicationUseCase : public UseCase<KycApplicationEntity, SubmitKycApplicationParams> {
 public:
  explicit SubmitKycApplicationUseCase(std::shared_ptr<KycRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<KycApplicationEntity>> call(SubmitKycApplicationParams params) override {
    return repository_->submitKycApplication(std::move(params.fields), std::move(params.levelId));
  }

 private:
  std::shared_ptr<KycRepository> repository_;
};

}  // namespace qv
