#pragma once
// The exchange transaction history over ApiClient: a page from GET
// "/api/finance/transaction" with "page" and "perPage", one transaction from
// "/api/finance/transaction/<id>". Every failure is the history's plain
// ServerException (core/error/exceptions.h): the answer readers' own messages, or
// "An unexpected error occurred: <text>" for anything else.

#include <QCoro/QCoroTask>
#include <memory>

#include "features/wallet/data/models/transaction_models.h"

namespace qv {
class ApiClient;
}

namespace qv::wallet {

class TransactionRemoteDataSource {
 public:
  virtual ~TransactionRemoteDataSource() = default;
  virtual QCoro::Task<TransactionListModel> getTransactions(int page, int perPage) = 0;
  virtual QCoro::Task<TransactionModel> getTransaction(QString id) = 0;
};

class TransactionRemoteDataSourceImpl : public TransactionRemoteDataSource {
 public:
  static inline const QString kPath = QStringLiteral("/api/finance/transaction");

  // One transaction's address: the id is one percent-encoded path segment, so "/",
  // "?" or "#" inside it cannot reach another path or add a query.
  static QString detailsPath(const QString& id);

  explicit TransactionRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}
  QCoro::Task<TransactionListModel> getTransactions(int page, int perPage) override;
  QCoro::Task<TransactionModel> getTransaction(QString id) override;

 private:
  std::shared_ptr<ApiClient> api_;
};

}  // namespace qv::wallet
