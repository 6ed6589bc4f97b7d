#pragma once
// The token creator's state holders: the dashboard with its launch, the four
// views that load one thing each, and the investor list with its search.

#include <memory>

#include "core/state/state_holder.h"
#include "core/utils/debouncer.h"
#include "features/ico/domain/usecases/creator_usecases.h"
#include "features/ico/presentation/bloc/creator_state.h"

namespace qv::ico {

// Loads the creator's tokens; a launch reads the launch data, posts it and
// loads the dashboard again. Any launch failure ends in CreatorError
// "Failed to parse launch data: " + its text.
class CreatorBloc : public Bloc<CreatorEvent, CreatorState> {
  Q_OBJECT
 public:
  explicit CreatorBloc(std::shared_ptr<CreatorRepository> repository);

 protected:
  QCoro::Task<void> handle(CreatorEvent event) override;

 private:
  QCoro::Task<void> loadDashboard();
  QCoro::Task<void> launch(Json launchData);

  std::shared_ptr<CreatorRepository> repository_;
};

// A view that loads one thing through its use case: load() passes through
// Loading to Loaded or to Error with the failure's message.
template <class UseCaseType, class Params, class State, class Loading, class Loaded, class Error>
class CreatorViewCubit : public Cubit<State> {
 public:
  CreatorViewCubit(State initial, std::shared_ptr<UseCaseType> useCase)
      : Cubit<State>(std::move(initial)), useCase_(std::move(useCase)) {}

  void load() {
    if (!this->isClosed()) this->start(run());
  }

 private:
  QCoro::Task<void> run() {
    this->emitState(Loading{});
    auto task = useCase_->call(Params{});
    const auto result = co_await std::move(task);
    if (result)
      this->emitState(Loaded{*result});
    else
      this->emitState(Error{result.error().message()});
  }

  std::shared_ptr<UseCaseType> useCase_;
};

class InvestorsCubit : public CreatorViewCubit<GetInvestorsUseCase, GetInvestorsParams, InvestorsState,
                                               InvestorsLoading, InvestorsLoaded, InvestorsError> {
 public:
  explicit InvestorsCubit(std::shared_ptr<GetInvestorsUseCase> useCase)
      : CreatorViewCubit(InvestorsInitial{}, std::move(useCase)) {}
};

class StatsCubit
    : public CreatorViewCubit<GetCreatorStatsUseCase, NoParams, StatsState, StatsLoading, StatsLoaded, StatsError> {
 public:
  explicit StatsCubit(std::shared_ptr<GetCreatorStatsUseCase> useCase)
      : CreatorViewCubit(StatsInitial{}, std::move(useCase)) {}
};

class LaunchPlanCubit : public CreatorViewCubit<GetLaunchPlansUseCase, NoParams, LaunchPlanState, LaunchPlanLoading,
                                                LaunchPlanLoaded, LaunchPlanError> {
 public:
  explicit LaunchPlanCubit(std::shared_ptr<GetLaunchPlansUseCase> useCase)
      : CreatorViewCubit(LaunchPlanInitial{}, std::move(useCase)) {}
};

class PerformanceCubit : public CreatorViewCubit<GetCreatorPerformanceUseCase, NoParams, PerformanceState,
                                                 PerformanceLoading, PerformanceLoaded, PerformanceError> {
 public:
  explicit PerformanceCubit(std::shared_ptr<GetCreatorPerformanceUseCase> useCase)
      : CreatorViewCubit(PerformanceInitial{}, std::move(useCase)) {}
};

// The first page of the creator's investors (10 a page). A load while one is
// under way is dropped; a search waits 500 ms for the typing to stop, then
// shows the page narrowed to the investors whose name holds the text.
class CreatorInvestorsBloc : public Bloc<CreatorInvestorsEvent, CreatorInvestorsState> {
  Q_OBJECT
 public:
  static constexpr qint64 kPageSize = 10;
  static constexpr qint64 kSearchDelayMs = 500;

  explicit CreatorInvestorsBloc(std::shared_ptr<GetCreatorInvestorsUseCase> useCase, Clock& clock = Clock::system());

  // The search text in force (lower-cased, trimmed); empty shows every investor.
  const QString& query() const { return query_; }

 protected:
  QCoro::Task<void> handle(CreatorInvestorsEvent event) override;
  void onClosed() override;

 private:
  QCoro::Task<void> load();
  void applySearch(const QString& text);
  QList<CreatorInvestorEntity> matching() const;

  std::shared_ptr<GetCreatorInvestorsUseCase> useCase_;
  Debouncer* debouncer_;
  QList<CreatorInvestorEntity> page_;
  bool hasMore_ = false;
  QString query_;
};

}  // namespace qv::ico
