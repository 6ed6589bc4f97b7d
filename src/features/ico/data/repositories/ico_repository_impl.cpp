/*
 * Serves the investor's ICO data, turning models into entities and exceptions into failures. Every
 * operation takes one of two routes: icoEmptyWhenMissing turns "nothing there" into a successful
 * empty value, while icoPlain leaves every error a failure. The small coroutines in between await
 * the data source and convert its models within the guarded call, so an error from toEntity() is
 * handled like one from the request. Closures own what they need, except the clock, which is only
 * pointed to.
 */
#include "features/ico/data/repositories/ico_repository_impl.h"

#include <functional>
#include <typeinfo>

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/errors/repo_call.h"
#include "core/network/network_info.h"
#include "core/time/clock.h"
#include "features/ico/data/datasources/ico_remote_data_source.h"

namespace qv::ico {

namespace {

using Remote = std::shared_ptr<IcoRemoteDataSource>;

// None when the error means the backend has nothing for the user: a not-found
// answer, or an answer that does not read. Otherwise the failure it gives.
std::optional<Failure> icoMissingFailure(const std::exception_ptr& error) {
  // Rethrowing lets the handlers sort the stored error by type. The first matching handler wins,
  // so the broad AppException and std::exception must stay below the more specific types.
  try {
    std::rethrow_exception(error);
  } catch (const NotAvailableException& e) {
    return UnknownFailure(e.message());
  } catch (const NotFoundException&) {
    return std::nullopt;
  } catch (const ServerException& e) {
    // Only an exact ServerException is judged by its text; a derived type keeps its failure even
    // if its message says 404. A plain one with "HTTP 404" or "Offering Not Found" counts as
    // missing, while "HTTP 500" gives ServerFailure.
    const bool notFound =
        typeid(e) == typeid(ServerException) &&
        (e.message().contains(QStringLiteral("404")) || e.message().toLower().contains(QStringLiteral("not found")));
    if (notFound) return std::nullopt;
    return ServerFailure(e.message());
  } catch (const AuthException& e) {
    return AuthFailure(e.message());
  } catch (const NetworkException& e) {
    return NetworkFailure(e.message());
  } catch (const AppException& e) {
    return ServerFailure(e.message());
  } catch (const json::TypeError&) {
    // This also covers toEntity(): one offering with a link that is not text turns the whole
    // featured list into the empty one.
    return std::nullopt;
  } catch (const std::exception& e) {
    return UnknownFailure(errorMessageText(e));
  } catch (...) {
  }
  return UnknownFailure(QStringLiteral("Unknown error"));
}

// The call behind the connectivity check, with the empty value for what is missing.
template <class T>
QCoro::Task<Result<T>> icoEmptyWhenMissing(std::shared_ptr<NetworkInfo> network, std::function<QCoro::Task<T>()> call,
                                           T empty) {
  // Holds the error beyond the catch block, so that it can be mapped after the handler has ended.
  std::exception_ptr error;
  try {
    // The check sits inside the try, so an error thrown by the check itself is mapped too. When it
    // refuses, `call` is never started.
    if (!co_await detail::passesGate(network.get()))
      co_return fail(NetworkFailure(QStringLiteral("No internet connection")));
    co_return Result<T>(co_await call());
  } catch (...) {
    error = std::current_exception();
  }
  std::optional<Failure> failure = icoMissingFailure(error);
  if (failure) co_return fail(std::move(*failure));
  // This is a success, so the caller cannot tell a not-found answer from an account that really
  // has no data.
  co_return Result<T>(std::move(empty));
}

// For operations where a missing answer must stay visible: not-found and unreadable answers come
// back as failures here. As a coroutine it also keeps `network` alive for the raw pointer given to
// repoCall.
template <class T>
QCoro::Task<Result<T>> icoPlain(std::shared_ptr<NetworkInfo> network, std::function<QCoro::Task<T>()> call) {
  auto task = repoCall<T>(FailureMapping::serverNetworkUnknown(), std::move(call), {network.get()});
  co_return co_await std::move(task);
}

// `remote` is taken by value so that the coroutine frame owns a reference to the data source while
// it is suspended.
QCoro::Task<QList<IcoOfferingEntity>> icoFeatured(Remote remote) {
  const QList<IcoOfferingModel> models = co_await remote->getFeaturedOfferings();
  QList<IcoOfferingEntity> offerings;
  offerings.reserve(models.size());
  for (const IcoOfferingModel& model : models) offerings.append(model.toEntity());
  co_return offerings;
}

QCoro::Task<IcoPortfolioEntity> icoPortfolio(Remote remote) {
  const IcoPortfolioModel model = co_await remote->getPortfolio();
  co_return model.toEntity();
}

QCoro::Task<QList<PortfolioPerformancePointEntity>> icoPerformance(Remote remote, QString timeframe) {
  const QList<PortfolioPerformancePointModel> models = co_await remote->getPortfolioPerformance(timeframe);
  QList<PortfolioPerformancePointEntity> points;
  points.reserve(models.size());
  for (const PortfolioPerformancePointModel& model : models) points.append(model.toEntity());
  co_return points;
}

// The frame stores only a reference to `clock`, so the clock must outlive the task. It goes to
// every model, and toEntity() uses it where "createdAt" is missing.
QCoro::Task<QList<IcoTransactionEntity>> icoTransactions(Remote remote, const Clock& clock) {
  const QList<IcoTransactionModel> models = co_await remote->getTransactions();
  QList<IcoTransactionEntity> transactions;
  transactions.reserve(models.size());
  for (const IcoTransactionModel& model : models) transactions.append(model.toEntity(clock));
  co_return transactions;
}

QCoro::Task<IcoStatsEntity> icoStats(Remote remote) {
  const IcoStatsModel model = co_await remote->getIcoStats();
  co_return model.toEntity();
}

}  // namespace

IcoRepositoryImpl::IcoRepositoryImpl(std::shared_ptr<IcoRemoteDataSource> remote, std::shared_ptr<NetworkInfo> network)
    : IcoRepositoryImpl(std::move(remote), std::move(network), Clock::system()) {}

// Only the address of `clock` is kept; it must outlive the repository and any transactions task
// still running.
IcoRepositoryImpl::IcoRepositoryImpl(std::shared_ptr<IcoRemoteDataSource> remote, std::shared_ptr<NetworkInfo> network,
                                     const Clock& clock)
    : remote_(std::move(remote)), network_(std::move(network)), clock_(&clock) {}

QCoro::Task<Result<QList<IcoOfferingEntity>>> IcoRepositoryImpl::getFeaturedOfferings() {
  std::function<QCoro::Task<QList<IcoOfferingEntity>>()> call = [remote = remote_] { return icoFeatured(remote); };
  return icoEmptyWhenMissing<QList<IcoOfferingEntity>>(network_, std::move(call), {});
}

QCoro::Task<Result<IcoPortfolioEntity>> IcoRepositoryImpl::getPortfolio() {
  std::function<QCoro::Task<IcoPortfolioEntity>()> call = [remote = remote_] { return icoPortfolio(remote); };
  // Unlike the two lists, whose empty value is `{}`, the portfolio names its own empty form.
  return icoEmptyWhenMissing<IcoPortfolioEntity>(network_, std::move(call), IcoPortfolioEntity::empty());
}

QCoro::Task<Result<QList<PortfolioPerformancePointEntity>>> IcoRepositoryImpl::getPortfolioPerformance(
    QString timeframe) {
  std::function<QCoro::Task<QList<PortfolioPerformancePointEntity>>()> call = [remote = remote_, timeframe] {
    return icoPerformance(remote, timeframe);
  };
  return icoPlain(network_, std::move(call));
}

QCoro::Task<Result<QList<IcoTransactionEntity>>> IcoRepositoryImpl::getTransactions() {
  // The pointer is copied out of the member so that the closure need not capture `this`.
  const Clock* clock = clock_;
  std::function<QCoro::Task<QList<IcoTransactionEntity>>()> call = [remote = remote_, clock] {
    return icoTransactions(remote, *clock);
  };
  return icoEmptyWhenMissing<QList<IcoTransactionEntity>>(network_, std::move(call), {});
}

QCoro::Task<Result<IcoStatsEntity>> IcoRepositoryImpl::getIcoStats() {
  std::function<QCoro::Task<IcoStatsEntity>()> call = [remote = remote_] { return icoStats(remote); };
  return icoPlain(network_, std::move(call));
}

// Neither argument is checked here. Since icoPlain has no empty value, a not-found answer can't
// pass for a created investment.
QCoro::Task<Result<IcoInvestmentEntity>> IcoRepositoryImpl::createInvestment(QString offeringId, double amount) {
  std::function<QCoro::Task<IcoInvestmentEntity>()> call = [remote = remote_, offeringId, amount] {
    return remote->createInvestment(offeringId, amount);
  };
  return icoPlain(network_, std::move(call));
}

// Token types arrive as entities, so the call has no conversion step.
QCoro::Task<Result<QList<IcoTokenTypeEntity>>> IcoRepositoryImpl::getTokenTypes() {
  std::function<QCoro::Task<QList<IcoTokenTypeEntity>>()> call = [remote = remote_] { return remote->getTokenTypes(); };
  return icoPlain(network_, std::move(call));
}

QCoro::Task<Result<QList<IcoBlockchainEntity>>> IcoRepositoryImpl::getBlockchains() {
  std::function<QCoro::Task<QList<IcoBlockchainEntity>>()> call = [remote = remote_] {
    return remote->getBlockchains();
  };
  return icoPlain(network_, std::move(call));
}

}  // namespace qv::ico
