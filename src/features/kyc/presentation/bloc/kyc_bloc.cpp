/*
 * Answers dashboard events by awaiting use cases and emitting states. Each load emits a loading
 * state first, then either the loaded data or a KycError; the dashboard load chains both requests
 * and derives the overall status from the two lists. Nothing is cached between events, so every
 * load asks the use cases again.
 */
#include "features/kyc/presentation/bloc/kyc_bloc.h"

#include "features/kyc/domain/usecases/get_kyc_applications_usecase.h"
#include "features/kyc/domain/usecases/get_kyc_levels_usecase.h"
#include "features/kyc/domain/usecases/submit_kyc_application_usecase.h"
#include "features/kyc/presentation/utils/kyc_dashboard_logic.h"

namespace qv {

KycBloc::KycBloc(std::shared_ptr<GetKycLevelsUseCase> levels, std::shared_ptr<GetKycApplicationsUseCase> applications,
                 std::shared_ptr<SubmitKycApplicationUseCase> submit)
    : Bloc(KycInitial{}),
      levels_(std::move(levels)),
      applications_(std::move(applications)),
      submit_(std::move(submit)) {}

KycBloc::~KycBloc() = default;

QCoro::Task<void> KycBloc::handle(KycEvent event) {
  if (std::holds_alternative<KycDashboardLoadRequested>(event)) {
    co_await loadDashboard();
  } else if (std::holds_alternative<KycLevelsLoadRequested>(event)) {
    co_await loadLevels();
  } else if (std::holds_alternative<KycApplicationsLoadRequested>(event)) {
    co_await loadApplications();
  } else if (std::holds_alternative<KycStateReset>(event) || std::holds_alternative<KycErrorDismissed>(event)) {
    // Both events drop whatever was shown, loaded lists included; getting data back takes a new
    // load event.
    emitState(KycInitial{});
  }
  // KycApplicationSubmitted: no handler (the level form submits on its own).
}

// The holder outlives its handlers (destroyWhenIdle), so members stay readable
// after each wait; a closed holder just emits nothing.

QCoro::Task<void> KycBloc::loadDashboard() {
  emitState(KycLoading{kLoadingDashboard});
  const auto levels = co_await levels_->call(NoParams{});
  if (!levels) {
    // The error state carries the failure and its message side by side. Returning here also keeps
    // the applications request from starting.
    emitState(KycError{levels.error(), levels.error().message()});
    co_return;
  }
  const auto applications = co_await applications_->call(NoParams{});
  if (!applications) {
    emitState(KycError{applications.error(), applications.error().message()});
    co_return;
  }
  // Reached only with both lists in hand, so the status is never computed from half the data. The
  // helper takes applications first and levels second, the reverse of the state's own order.
  emitState(KycDashboardLoaded{*levels, *applications, buildKycStatusFromData(*applications, *levels)});
}

QCoro::Task<void> KycBloc::loadLevels() {
  emitState(KycLoading{kLoadingLevels});
  const auto levels = co_await levels_->call(NoParams{});
  if (levels) {
    emitState(KycLevelsLoaded{*levels});
  } else {
    emitState(KycError{levels.error(), levels.error().message()});
  }
}

QCoro::Task<void> KycBloc::loadApplications() {
  emitState(KycLoading{kLoadingApplications});
  const auto applications = co_await applications_->call(NoParams{});
  if (applications) {
    emitState(KycApplicationsLoaded{*applications});
  } else {
    emitState(KycError{applications.error(), applications.error().message()});
  }
}

}  // namespace qv
