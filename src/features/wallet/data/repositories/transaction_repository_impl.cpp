/*
 * Fetches the transaction history, as a page or a single record, and turns the received models
 * into entities. Each public method packs its arguments into a closure that starts one of the
 * helper coroutines, and historyCall awaits it and translates exceptions into failures. The
 * closure shares ownership of the remote source but holds only the clock's address, so the clock
 * must outlive the running call.
 */
#include "features/wallet/data/repositories/transaction_repository_impl.h"

#include <functional>

#include "core/error/exceptions.h"
#include "core/errors/exception_text.h"
#include "features/wallet/data/datasources/transaction_remote_data_source.h"

namespace qv::wallet {

namespace {

template <class T>
QCoro::Task<Result<T>> historyCall(std::function<QCoro::Task<T>()> call) {
  // Success returns from inside the try and each handler fills this, so it is set whenever the
  // last line dereferences it. Something thrown that matches no handler, such as a plain int,
  // leaves through the task instead.
  std::optional<Failure> failure;
  try {
    co_return co_await call();
  } catch (const core_error::NetworkException& e) {
    failure = NetworkFailure(e.message());
  } catch (const core_error::AuthException&) {
    failure = AuthFailure(QStringLiteral("Authentication required"));
  } catch (const core_error::NotFoundException&) {
    failure = NotFoundFailure(QStringLiteral("Transactions not found"));
  } catch (const core_error::ServerException& e) {
    failure = ServerFailure(e.message());
  } catch (const std::exception& e) {
    // Stays the last handler, since std::exception placed earlier would also take any derived type
    // that has its own mapping.
    failure = UnknownFailure(QStringLiteral("An unexpected error occurred: ") + errorMessageText(e));
  }
  co_return fail(*failure);
}

QCoro::Task<TransactionListEntity> page(std::shared_ptr<TransactionRemoteDataSource> remote, int page, int pageSize,
                                        Clock* clock) {
  const TransactionListModel list = co_await remote->getTransactions(page, pageSize);
  // The clock is read after the await, so the time is that of conversion and not of the request.
  co_return list.toEntity(clock->now());
}

QCoro::Task<TransactionEntity> one(std::shared_ptr<TransactionRemoteDataSource> remote, QString id, Clock* clock) {
  const TransactionModel model = co_await remote->getTransaction(std::move(id));
  co_return model.toEntity(clock->now());
}

}  // namespace

QCoro::Task<Result<TransactionListEntity>> TransactionRepositoryImpl::getTransactions(int pageNumber, int pageSize) {
  // The closure is no coroutine itself; it hands its captures to one that takes the source by
  // value, so that coroutine's frame holds its own reference while suspended.
  std::function<QCoro::Task<TransactionListEntity>()> call = [remote = remote_, pageNumber, pageSize, clock = &clock_] {
    return page(remote, pageNumber, pageSize, clock);
  };
  auto task = historyCall(std::move(call));
  co_return co_await std::move(task);
}

QCoro::Task<Result<TransactionEntity>> TransactionRepositoryImpl::getTransaction(QString id) {
  std::function<QCoro::Task<TransactionEntity>()> call = [remote = remote_, id, clock = &clock_] {
    return one(remote, id, clock);
  };
  auto task = historyCall(std::move(call));
  co_return co_await std::move(task);
}

}  // namespace qv::wallet
