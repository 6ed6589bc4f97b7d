#pragma once
// Plans and investments as domain records. ServerException gives ServerFailure,
// NetworkException NetworkFailure, anything else (a record that does not
// convert) UnknownFailure.

#include <memory>

#include "features/wallet/domain/repositories/ai_investment_repository.h"

namespace qv {
class NetworkInfo;
}

namespace qv::wallet {

class AiInvestmentRemoteDataSource;

class AiInvestmentRepositoryImpl : public AiInvestmentRepository {
 public:
  AiInvestmentRepositoryImpl(std::shared_ptr<AiInvestmentRemoteDataSource> remote, std::shared_ptr<NetworkInfo> network)
      : remote_(std::move(remote)), network_(std::move(network)) {}

  QCoro::Task<Result<QList<AiInvestmentPlanEntity>>> getAiInvestmentPlans() override;
  QCoro::Task<Result<QList<AiInvestmentEntity>>> getUserAiInvestments() override;
  QCoro::Task<Result<AiInvestmentEntity>> createAiInvestment(CreateAiInvestmentParams params) override;

 private:
  std::shared_ptr<AiInvestmentRemoteDataSource> remote_;
  std::shared_ptr<NetworkInfo> network_;
};

}  // namespace qv::wallet
