/*
 * Abstract source of AI investment plans and of the user's investments, including the creation of
 * one. Each call is a coroutine whose Result holds the value or a failure.
 */
#pragma once

#include <QCoro/QCoroTask>

#include "core/errors/failures.h"
#include "features/wallet/domain/entities/ai_investment_entities.h"

namespace qv::wallet {

class AiInvestmentRepository {
 public:
  virtual ~AiInvestmentRepository() = default;
  virtual QCoro::Task<Result<QList<AiInvestmentPlanEntity>>> getAiInvestmentPlans() = 0;
  virtual QCoro::Task<Result<QList<AiInvestmentEntity>>> getUserAiInvestments() = 0;
  virtual QCoro::Task<Result<AiInvestmentEntity>> createAiInvestment(CreateAiInvestmentParams params) = 0;
};

}  // namespace qv::wallet
