/*
 * Drives the transaction history from events to states and keeps two values beside the state: the
 * filter and the search query. A list starts in load(), which replaces both, and grows in
 * loadMore(), which builds on the rows shown. A search has its own path, search() and then
 * searchMore(), and its rows are not narrowed by the filter. Refresh, retry and the two clearing
 * events end in a new TransactionLoadRequested; only TransactionFilterApplied brings a filter to
 * load().
 */
#include "features/wallet/presentation/bloc/transaction_bloc.h"

namespace qv::wallet {

namespace {

// Used for a thrown exception, whose own text is not shown; a failure returned in a Result is
// passed on as it is.
Failure unexpectedFailure() {
  return UnknownFailure(QStringLiteral("An unexpected error occurred"));
}

}  // namespace

// Every part that is set must match for the row to be kept.
bool TransactionFilter::matches(const TransactionEntity& transaction) const {
  if (type && transaction.type != *type) return false;
  if (status && transaction.status != *status) return false;
  // A transaction without a wallet fails any currency filter. With one, "usdt" matches a wallet in
  // "USDT", as compare() gives 0 for equal text.
  if (currency && (!transaction.wallet || transaction.wallet->currency.compare(*currency, Qt::CaseInsensitive) != 0))
    return false;
  return true;
}

TransactionBloc::TransactionBloc(TransactionUseCases useCases, QObject* parent)
    : Bloc(TransactionInitial{}, parent), useCases_(std::move(useCases)) {}

// Reads filter_ as it stands at the call, so load() must set it before the page is narrowed. The
// order of the rows is kept.
QList<TransactionEntity> TransactionBloc::filtered(const QList<TransactionEntity>& rows) const {
  if (!filter_) return rows;
  QList<TransactionEntity> kept;
  for (const TransactionEntity& row : rows)
    if (filter_->matches(row)) kept.append(row);
  return kept;
}

QCoro::Task<void> TransactionBloc::handle(TransactionEvent event) {
  if (const auto* request = std::get_if<TransactionLoadRequested>(&event)) {
    const TransactionLoadRequested asked = *request;
    // No filter is passed, so a plain load drops one applied earlier, and so does a refresh that
    // succeeds.
    co_await load(asked, std::nullopt);
  } else if (std::holds_alternative<TransactionLoadMoreRequested>(event)) {
    const auto* shown = std::get_if<TransactionLoaded>(&state());
    // While a page is being fetched the state is TransactionLoadingMore, so a second request stops
    // here instead of fetching the same page again.
    if (!shown || !shown->hasMore) co_return;
    // Copied because the next emitState replaces the state that shown points into.
    const TransactionLoaded current = *shown;
    co_await loadMore(current);
  } else if (std::holds_alternative<TransactionRefreshRequested>(event)) {
    add(TransactionLoadRequested{1, kPageSize, true});
  } else if (std::holds_alternative<TransactionRetryRequested>(event)) {
    add(TransactionLoadRequested{1, kPageSize, false});
  } else if (std::holds_alternative<TransactionSearchCleared>(event)) {
    // load() resets the query too; doing it here makes searchQuery() empty before the new event is
    // handled.
    searchQuery_.reset();
    add(TransactionLoadRequested{1, kPageSize, false});
  } else if (std::holds_alternative<TransactionFilterCleared>(event)) {
    filter_.reset();
    add(TransactionLoadRequested{1, kPageSize, false});
  } else if (const auto* detailsRequest = std::get_if<TransactionDetailsRequested>(&event)) {
    const TransactionEntity transaction = detailsRequest->transaction;
    co_await details(transaction);
  } else if (const auto* searchRequest = std::get_if<TransactionSearchRequested>(&event)) {
    const QString query = searchRequest->query;
    co_await search(query);
  } else if (std::holds_alternative<TransactionSearchMoreRequested>(event)) {
    const auto* shown = std::get_if<TransactionSearchResults>(&state());
    if (!shown || !shown->hasMore) co_return;
    const TransactionSearchResults current = *shown;
    co_await searchMore(current);
  } else if (const auto* applied = std::get_if<TransactionFilterApplied>(&event)) {
    const TransactionFilter chosen = applied->filter;
    co_await load(TransactionLoadRequested{1, kPageSize, false}, chosen);
  }
}

QCoro::Task<void> TransactionBloc::load(TransactionLoadRequested request, std::optional<TransactionFilter> filter) {
  // Kept before filter_ is overwritten, because a failed refresh has to put it back.
  const std::optional<TransactionFilter> filterBefore = filter_;
  searchQuery_.reset();
  filter_ = std::move(filter);
  try {
    // A refresh keeps the rows on screen and falls back to them if it fails: the
    // state shown before comes back whole, as its page, total and hasMore still
    // match its rows, so a load-more goes on from there without a page twice.
    std::optional<TransactionLoaded> before;
    if (const auto* loaded = std::get_if<TransactionLoaded>(&state()); loaded && request.isRefresh) {
      before = *loaded;
      emitState(TransactionRefreshing{loaded->transactions});
    } else {
      emitState(TransactionLoading{});
    }
    const GetTransactionsParams params{request.page, request.pageSize};
    const auto page = co_await useCases_.getTransactions->call(params);
    if (!page) {
      // The old rows return only while the refreshing state is still shown. A load that was not a
      // refresh has no rows to return to and ends in an error.
      if (before && std::holds_alternative<TransactionRefreshing>(state())) {
        // The rows come back with the filter that chose them, so a next page is narrowed alike.
        filter_ = filterBefore;
        emitState(*before);
      } else {
        emitState(TransactionError{page.error()});
      }
      co_return;
    }
    const QList<TransactionEntity> rows = filtered(page->transactions);
    if (rows.isEmpty()) {
      emitState(TransactionEmpty{});
    } else {
      // Only the rows are narrowed; the paging values are those of the whole page. If 20 rows
      // arrive and 3 match, the state holds 3 rows but still has the page's own totalCount and
      // hasMore.
      emitState(TransactionLoaded{rows, page->totalCount, page->currentPage, page->pageSize, page->hasMore});
    }
  } catch (const std::exception&) {
    emitState(TransactionError{unexpectedFailure()});
  }
}

QCoro::Task<void> TransactionBloc::loadMore(TransactionLoaded shown) {
  try {
    emitState(TransactionLoadingMore{shown.transactions, shown.currentPage});
    // With page 2 of size 20 shown, this asks for page 3, also of size 20.
    const GetTransactionsParams params{shown.currentPage + 1, shown.pageSize};
    const auto page = co_await useCases_.getTransactions->call(params);
    if (!page) {
      emitState(shown);  // the rows stay; a failed next page is not shown as an error
      co_return;
    }
    // Only the new rows go through filtered(), as the shown ones were narrowed when they were
    // loaded. The paging values now come from the new page, so its hasMore decides whether another
    // can follow.
    emitState(TransactionLoaded{shown.transactions + filtered(page->transactions), page->totalCount, page->currentPage,
                                page->pageSize, page->hasMore});
  } catch (const std::exception&) {
    emitState(shown);
  }
}

QCoro::Task<void> TransactionBloc::details(TransactionEntity transaction) {
  try {
    // This replaces the list state and its rows are not kept, so going back to the list needs a
    // new load.
    emitState(TransactionLoading{});
    const GetTransactionDetailsParams params{transaction.id};
    const auto found = co_await useCases_.getTransactionDetails->call(params);
    if (found) {
      emitState(TransactionDetailsLoaded{*found});
    } else {
      emitState(TransactionError{found.error()});
    }
  } catch (const std::exception&) {
    emitState(TransactionError{unexpectedFailure()});
  }
}

QCoro::Task<void> TransactionBloc::search(QString query) {
  try {
    // Set before the request, so searchQuery() gives the new text during loading and keeps it if
    // the search fails.
    searchQuery_ = query;
    emitState(TransactionLoading{});
    const SearchTransactionsParams params{query, 1, kPageSize};
    const auto found = co_await useCases_.searchTransactions->call(params);
    if (!found) {
      emitState(TransactionError{found.error()});
      co_return;
    }
    // A search without matches still ends here with an empty list, not in TransactionEmpty.
    emitState(
        TransactionSearchResults{query, found->transactions, found->currentPage, found->pageSize, found->hasMore});
  } catch (const std::exception&) {
    emitState(TransactionError{unexpectedFailure()});
  }
}

QCoro::Task<void> TransactionBloc::searchMore(TransactionSearchResults shown) {
  try {
    // No loading state is emitted, so the state stays equal to shown and the check below can tell
    // whether the screen has moved on. If two requests for page 2 overlap, the first answer
    // changes the state and the second is dropped.
    const SearchTransactionsParams params{shown.query, shown.currentPage + 1, shown.pageSize};
    const auto found = co_await useCases_.searchTransactions->call(params);
    // Only the search still shown is continued; a failed page keeps what is shown.
    if (!found || !(state() == TransactionState(shown))) co_return;
    emitState(TransactionSearchResults{shown.query, shown.transactions + found->transactions, found->currentPage,
                                       found->pageSize, found->hasMore});
  } catch (const std::exception&) {
  }
}

}  // namespace qv::wallet
