/*
 * Abstract source of the transaction history, read by page or by id.
 */
#pragma once

#include <QCoro/QCoroTask>

#include "core/errors/failures.h"
#include "features/wallet/domain/entities/transaction_entities.h"

namespace qv::wallet {

class TransactionRepository {
 public:
  virtual ~TransactionRepository() = default;
  // The use cases check both numbers first: page from 1, pageSize 1 to 100.
  virtual QCoro::Task<Result<TransactionListEntity>> getTransactions(int page, int pageSize) = 0;
  virtual QCoro::Task<Result<TransactionEntity>> getTransaction(QString id) = 0;
};

}  // namespace qv::wallet
