/*
 * Use cases for AI investments, each a thin layer over the shared repository. None of the call()
 * methods is itself a coroutine: they hand back the repository's task as it is, so values and
 * failures reach the caller unchanged.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/wallet/domain/repositories/ai_investment_repository.h"

namespace qv::wallet {

class GetAiInvestmentPlansUseCase : public UseCase<QList<AiInvestmentPlanEntity>, NoParams> {
 public:
  explicit GetAiInvestmentPlansUseCase(std::shared_ptr<AiInvestmentRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<AiInvestmentPlanEntity>>> call(NoParams) override {
    return repository_->getAiInvestmentPlans();
  }

 private:
  // Shared ownership lets several use cases work on one repository. It is dereferenced without a
  // null check, so the constructor must be given a real one.
  std::shared_ptr<AiInvestmentRepository> repository_;
};

class GetUserAiInvestmentsUseCase : public UseCase<QList<AiInvestmentEntity>, GetUserAiInvestmentsParams> {
 public:
  explicit GetUserAiInvestmentsUseCase(std::shared_ptr<AiInvestmentRepository> repository)
      : repository_(std::move(repository)) {}
  // The parameter is unnamed because the repository method takes no arguments; nothing in it
  // affects the result.
  QCoro::Task<Result<QList<AiInvestmentEntity>>> call(GetUserAiInvestmentsParams) override {
    return repository_->getUserAiInvestments();
  }

 private:
  std::shared_ptr<AiInvestmentRepository> repository_;
};

class CreateAiInvestmentUseCase : public UseCase<AiInvestmentEntity, CreateAiInvestmentParams> {
 public:
  explicit CreateAiInvestmentUseCase(std::shared_ptr<AiInvestmentRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<AiInvestmentEntity>> call(CreateAiInvestmentParams params) override {
    // `params` is this call's own copy, so it can be moved on instead of copied again.
    return repository_->createAiInvestment(std::move(params));
  }

 private:
  std::shared_ptr<AiInvestmentRepository> repository_;
};

}  // namespace qv::wallet
