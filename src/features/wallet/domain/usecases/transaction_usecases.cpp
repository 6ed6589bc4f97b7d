/*
 * Reads the transaction history by page, by id or by search. Listing and searching share one page
 * check, which runs before the repository is asked. The search fetches a single page and filters
 * it here, so matches on other pages are not found.
 */
#include "features/wallet/domain/usecases/transaction_usecases.h"

namespace qv::wallet {

namespace {

// Gives the failure to report, or nothing when both numbers are in range; a size of 100 passes,
// 101 does not.
std::optional<Failure> invalidPage(int page, int pageSize) {
  if (page < 1) return ValidationFailure(QStringLiteral("Page number must be greater than 0"));
  if (pageSize < 1 || pageSize > 100) return ValidationFailure(QStringLiteral("Page size must be between 1 and 100"));
  return std::nullopt;
}

}  // namespace

bool transactionMatches(const TransactionEntity& transaction, const QString& query) {
  const QString wanted = query.toLower();
  // Every text contains the empty string, which is why an empty query keeps every row.
  const auto holds = [&wanted](const QString& text) { return text.toLower().contains(wanted); };
  // An absent description or wallet just does not match. The type is searched by its name, so
  // "deposit" also finds FOREX_DEPOSIT.
  return holds(transaction.id) || (transaction.description && holds(*transaction.description)) ||
         (transaction.wallet && holds(transaction.wallet->currency)) || holds(transactionTypeName(transaction.type));
}

QCoro::Task<Result<TransactionListEntity>> GetTransactionsUseCase::call(GetTransactionsParams params) {
  if (const auto invalid = invalidPage(params.page, params.pageSize)) co_return fail(*invalid);
  co_return co_await repository_->getTransactions(params.page, params.pageSize);
}

QCoro::Task<Result<TransactionEntity>> GetTransactionDetailsUseCase::call(GetTransactionDetailsParams params) {
  co_return co_await repository_->getTransaction(std::move(params.id));
}

QCoro::Task<Result<TransactionListEntity>> SearchTransactionsUseCase::call(SearchTransactionsParams params) {
  if (const auto invalid = invalidPage(params.page, params.pageSize)) co_return fail(*invalid);
  auto found = co_await repository_->getTransactions(params.page, params.pageSize);
  if (!found) co_return found;
  // Starting from a copy keeps currentPage, pageSize and hasMore as the repository gave them.
  TransactionListEntity matches = *found;
  matches.transactions.clear();
  for (const TransactionEntity& transaction : found->transactions)
    if (transactionMatches(transaction, params.query)) matches.transactions.append(transaction);
  // With 3 matches among 20 rows the count becomes 3, while hasMore still tells whether further
  // pages exist.
  matches.totalCount = static_cast<int>(matches.transactions.size());
  co_return matches;
}

}  // namespace qv::wallet
