/*
 * Runs the plan and investment use cases for each event and emits their outcome as one state.
 * Every load emits AiInvestmentLoading first, then data or the use case's failure. shownPlans_
 * links the handlers: plan loads and refreshes fill it, and loading investments alone reads it.
 */
#include "features/wallet/presentation/bloc/ai_investment_bloc.h"

namespace qv::wallet {

namespace {
const GetUserAiInvestmentsParams kNoFilters;
}  // namespace

AiInvestmentBloc::AiInvestmentBloc(std::shared_ptr<GetAiInvestmentPlansUseCase> getPlans,
                                   std::shared_ptr<GetUserAiInvestmentsUseCase> getInvestments,
                                   std::shared_ptr<CreateAiInvestmentUseCase> create, QObject* parent)
    : Bloc(AiInvestmentInitial{}, parent),
      getPlans_(std::move(getPlans)),
      getInvestments_(std::move(getInvestments)),
      create_(std::move(create)) {}

QCoro::Task<void> AiInvestmentBloc::handle(AiInvestmentEvent event) {
  if (std::holds_alternative<AiInvestmentPlansLoadRequested>(event)) {
    co_await onLoadPlans();
  } else if (std::holds_alternative<AiInvestmentUserInvestmentsLoadRequested>(event)) {
    co_await onLoadInvestments();
  } else if (const auto* create = std::get_if<AiInvestmentCreateRequested>(&event)) {
    co_await onCreate(create->params);
  } else if (std::holds_alternative<AiInvestmentRefreshRequested>(event)) {
    co_await onRefresh();
  } else {
    // Reset is the one event left. shownPlans_ keeps its list, so a later load of investments
    // still shows those plans.
    emitState(AiInvestmentInitial{});
  }
}

QCoro::Task<void> AiInvestmentBloc::onLoadPlans() {
  emitState(AiInvestmentLoading{});
  const Result<QList<AiInvestmentPlanEntity>> plans = co_await getPlans_->call(NoParams{});
  if (!plans) {
    emitState(AiInvestmentError{plans.error()});
    co_return;
  }
  // Kept for onLoadInvestments, which fetches no plans itself; a failed load leaves the earlier
  // list in place.
  shownPlans_ = *plans;
  emitState(AiInvestmentPlansLoaded{*plans});
}

QCoro::Task<void> AiInvestmentBloc::onLoadInvestments() {
  emitState(AiInvestmentLoading{});
  const Result<QList<AiInvestmentEntity>> investments = co_await getInvestments_->call(kNoFilters);
  if (!investments) {
    emitState(AiInvestmentError{investments.error()});
    co_return;
  }
  // The plans are empty if none were loaded before.
  emitState(AiInvestmentDashboardState{shownPlans_, *investments});
}

QCoro::Task<void> AiInvestmentBloc::onCreate(CreateAiInvestmentParams params) {
  emitState(AiInvestmentLoading{});
  const Result<AiInvestmentEntity> created = co_await create_->call(std::move(params));
  if (!created) {
    emitState(AiInvestmentError{created.error()});
    co_return;
  }
  // The investment exists from here on, so an error state that follows comes from the reload.
  co_await onRefresh();
}

QCoro::Task<void> AiInvestmentBloc::onRefresh() {
  emitState(AiInvestmentLoading{});
  const Result<QList<AiInvestmentPlanEntity>> plans = co_await getPlans_->call(NoParams{});
  // Requested even when the plans failed; if both fail, the plans' error is the one shown.
  const Result<QList<AiInvestmentEntity>> investments = co_await getInvestments_->call(kNoFilters);
  if (!plans) {
    emitState(AiInvestmentError{plans.error()});
    co_return;
  }
  if (!investments) {
    emitState(AiInvestmentError{investments.error()});
    co_return;
  }
  // Set after both checks, so a half-failed refresh keeps the earlier plans.
  shownPlans_ = *plans;
  emitState(AiInvestmentDashboardState{*plans, *investments});
}

}  // namespace qv::wallet
