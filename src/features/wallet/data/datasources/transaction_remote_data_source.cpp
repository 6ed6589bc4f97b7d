/*
 * Reads the transaction history, either a page or a single entry, through one template that
 * performs the GET, applies the given reader and unifies the errors. Callers therefore need to
 * handle only core_error::ServerException for failed requests and unreadable answers.
 */
#include "features/wallet/data/datasources/transaction_remote_data_source.h"

#include "core/error/exceptions.h"
#include "core/errors/exception_text.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"

namespace qv::wallet {

namespace {

template <class T, class Read>
QCoro::Task<T> readHistoryGet(std::shared_ptr<ApiClient> api, QString path, QUrlQuery query, Read read) {
  std::optional<QString> unexpected;
  try {
    const ApiResponse response = co_await api->get(std::move(path), std::move(query));
    co_return read(response.data);
  } catch (const core_error::ServerException&) {
    // Keeps a reader's own message as it is; the next handler would put the "unexpected error"
    // prefix in front of it.
    throw;
  } catch (const std::exception& e) {
    unexpected = errorMessageText(e);
  }
  throw core_error::ServerException(QStringLiteral("An unexpected error occurred: ") + *unexpected);
}

}  // namespace

QString TransactionRemoteDataSourceImpl::detailsPath(const QString& id) {
  // An id of "a/b" gives "/api/finance/transaction/a%2Fb", still a single segment.
  return kPath + u'/' + pathSegment(id);
}

QCoro::Task<TransactionListModel> TransactionRemoteDataSourceImpl::getTransactions(int page, int perPage) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("page"), QString::number(page));
  query.addQueryItem(QStringLiteral("perPage"), QString::number(perPage));
  // The reader runs after the request has been awaited, so it captures both numbers by value.
  auto task = readHistoryGet<TransactionListModel>(api_, kPath, std::move(query), [page, perPage](const Json& body) {
    return readTransactionsAnswer(body, page, perPage);
  });
  co_return co_await std::move(task);
}

QCoro::Task<TransactionModel> TransactionRemoteDataSourceImpl::getTransaction(QString id) {
  auto task = readHistoryGet<TransactionModel>(api_, detailsPath(id), {}, &readTransactionAnswer);
  co_return co_await std::move(task);
}

}  // namespace qv::wallet
