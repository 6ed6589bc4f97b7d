#pragma once
// The floating profit of a book of positions, kept per symbol and side. A position's
// profit is linear in the price while it stays within the session's bounds, so a
// group keeps the sums such a profit needs (lots, lots times entry, and the move to
// each position's own price for when there is no tick) and the profits the session
// falls back to: a tick revalues the group with the session's profit of a unit move
// (contract size, quote rate, market hours) in a few steps. A group whose positions
// could reach the bogus bound, or whose quote has no rate, is valued position by
// position with the session's own rule, and that sum is kept until its inputs change.
//
// Screens that show a total over the whole book keep one of these instead of a copy
// of the session's list: a frame of ticks then costs a few steps per symbol, and a
// fill, close or push costs the records it changed (`follow`).

#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

#include "features/forex/presentation/utils/forex_live_values.h"

namespace qv {

class Clock;
class ForexSession;
struct ForexAccount;
struct ForexPosition;
struct ForexPositionsChange;

class FloatingProfitSums {
 public:
  FloatingProfitSums();
  ~FloatingProfitSums();
  FloatingProfitSums(const FloatingProfitSums&) = delete;
  FloatingProfitSums& operator=(const FloatingProfitSums&) = delete;

  // O(positions) of plain sums, without a valuation. With `account`, only that
  // account's positions count (`positionBelongsTo`).
  void reset(const QList<ForexPosition>& positions, const std::optional<ForexAccount>& account = std::nullopt);
  // Brings the sums to the session's held list: through the records its last change
  // names when the sums stand where that change starts (and the account is the
  // same), else by a `reset`. Run when the list or the account changes. Whether it
  // took the change's records (else it read the whole list).
  bool follow(const ForexSession& session, const std::optional<ForexAccount>& account = std::nullopt);
  // The raw symbol of each symbol with a counted position, one each.
  QStringList symbols() const;
  // How many positions count.
  qsizetype counted() const { return counted_; }
  // The sum of the session's live profit of every counted position of `positions`
  // (the list the sums were brought to, unchanged since).
  double total(const QList<ForexPosition>& positions, const ForexSession& session, const ForexLatestPrices& latest,
               const Clock& clock);

 private:
  struct Groups;
  // Takes the change's records in, or says the whole list must be read.
  bool apply(const ForexPositionsChange& change, qsizetype held);
  std::unique_ptr<Groups> groups_;
  qsizetype counted_ = 0;
  std::optional<quint64> revision_;  // the session's revision the sums stand at
};

}  // namespace qv
