/*
 * Puts the staking data source behind a Result interface, so that callers get a Failure where the
 * source would throw. Each operation hands its task to stakingCall, which awaits it and sends
 * whatever was thrown through stakingFailure. The two reads first turn wire models into entities;
 * the other operations pass the source's task on directly.
 */
#include "features/staking/data/repositories/staking_repository_impl.h"

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/errors/repo_call.h"
#include "features/staking/data/datasources/staking_remote_data_source.h"

namespace qv::staking {

namespace {

// Awaits `call` and gives its value, or the staking mapping of what it threw.
template <class T>
QCoro::Task<Result<T>> stakingCall(QCoro::Task<T> call) {
  std::exception_ptr error;
  try {
    // The await must be inside the try, since a failed task raises its exception here.
    co_return Result<T>(co_await std::move(call));
  } catch (...) {
    // Keeps the exception alive after the handler ends, so it can be mapped below.
    error = std::current_exception();
  }
  co_return fail(stakingFailure(error));
}

}  // namespace

// Rethrows the error to sort it by type, with the special cases ahead of std::exception. The
// pointer must not be null, because std::rethrow_exception requires an exception to throw.
Failure stakingFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const NotAvailableException& e) {
    return UnknownFailure(e.message());
  } catch (const NetworkException&) {
    // The exception's own text is dropped for one fixed message, unlike in the server case below.
    return NetworkFailure(QStringLiteral("Network error"));
  } catch (const ServerException& e) {
    return ServerFailure(e.message());
  } catch (const std::exception& e) {
    return ServerFailure(errorMessageText(e));
  } catch (...) {
    // Reached by thrown values that are not derived from std::exception and so carry no text to
    // read.
    return ServerFailure(QStringLiteral("Unknown error"));
  }
}

QCoro::Task<Result<StakingStatsEntity>> StakingRepositoryImpl::getStats() {
  auto read = [](std::shared_ptr<StakingRemoteDataSource> source) -> QCoro::Task<StakingStatsEntity> {
    // The model adds no fields to its base, so converting it to the entity loses nothing.
    co_return co_await source->getStats();  // the parsed model is the entity
  };
  auto task = stakingCall(read(remote_));
  co_return co_await std::move(task);
}

QCoro::Task<Result<QList<StakingPositionEntity>>> StakingRepositoryImpl::getUserPositions(
    std::optional<QString> poolId, std::optional<QString> status) {
  // The source and filters are parameters and not captures, so the coroutine's frame owns them
  // across the await.
  auto read = [](std::shared_ptr<StakingRemoteDataSource> source, std::optional<QString> pool,
                 std::optional<QString> state) -> QCoro::Task<QList<StakingPositionEntity>> {
    const QList<StakingPositionModel> models = co_await source->getUserPositions(std::move(pool), std::move(state));
    QList<StakingPositionEntity> out;
    out.reserve(models.size());
    // A list of models does not convert to a list of entities, so each one is copied over, in the
    // order received. An empty list stays empty and counts as success.
    for (const StakingPositionModel& m : models) out.append(m.toEntity());
    co_return out;
  };
  auto task = stakingCall(read(remote_, std::move(poolId), std::move(status)));
  co_return co_await std::move(task);
}

QCoro::Task<Result<StakingActionAnswer>> StakingRepositoryImpl::stake(StakeParams params) {
  // The source already yields the type wanted here, so no converting coroutine is needed.
  auto task = stakingCall(remote_->stake(params.poolId, params.amount));
  co_return co_await std::move(task);
}

QCoro::Task<Result<StakingActionAnswer>> StakingRepositoryImpl::withdraw(QString positionId) {
  auto task = stakingCall(remote_->withdraw(std::move(positionId)));
  co_return co_await std::move(task);
}

QCoro::Task<Result<StakingActionAnswer>> StakingRepositoryImpl::claimRewards(QString positionId) {
  auto task = stakingCall(remote_->claimRewards(std::move(positionId)));
  co_return co_await std::move(task);
}

QCoro::Task<Result<QList<StakingPoolEntity>>> StakingRepositoryImpl::getPools(GetStakingPoolsParams params) {
  // The source reports the missing call through its task, so the error surfaces inside stakingCall
  // and becomes an UnknownFailure. An exception thrown by the call itself would bypass that
  // mapping.
  auto task = stakingCall(remote_->getPools(std::move(params.status)));
  co_return co_await std::move(task);
}

QCoro::Task<Result<PoolAnalyticsEntity>> StakingRepositoryImpl::getPoolAnalytics(QString poolId) {
  auto task = stakingCall(remote_->getPoolAnalytics(std::move(poolId)));
  co_return co_await std::move(task);
}

}  // namespace qv::staking
