/*
 * Turns the creator pages' events into states. CreatorBloc either loads the token list or launches
 * a token and then reloads the list, while CreatorInvestorsBloc loads one page of investors and
 * narrows it locally as the search text changes. The investor holder keeps the unfiltered page,
 * its has-more flag and the search text between events, so a search needs no new request and a
 * reload keeps the search in force.
 */
#include "features/ico/presentation/bloc/creator_bloc.h"

#include "core/errors/exception_text.h"
#include "features/ico/data/models/creator_models.h"

namespace qv::ico {

namespace {

const QString kLaunchFailed = QStringLiteral("Failed to parse launch data: ");

}  // namespace

// The holders live until their handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

CreatorBloc::CreatorBloc(std::shared_ptr<CreatorRepository> repository)
    : Bloc(CreatorInitial{}), repository_(std::move(repository)) {}

// Whatever is not a launch loads the dashboard, so a new kind of CreatorEvent needs its own branch
// here. The event is held by value in the coroutine, which keeps launchEvent valid until the move.
QCoro::Task<void> CreatorBloc::handle(CreatorEvent event) {
  if (auto* launchEvent = std::get_if<CreatorLaunchTokenRequested>(&event)) {
    co_await launch(std::move(launchEvent->launchData));
  } else {
    co_await loadDashboard();
  }
}

QCoro::Task<void> CreatorBloc::loadDashboard() {
  emitState(CreatorLoading{});
  auto task = repository_->getTokens();
  const Result<QList<CreatorTokenEntity>> tokens = co_await std::move(task);
  if (tokens)
    emitState(CreatorDashboardLoaded{*tokens});
  else
    emitState(CreatorError{tokens.error().message()});
}

QCoro::Task<void> CreatorBloc::launch(Json launchData) {
  emitState(CreatorLaunching{});
  CreatorLaunchData data;
  try {
    // Reading the page's JSON may throw; the failure becomes a state here and nothing is posted.
    data = creatorLaunchDataFromJson(launchData);
  } catch (const std::exception& e) {
    emitState(CreatorError{kLaunchFailed + errorMessageText(e)});
    co_return;
  }
  auto task = repository_->launchToken(std::move(data));
  const Result<CreatorTokenEntity> launched = co_await std::move(task);
  if (!launched) {
    emitState(CreatorError{kLaunchFailed + launched.error().message()});
    co_return;
  }
  // The created token in the answer is not shown directly; the list is fetched again. A success
  // thus passes through CreatorLaunching, CreatorLoading and CreatorDashboardLoaded, and a failed
  // reload gives CreatorError without the launch prefix although the launch succeeded.
  co_await loadDashboard();
}

CreatorInvestorsBloc::CreatorInvestorsBloc(std::shared_ptr<GetCreatorInvestorsUseCase> useCase, Clock& clock)
    : Bloc(CreatorInvestorsInitial{}),
      useCase_(std::move(useCase)),
      debouncer_(new Debouncer(kSearchDelayMs, clock, this)) {}

QCoro::Task<void> CreatorInvestorsBloc::handle(CreatorInvestorsEvent event) {
  if (std::holds_alternative<CreatorInvestorsLoadRequested>(event)) {
    co_await load();
  } else if (std::holds_alternative<CreatorInvestorsRefreshRequested>(event)) {
    add(CreatorInvestorsLoadRequested{.page = 1});
  } else if (auto* search = std::get_if<CreatorInvestorsSearchChanged>(&event)) {
    // The text is copied into the callback because the event is gone by the time the delay ends.
    debouncer_->run([this, text = search->query] { applySearch(text); });
  }
}

QCoro::Task<void> CreatorInvestorsBloc::load() {
  // The Loading state doubles as the guard against overlapping loads, so it has to be emitted
  // before the first wait.
  if (std::holds_alternative<CreatorInvestorsLoading>(state())) co_return;
  emitState(CreatorInvestorsLoading{});
  auto task = useCase_->call(GetInvestorsParams{.page = 1, .limit = kPageSize});
  const Result<QList<CreatorInvestorEntity>> investors = co_await std::move(task);
  if (!investors) {
    emitState(CreatorInvestorsError{investors.error()});
    co_return;
  }
  page_ = *investors;
  // A full page is taken to mean there may be more: 10 investors give true, 7 give false.
  hasMore_ = page_.size() >= kPageSize;
  // Tests the unfiltered page, so a search without matches gives a Loaded state with an empty
  // list, not Empty.
  if (page_.isEmpty())
    emitState(CreatorInvestorsEmpty{});
  else
    emitState(CreatorInvestorsLoaded{matching(), hasMore_, 1});
}

// The text is stored even when no list is showing, and the next load applies it. With a list
// showing, "  Ann " becomes "ann" and the list is narrowed at once.
void CreatorInvestorsBloc::applySearch(const QString& text) {
  query_ = text.trimmed().toLower();
  if (const auto* loaded = std::get_if<CreatorInvestorsLoaded>(&state()))
    emitState(CreatorInvestorsLoaded{matching(), hasMore_, loaded->currentPage});
}

// Matches against first and last name joined by a space, so "ann lee" finds Ann Lee but "lee ann"
// does not.
QList<CreatorInvestorEntity> CreatorInvestorsBloc::matching() const {
  if (query_.isEmpty()) return page_;
  QList<CreatorInvestorEntity> found;
  for (const CreatorInvestorEntity& investor : page_) {
    const QString name = (investor.user.firstName + u' ' + investor.user.lastName).toLower();
    if (name.contains(query_)) found.append(investor);
  }
  return found;
}

// A delayed search calls back into this holder, so the debouncer is disposed when the holder
// closes.
void CreatorInvestorsBloc::onClosed() {
  debouncer_->dispose();
}

}  // namespace qv::ico
