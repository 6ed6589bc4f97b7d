#pragma once
// AI investment plans and the user's investments as one state. A refresh loads
// the plans, then the investments, and shows both on the dashboard; creating an
// investment posts it, then refreshes.

#include <memory>
#include <optional>
#include <variant>

#include "core/state/state_holder.h"
#include "features/wallet/domain/usecases/ai_investment_usecases.h"

namespace qv::wallet {

struct AiInvestmentPlansLoadRequested {};
struct AiInvestmentUserInvestmentsLoadRequested {};
struct AiInvestmentCreateRequested {
  CreateAiInvestmentParams params;
};
struct AiInvestmentRefreshRequested {};
struct AiInvestmentResetRequested {};
using AiInvestmentEvent =
    std::variant<AiInvestmentPlansLoadRequested, AiInvestmentUserInvestmentsLoadRequested, AiInvestmentCreateRequested,
                 AiInvestmentRefreshRequested, AiInvestmentResetRequested>;

struct AiInvestmentInitial {
  bool operator==(const AiInvestmentInitial&) const = default;
};
struct AiInvestmentLoading {
  bool operator==(const AiInvestmentLoading&) const = default;
};
struct AiInvestmentPlansLoaded {
  QList<AiInvestmentPlanEntity> plans;
  bool operator==(const AiInvestmentPlansLoaded&) const = default;
};
struct AiInvestmentDashboardState {
  QList<AiInvestmentPlanEntity> plans;
  QList<AiInvestmentEntity> investments;
  // A submission under way and its outcome text, for a screen that shows them
  // over the dashboard; false and none after every load.
  bool isSubmitting = false;
  std::optional<QString> notice;
  bool operator==(const AiInvestmentDashboardState&) const = default;
};
struct AiInvestmentError {
  Failure failure;
  bool operator==(const AiInvestmentError&) const = default;
};
using AiInvestmentState = std::variant<AiInvestmentInitial, AiInvestmentLoading, AiInvestmentPlansLoaded,
                                       AiInvestmentDashboardState, AiInvestmentError>;

class AiInvestmentBloc : public Bloc<AiInvestmentEvent, AiInvestmentState> {
 public:
  AiInvestmentBloc(std::shared_ptr<GetAiInvestmentPlansUseCase> getPlans,
                   std::shared_ptr<GetUserAiInvestmentsUseCase> getInvestments,
                   std::shared_ptr<CreateAiInvestmentUseCase> create, QObject* parent = nullptr);

 protected:
  QCoro::Task<void> handle(AiInvestmentEvent event) override;

 private:
  QCoro::Task<void> onLoadPlans();
  QCoro::Task<void> onLoadInvestments();
  QCoro::Task<void> onCreate(CreateAiInvestmentParams params);
  QCoro::Task<void> onRefresh();

  std::shared_ptr<GetAiInvestmentPlansUseCase> getPlans_;
  std::shared_ptr<GetUserAiInvestmentsUseCase> getInvestments_;
  std::shared_ptr<CreateAiInvestmentUseCase> create_;
  QList<AiInvestmentPlanEntity> shownPlans_;  // the plans last shown, beside investments loaded alone
};

}  // namespace qv::wallet
