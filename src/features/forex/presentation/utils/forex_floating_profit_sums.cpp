#include "features/forex/presentation/utils/forex_floating_profit_sums.h"

#include <QHash>
#include <cmath>
#include <limits>
#include <vector>

#include "core/time/clock.h"
#include "features/forex/data/services/forex_session.h"

namespace qv {

namespace {

bool sameAccount(const std::optional<ForexAccount>& a, const std::optional<ForexAccount>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return a->id == b->id && a->accountId == b->accountId;
}

}  // namespace

struct FloatingProfitSums::Groups {
  struct Inputs {
    bool open = false;
    bool ticked = false;
    double bid = 0;
    double ask = 0;
    double unitProfit = 0;
    bool operator==(const Inputs&) const = default;
  };
  struct Group {
    QString symbol;
    bool buy = true;
    qsizetype count = 0;
    // Valued at a tick: every position at the tick's side of the book.
    double lots = 0;
    double entryLots = 0;
    double maxLots = 0;
    double minEntry = std::numeric_limits<double>::infinity();
    double maxEntry = -std::numeric_limits<double>::infinity();
    // Valued without a tick: a position with a price of its own at it, the others at their profit.
    double ownMove = 0;   // the summed move to each one's own price, times lots
    double ownReach = 0;  // the largest such move times lots
    double unpricedProfit = 0;
    double pricedStrictProfit = 0;  // of those with a price of their own, within the strict bound
    // The profits the session falls back to: within its weak bound, and its strict one.
    double weakProfit = 0;
    double strictProfit = 0;
    // The largest lots, entries and reach are only widened as positions come: one
    // that leaves may have set them, so they are worked out again from the group's
    // rows before they decide anything against a valuation by the sums.
    bool boundsWide = false;
    // A record that left held a value that is not a number or infinite, which no
    // subtraction takes back out: the group is summed again from its rows.
    bool stale = false;
    QList<qsizetype> rows;           // valid while the groups' rows are not stale
    std::optional<Inputs> exactFor;  // the inputs `exact` was valued with
    double exact = 0;

    // Adds (`sign` 1) or takes out (`sign` -1) one position's share.
    void take(const ForexPosition& p, double sign = 1) {
      const double held = p.profit.value_or(0.0);
      const double weak = std::abs(held) > ForexSession::kBogusProfit ? 0.0 : held;
      const double strict = std::abs(held) >= ForexSession::kBogusProfit ? 0.0 : held;
      const double own = p.currentPrice.value_or(0.0);
      const double move = own > 0 ? (buy ? own - p.entryPrice : p.entryPrice - own) * p.lots : 0.0;
      exactFor.reset();
      if (sign < 0) {
        if (!std::isfinite(p.lots) || !std::isfinite(p.entryPrice) || !std::isfinite(p.entryPrice * p.lots) ||
            !std::isfinite(held) || !std::isfinite(move)) {
          stale = true;
        }
        if (std::abs(p.lots) >= maxLots || p.entryPrice <= minEntry || p.entryPrice >= maxEntry ||
            std::abs(move) >= ownReach) {
          boundsWide = true;
        }
        if (--count == 0) {
          clearSums();  // an empty group holds no rounding left over
          return;
        }
      } else {
        ++count;
        maxLots = std::max(maxLots, std::abs(p.lots));
        minEntry = std::min(minEntry, p.entryPrice);
        maxEntry = std::max(maxEntry, p.entryPrice);
        if (std::isnan(p.lots) || std::isnan(p.entryPrice)) maxLots = std::numeric_limits<double>::quiet_NaN();
        if (own > 0) ownReach = std::isnan(move) ? move : std::max(ownReach, std::abs(move));
      }
      lots += sign * p.lots;
      entryLots += sign * (p.entryPrice * p.lots);
      weakProfit += sign * weak;
      strictProfit += sign * strict;
      if (own > 0) {
        ownMove += sign * move;
        pricedStrictProfit += sign * strict;
      } else {
        unpricedProfit += sign * weak;
      }
    }

    void clearSums() {
      Group empty{.symbol = symbol, .buy = buy};
      empty.rows = std::move(rows);
      *this = std::move(empty);
    }
  };

  // The profit of one lot moved by one price unit, by the session's rules; not a
  // number when the session falls back to a held profit (a closed market, a quote
  // currency without a rate). A tiny lot keeps the probe below the bogus bound; a
  // tinier one tells a huge rate from a missing one.
  static double unitProfit(const ForexSession& session, const QString& symbol) {
    const double unit = unitProfitProbed(session, symbol, 1e-6);
    return std::isfinite(unit) ? unit : unitProfitProbed(session, symbol, 1e-15);
  }
  static double unitProfitProbed(const ForexSession& session, const QString& symbol, double probeLots) {
    ForexPosition probe;
    probe.symbol = symbol;
    probe.side = QStringLiteral("BUY");
    probe.lots = probeLots;
    probe.entryPrice = 0;
    probe.profit = std::numeric_limits<double>::quiet_NaN();
    ForexPriceTick unit;
    unit.symbol = symbol;
    unit.price = 1;
    return session.pnlForPosition(probe, unit) / probeLots;
  }

  // Within the bound no position of the group passes it: the sums value it exactly.
  static bool withinBound(double reach, double unit) { return reach * unit < ForexSession::kBogusProfit * 0.999; }

  bool counts(const ForexPosition& p) const { return !account || positionBelongsTo(p, account); }

  // The group of `p`, made when its symbol is new.
  Group& groupOf(const ForexPosition& p) {
    auto at = bySymbol.constFind(p.symbol);
    if (at == bySymbol.cend()) {
      at = bySymbol.insert(p.symbol, qsizetype(groups.size()));
      groups.push_back(Group{.symbol = p.symbol, .buy = true});
      groups.push_back(Group{.symbol = p.symbol, .buy = false});
    }
    return groups[size_t(*at + (p.isBuy() ? 0 : 1))];
  }

  // Where each counted position stands, read again after records came or went.
  void ensureRows(const QList<ForexPosition>& positions) {
    if (!rowsStale) return;
    for (Group& g : groups) g.rows.clear();
    for (qsizetype i = 0; i < positions.size(); ++i) {
      const ForexPosition& p = positions[i];
      if (!counts(p)) continue;
      // Every counted position has its group already; none is made here, so
      // references to groups stay valid.
      if (const auto at = bySymbol.constFind(p.symbol); at != bySymbol.cend())
        groups[size_t(*at + (p.isBuy() ? 0 : 1))].rows.append(i);
    }
    rowsStale = false;
  }

  // Sums the group again from its rows: exact bounds, nothing left of a record gone.
  void resum(Group& g, const QList<ForexPosition>& positions) {
    ensureRows(positions);
    const QList<qsizetype> rows = std::move(g.rows);
    Group again{.symbol = g.symbol, .buy = g.buy};
    for (const qsizetype row : rows) {
      if (row < positions.size()) again.take(positions[row]);
    }
    again.rows = rows;
    g = std::move(again);
  }

  double valued(Group& g, const QList<ForexPosition>& positions, const ForexSession& session,
                const ForexLatestPrices& latest, const Clock& clock) {
    if (g.stale) resum(g, positions);
    const std::optional<ForexPriceTick> tick = liveTickFor(latest, g.symbol, clock);
    Inputs in{.open = session.isMarketOpen(g.symbol), .ticked = tick.has_value()};
    if (!in.open) return g.weakProfit;
    if (tick) {
      in.bid = tick->bidOrPrice();
      in.ask = tick->askOrPrice();
    }
    const double price = g.buy ? in.bid : in.ask;
    if (tick && !(price > 0)) return g.weakProfit;
    in.unitProfit = unitProfit(session, g.symbol);
    const double unit = in.unitProfit;
    // No rate for the quote currency: the session keeps each priced position's held profit.
    if (std::isnan(unit)) return tick ? g.strictProfit : g.pricedStrictProfit + g.unpricedProfit;
    if (std::isfinite(unit) && unit > 0) {
      const auto inBound = [&] {
        const double reach =
            tick ? g.maxLots * std::max(std::abs(price - g.minEntry), std::abs(price - g.maxEntry)) : g.ownReach;
        return withinBound(reach, unit);
      };
      bool within = inBound();
      if (!within && g.boundsWide) {
        resum(g, positions);
        within = inBound();
      }
      if (within) {
        return tick ? unit * (g.buy ? price * g.lots - g.entryLots : g.entryLots - price * g.lots)
                    : unit * g.ownMove + g.unpricedProfit;
      }
    }
    if (g.exactFor != in) {
      ensureRows(positions);
      g.exact = 0;
      for (const qsizetype row : g.rows) {
        if (row < positions.size()) g.exact += session.pnlForPosition(positions[row], tick);
      }
      g.exactFor = in;
    }
    return g.exact;
  }

  // Buy and sell group of each symbol side by side, in the order the symbols came.
  std::vector<Group> groups;
  QHash<QString, qsizetype> bySymbol;  // the buy group; its sell group follows it
  std::optional<ForexAccount> account;
  bool rowsStale = false;
};

FloatingProfitSums::FloatingProfitSums() : groups_(std::make_unique<Groups>()) {}

FloatingProfitSums::~FloatingProfitSums() = default;

void FloatingProfitSums::reset(const QList<ForexPosition>& positions, const std::optional<ForexAccount>& account) {
  Groups& all = *groups_;
  all.groups.clear();
  all.bySymbol.clear();
  all.account = account;
  all.rowsStale = false;
  revision_.reset();
  counted_ = 0;
  for (qsizetype i = 0; i < positions.size(); ++i) {
    const ForexPosition& p = positions[i];
    if (!all.counts(p)) continue;
    ++counted_;
    Groups::Group& g = all.groupOf(p);
    g.take(p);
    g.rows.append(i);
  }
}

bool FloatingProfitSums::follow(const ForexSession& session, const std::optional<ForexAccount>& account) {
  const ForexPositionsChange& change = session.positionsChange();
  const bool follows = revision_ == change.from && !change.everything && sameAccount(account, groups_->account) &&
                       apply(change, session.openPositions().size());
  if (!follows) reset(session.openPositions(), account);
  revision_ = session.positionsRevision();
  return follows;
}

bool FloatingProfitSums::apply(const ForexPositionsChange& change, qsizetype held) {
  // A change about as large as the book is read faster as a whole list.
  if (change.added.size() + change.removed.size() > held / 2 + 16) return false;
  Groups& all = *groups_;
  if (change.added.isEmpty() && change.removed.isEmpty()) return true;
  // Those that came first: one that came and went within the change is then taken out of its group.
  for (const ForexPosition& p : change.added) {
    if (!all.counts(p)) continue;
    ++counted_;
    all.groupOf(p).take(p);
  }
  for (const ForexPosition& p : change.removed) {
    if (!all.counts(p)) continue;
    Groups::Group& g = all.groupOf(p);
    if (g.count == 0) return false;  // not a record these sums hold: read the list
    --counted_;
    g.take(p, -1);
  }
  all.rowsStale = true;
  return true;
}

QStringList FloatingProfitSums::symbols() const {
  QStringList out;
  const std::vector<Groups::Group>& groups = groups_->groups;
  for (size_t i = 0; i + 1 < groups.size(); i += 2) {
    if (groups[i].count > 0 || groups[i + 1].count > 0) out.append(groups[i].symbol);
  }
  return out;
}

double FloatingProfitSums::total(const QList<ForexPosition>& positions, const ForexSession& session,
                                 const ForexLatestPrices& latest, const Clock& clock) {
  double sum = 0;
  for (Groups::Group& g : groups_->groups) {
    if (g.count > 0) sum += groups_->valued(g, positions, session, latest, clock);
  }
  return sum;
}

}  // namespace qv
