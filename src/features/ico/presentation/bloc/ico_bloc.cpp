/*
 * Answers each ICO page event with repository requests and emits the outcome as states. handle
 * picks one loader by the event's type; the loader emits IcoLoading first, waits for the
 * repository and ends with a loaded state or an IcoError. The loaders share only the repository
 * and the current state, so a later emit replaces whatever an overlapping loader showed.
 * Repository failures arrive as Result values, checked before the value is read.
 */
#include "features/ico/presentation/bloc/ico_bloc.h"

#include <cmath>

#include "core/errors/exception_text.h"

namespace qv::ico {

namespace {

// Shown only when a failed dashboard request brings an empty message.
const QString kDashboardFailed = QStringLiteral("Failed to load dashboard data");
const QString kUnexpected = QStringLiteral("An unexpected error occurred: ");

// Drops the value type of a Result, so that four results of different types can be checked in one
// loop. A success gives nullopt.
template <class T>
std::optional<Failure> icoFailureOf(const Result<T>& result) {
  return result ? std::nullopt : std::optional<Failure>(result.error());
}

}  // namespace

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

IcoBloc::IcoBloc(std::shared_ptr<IcoRepository> repository) : Bloc(IcoInitial{}), repository_(std::move(repository)) {}

// The event is taken by value, so the coroutine owns it and the pointers from get_if stay valid
// across the waits. There is no final else: a new event type added to IcoEvent compiles without a
// branch here and does nothing.
QCoro::Task<void> IcoBloc::handle(IcoEvent event) {
  if (std::holds_alternative<IcoLoadDashboardDataRequested>(event)) {
    co_await loadDashboard();
  } else if (std::holds_alternative<IcoRefreshRequested>(event)) {
    // A refresh loads nothing itself; it queues a dashboard request, which comes back through
    // handle as an event of its own.
    add(IcoLoadDashboardDataRequested{});
  } else if (std::holds_alternative<IcoLoadPortfolioRequested>(event)) {
    co_await loadPortfolio();
  } else if (std::holds_alternative<IcoLoadFeaturedOfferingsRequested>(event) ||
             std::holds_alternative<IcoLoadOfferingsRequested>(event)) {
    co_await loadFeatured();
  } else if (std::holds_alternative<IcoLoadStatsRequested>(event)) {
    co_await loadStats();
  } else if (auto* detail = std::get_if<IcoLoadOfferingDetailRequested>(&event)) {
    co_await loadOfferingDetail(detail->offeringId);
  } else if (std::holds_alternative<IcoLoadTransactionsRequested>(event)) {
    co_await loadTransactions();
  } else if (auto* investment = std::get_if<IcoCreateInvestmentRequested>(&event)) {
    co_await createInvestment(investment->offeringId, investment->amount);
  }
}

// All or nothing: the dashboard state needs all four answers, so one failure replaces the whole
// page with an error.
QCoro::Task<void> IcoBloc::loadDashboard() {
  emitState(IcoLoading{});
  try {
    // All four requests go out before any answer is awaited.
    auto featuredTask = repository_->getFeaturedOfferings();
    auto portfolioTask = repository_->getPortfolio();
    auto transactionsTask = repository_->getTransactions();
    auto statsTask = repository_->getIcoStats();
    // The requests are already under way, so waiting for them in turn takes about as long as the
    // slowest one, not the sum.
    const Result<QList<IcoOfferingEntity>> featured = co_await std::move(featuredTask);
    const Result<IcoPortfolioEntity> portfolio = co_await std::move(portfolioTask);
    const Result<QList<IcoTransactionEntity>> transactions = co_await std::move(transactionsTask);
    const Result<IcoStatsEntity> stats = co_await std::move(statsTask);
    // List order decides which failure is shown: when portfolio and stats both fail, the
    // portfolio's failure is emitted and the stats one is dropped.
    for (const std::optional<Failure>& failure :
         {icoFailureOf(featured), icoFailureOf(portfolio), icoFailureOf(transactions), icoFailureOf(stats)}) {
      if (!failure) continue;
      emitState(IcoError{failure->message().isEmpty() ? kDashboardFailed : failure->message(), *failure});
      co_return;
    }
    // Dereferencing the four results is valid only here, after the loop has returned on any
    // failure.
    emitState(IcoDashboardLoaded{*featured, *portfolio, *transactions, *stats});
  } catch (const std::exception& e) {
    // A thrown exception has no Failure to carry, so only the text is given.
    emitState(IcoError{kUnexpected + errorMessageText(e), std::nullopt});
  }
}

// Reads the portfolio, then its curve, one after the other. The portfolio decides between success
// and error; the curve is optional.
QCoro::Task<void> IcoBloc::loadPortfolio() {
  emitState(IcoLoading{});
  auto portfolioTask = repository_->getPortfolio();
  const Result<IcoPortfolioEntity> portfolio = co_await std::move(portfolioTask);
  // The curve is asked for whatever the portfolio answered.
  auto performanceTask = repository_->getPortfolioPerformance(QString::fromLatin1(kPerformanceTimeframe));
  const Result<QList<PortfolioPerformancePointEntity>> performance = co_await std::move(performanceTask);
  // Checked after both waits, so a portfolio error shows only once the curve request has ended
  // too.
  if (!portfolio) {
    emitState(IcoError{portfolio.error().message(), portfolio.error()});
    co_return;
  }
  // A failed curve request becomes an empty list, which the page cannot tell from a curve without
  // points.
  emitState(IcoPortfolioLoaded{*portfolio, performance.value_or(QList<PortfolioPerformancePointEntity>())});
}

// Serves both the featured and the general offerings event, so the two give the same list.
QCoro::Task<void> IcoBloc::loadFeatured() {
  emitState(IcoLoading{});
  auto task = repository_->getFeaturedOfferings();
  const Result<QList<IcoOfferingEntity>> offerings = co_await std::move(task);
  if (offerings)
    emitState(IcoOfferingsLoaded{*offerings, false});
  else
    emitState(IcoError{offerings.error().message(), offerings.error()});
}

QCoro::Task<void> IcoBloc::loadStats() {
  emitState(IcoLoading{});
  auto task = repository_->getIcoStats();
  const Result<IcoStatsEntity> stats = co_await std::move(task);
  if (stats)
    emitState(IcoStatsLoaded{*stats});
  else
    emitState(IcoError{stats.error().message(), stats.error()});
}

// Finds one offering by fetching the featured list and comparing ids exactly. An offering outside
// that list ends as not found, even if its id is valid elsewhere.
QCoro::Task<void> IcoBloc::loadOfferingDetail(QString offeringId) {
  emitState(IcoLoading{});
  auto task = repository_->getFeaturedOfferings();
  const Result<QList<IcoOfferingEntity>> offerings = co_await std::move(task);
  if (!offerings) {
    emitState(IcoError{offerings.error().message(), offerings.error()});
    co_return;
  }
  for (const IcoOfferingEntity& offering : *offerings) {
    if (offering.id != offeringId) continue;
    emitState(IcoOfferingDetailLoaded{offering});
    co_return;
  }
  const Failure notFound = NotFoundFailure(QStringLiteral("Offering not found"));
  emitState(IcoError{notFound.message(), notFound});
}

QCoro::Task<void> IcoBloc::loadTransactions() {
  emitState(IcoLoading{});
  auto task = repository_->getTransactions();
  const Result<QList<IcoTransactionEntity>> transactions = co_await std::move(task);
  if (transactions)
    emitState(IcoTransactionsLoaded{*transactions});
  else
    emitState(IcoError{transactions.error().message(), transactions.error()});
}

// Checks the input, posts the investment, then reads the portfolio again so the new state can
// carry fresh holdings. Invalid input ends in an error before any request is sent.
QCoro::Task<void> IcoBloc::createInvestment(QString offeringId, double amount) {
  emitState(IcoLoading{});
  // isfinite is needed besides the sign test: NaN <= 0 is false and infinity is above 0, so both
  // would pass without it. A blank id is reported first, so an id of spaces with amount 0 asks for
  // an offering.
  if (offeringId.trimmed().isEmpty() || !std::isfinite(amount) || amount <= 0) {
    const Failure invalid =
        ValidationFailure(offeringId.trimmed().isEmpty() ? QStringLiteral("Choose an offering to invest in")
                                                         : QStringLiteral("Enter an amount greater than 0"));
    emitState(IcoError{invalid.message(), invalid});
    co_return;
  }
  auto task = repository_->createInvestment(offeringId, amount);
  const Result<IcoInvestmentEntity> investment = co_await std::move(task);
  if (!investment) {
    emitState(IcoError{investment.error().message(), investment.error()});
    co_return;
  }
  // The investment already exists at this point, so a failed portfolio read only leaves the
  // portfolio out and does not turn the result into an error.
  auto portfolioTask = repository_->getPortfolio();
  const Result<IcoPortfolioEntity> portfolio = co_await std::move(portfolioTask);
  emitState(
      IcoInvestmentCreated{*investment, portfolio ? std::optional<IcoPortfolioEntity>(*portfolio) : std::nullopt});
}

}  // namespace qv::ico
