#pragma once
// The AI investment plans and the user's investments over ApiClient:
// GET "/api/ai/investment/plan" and "/api/ai/investment/log"; a new investment is
// POSTed to the investments' list.
//
// A request that fails raises ApiClient's AppException, so the user sees a
// server or connection failure instead of "no plans". An answer that is empty,
// oddly shaped or does not read gives an empty list.

#include <QCoro/QCoroTask>
#include <memory>

#include "features/wallet/data/models/ai_investment_models.h"

namespace qv {
class ApiClient;
}

namespace qv::wallet {

class AiInvestmentRemoteDataSource {
 public:
  virtual ~AiInvestmentRemoteDataSource() = default;
  virtual QCoro::Task<QList<AiInvestmentPlanModel>> getAiInvestmentPlans() = 0;
  virtual QCoro::Task<QList<AiInvestmentModel>> getUserAiInvestments() = 0;
  // The created investment as the backend answers it; a body that does not
  // read throws json::TypeError.
  virtual QCoro::Task<AiInvestmentModel> createAiInvestment(CreateAiInvestmentParams params) = 0;
};

class AiInvestmentRemoteDataSourceImpl : public AiInvestmentRemoteDataSource {
 public:
  static inline const QString kPlansPath = QStringLiteral("/api/ai/investment/plan");
  static inline const QString kInvestmentsPath = QStringLiteral("/api/ai/investment/log");

  explicit AiInvestmentRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}

  QCoro::Task<QList<AiInvestmentPlanModel>> getAiInvestmentPlans() override;
  QCoro::Task<QList<AiInvestmentModel>> getUserAiInvestments() override;
  QCoro::Task<AiInvestmentModel> createAiInvestment(CreateAiInvestmentParams params) override;

 private:
  std::shared_ptr<ApiClient> api_;
};

}  // namespace qv::wallet
