/*
 * Declares the events, states and bloc of the history. The rows live in the states, not in the
 * bloc, so the next page is worked out from the state shown: load-more needs TransactionLoaded,
 * search-more needs TransactionSearchResults, and either is ignored elsewhere. The bloc itself
 * remembers only the search query and the filter. States compare by value, which is how it finds
 * out whether a search is still the one shown.
 */
#pragma once
// The exchange transaction history: the first page (1 of 20), further pages
// appended, a refresh that keeps the rows on screen, one transaction's details,
// a search over the pages and a filter over the loaded rows.

#include <memory>
#include <variant>

#include "core/state/state_holder.h"
#include "features/wallet/domain/usecases/transaction_usecases.h"

namespace qv::wallet {

// Narrows the loaded rows on the client; an absent part matches every row.
struct TransactionFilter {
  std::optional<TransactionType> type;
  std::optional<TransactionStatus> status;
  std::optional<QString> currency;  // the wallet's, any case
  bool matches(const TransactionEntity& transaction) const;
  bool operator==(const TransactionFilter&) const = default;
};

struct TransactionLoadRequested {
  int page = 1;
  // The same value as TransactionBloc::kPageSize, written out separately, so change both together.
  int pageSize = 20;
  // Matters only while TransactionLoaded is shown; from another state a refresh shows
  // TransactionLoading like a first load.
  bool isRefresh = false;
  bool operator==(const TransactionLoadRequested&) const = default;
};
struct TransactionLoadMoreRequested {};
struct TransactionRefreshRequested {};
// Reloads page 1 of the history whatever failed, so a failed search or details request is not
// repeated.
struct TransactionRetryRequested {};
struct TransactionSearchCleared {};
struct TransactionFilterCleared {};
// Carries the whole transaction, but only its id goes into the request.
struct TransactionDetailsRequested {
  TransactionEntity transaction;
};
struct TransactionSearchRequested {
  QString query;
};
struct TransactionSearchMoreRequested {};
// Starts again from page 1; the new filter replaces the old one and is not merged with it.
struct TransactionFilterApplied {
  TransactionFilter filter;
};
using TransactionEvent = std::variant<TransactionLoadRequested, TransactionLoadMoreRequested,
                                      TransactionRefreshRequested, TransactionRetryRequested, TransactionSearchCleared,
                                      TransactionFilterCleared, TransactionDetailsRequested, TransactionSearchRequested,
                                      TransactionSearchMoreRequested, TransactionFilterApplied>;

struct TransactionInitial {
  bool operator==(const TransactionInitial&) const = default;
};
// Also emitted for details and searches, with this same default message.
struct TransactionLoading {
  QString message = QStringLiteral("Loading transactions...");
  bool operator==(const TransactionLoading&) const = default;
};
// Holds no paging values; load() keeps the full earlier state until the answer comes, and
// load-more is ignored meanwhile.
struct TransactionRefreshing {
  QList<TransactionEntity> transactions;
  bool operator==(const TransactionRefreshing&) const = default;
};
struct TransactionLoaded {
  QList<TransactionEntity> transactions;
  // As the use case reports it, not narrowed by the filter, so it can exceed the number of
  // matching rows.
  int totalCount = 0;
  int currentPage = 0;
  int pageSize = 0;
  bool hasMore = false;
  bool operator==(const TransactionLoaded&) const = default;
};
struct TransactionLoadingMore {
  QList<TransactionEntity> transactions;
  int currentPage = 0;  // the page shown, not the one being fetched
  bool operator==(const TransactionLoadingMore&) const = default;
};
// Emitted only by load(), when no row is left after filtering. A later page that adds nothing
// leaves the list in TransactionLoaded.
struct TransactionEmpty {
  QString message = QStringLiteral("No transactions found");
  bool operator==(const TransactionEmpty&) const = default;
};
struct TransactionError {
  Failure failure;
  bool operator==(const TransactionError&) const = default;
};
struct TransactionDetailsLoaded {
  TransactionEntity transaction;
  bool operator==(const TransactionDetailsLoaded&) const = default;
};
// The matches of the search pages read so far.
struct TransactionSearchResults {
  QString query;
  QList<TransactionEntity> transactions;
  // The last page read; searchMore() asks for this number plus one.
  int currentPage = 0;
  int pageSize = 0;
  bool hasMore = false;
  bool operator==(const TransactionSearchResults&) const = default;
};
using TransactionState = std::variant<TransactionInitial, TransactionLoading, TransactionRefreshing, TransactionLoaded,
                                      TransactionLoadingMore, TransactionEmpty, TransactionError,
                                      TransactionDetailsLoaded, TransactionSearchResults>;

struct TransactionUseCases {
  std::shared_ptr<GetTransactionsUseCase> getTransactions;
  std::shared_ptr<GetTransactionDetailsUseCase> getTransactionDetails;
  std::shared_ptr<SearchTransactionsUseCase> searchTransactions;
};

class TransactionBloc : public Bloc<TransactionEvent, TransactionState> {
 public:
  static constexpr int kPageSize = 20;

  explicit TransactionBloc(TransactionUseCases useCases, QObject* parent = nullptr);

  // Set when a search starts, and emptied by the next list load or when the search is cleared.
  const std::optional<QString>& searchQuery() const { return searchQuery_; }
  // Empty when the list is not narrowed.
  const std::optional<TransactionFilter>& filter() const { return filter_; }

 protected:
  QCoro::Task<void> handle(TransactionEvent event) override;

 private:
  // This and the coroutines below take their arguments by value, since a reference into the event
  // or the state could dangle once the coroutine is suspended or emits.
  QCoro::Task<void> load(TransactionLoadRequested request, std::optional<TransactionFilter> filter);
  QCoro::Task<void> loadMore(TransactionLoaded shown);
  QCoro::Task<void> details(TransactionEntity transaction);
  QCoro::Task<void> search(QString query);
  QCoro::Task<void> searchMore(TransactionSearchResults shown);
  // The page's rows narrowed by the remembered filter.
  QList<TransactionEntity> filtered(const QList<TransactionEntity>& rows) const;

  TransactionUseCases useCases_;
  std::optional<QString> searchQuery_;
  std::optional<TransactionFilter> filter_;
};

}  // namespace qv::wallet
