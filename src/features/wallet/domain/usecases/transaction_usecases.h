#pragma once
// The use cases of the exchange transaction history.

#include <memory>

#include "features/wallet/domain/repositories/transaction_repository.h"
#include "features/wallet/domain/usecases/repository_use_case.h"

namespace qv::wallet {

// A page below 1 gives ValidationFailure "Page number must be greater than 0", a
// page size outside 1..100 "Page size must be between 1 and 100", both without a request.
QV_REPOSITORY_USE_CASE(GetTransactionsUseCase, TransactionRepository, TransactionListEntity, GetTransactionsParams)
QV_REPOSITORY_USE_CASE(GetTransactionDetailsUseCase, TransactionRepository, TransactionEntity,
                       GetTransactionDetailsParams)
// The page asked for, keeping the matching rows (SearchTransactionsParams); the
// page's figures stay those of the page, its count the number of matches.
QV_REPOSITORY_USE_CASE(SearchTransactionsUseCase, TransactionRepository, TransactionListEntity,
                       SearchTransactionsParams)

// Whether the row's id, description, wallet currency or type name holds `query`,
// lower-cased on both sides.
bool transactionMatches(const TransactionEntity& transaction, const QString& query);

}  // namespace qv::wallet
