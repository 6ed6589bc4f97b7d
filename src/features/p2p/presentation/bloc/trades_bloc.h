#pragma once
// The user's trades, a page of 20 at a time, optionally narrowed to one status
// group.

#include <memory>
#include <optional>
#include <variant>

#include "core/errors/failures.h"
#include "core/state/state_holder.h"
#include "features/p2p/domain/usecases/p2p_trade_usecases.h"

namespace qv::p2p {

struct TradesRequested {
  bool operator==(const TradesRequested&) const = default;
};
struct TradesLoadMoreRequested {
  bool operator==(const TradesLoadMoreRequested&) const = default;
};
// Shows only the trades of `filter`, or all of them without one.
struct TradesFilterChanged {
  std::optional<TradeStatusGroup> filter;
  bool operator==(const TradesFilterChanged&) const = default;
};
using TradesEvent = std::variant<TradesRequested, TradesLoadMoreRequested, TradesFilterChanged>;

struct TradesInitial {
  bool operator==(const TradesInitial&) const = default;
};
struct TradesLoading {
  bool operator==(const TradesLoading&) const = default;
};
struct TradesLoaded {
  P2PTradesResponse response;
  bool hasMore = false;
  bool operator==(const TradesLoaded&) const = default;
};
struct TradesError {
  Failure failure;
  bool operator==(const TradesError&) const = default;
};
using TradesState = std::variant<TradesInitial, TradesLoading, TradesLoaded, TradesError>;

// A request starts again from the first page. A load-more appends the next page
// to the groups shown (keeping the first page's statistics) and shows hasMore
// false while it waits; one arriving meanwhile is ignored, and a failed one
// leaves the list as it was so that the next asks for the same page again.
class TradesBloc : public Bloc<TradesEvent, TradesState> {
  Q_OBJECT
 public:
  explicit TradesBloc(std::shared_ptr<GetTradesUseCase> getTrades);

  // The trades asked for so far, and whether another page may exist.
  int offset() const { return offset_; }
  bool hasMore() const { return hasMore_; }
  std::optional<TradeStatusGroup> filter() const { return filter_; }

 protected:
  QCoro::Task<void> handle(TradesEvent event) override;

 private:
  QCoro::Task<void> load();
  QCoro::Task<void> loadMore();
  // `response` with only the trades of the filter's group.
  P2PTradesResponse filtered(P2PTradesResponse response) const;

  std::shared_ptr<GetTradesUseCase> getTrades_;
  int offset_ = 0;
  bool hasMore_ = true;
  bool loadingMore_ = false;
  std::optional<TradeStatusGroup> filter_;
  // Counts the requests from the first page, so that an answer to an earlier one is dropped.
  int generation_ = 0;
};

}  // namespace qv::p2p
