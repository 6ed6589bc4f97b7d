#include "features/forex/presentation/utils/forex_floating_profit_sums.h"

#include <QHash>
#include <cmath>
#include <limits>
#include <vector>

#include "core/time/clock.h"
#include "features/forex/data/services/forex_session.h"

namespace qv {

namespace {

bool isBuyPosition(const ForexPosition& p) {
  return p.side == u"BUY" || (p.side != u"SELL" && p.side.toUpper() == u"BUY");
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
    QList<qsizetype> rows;
    std::optional<Inputs> exactFor;  // the inputs `exact` was valued with
    double exact = 0;

    void take(const ForexPosition& p) {
      lots += p.lots;
      entryLots += p.entryPrice * p.lots;
      maxLots = std::max(maxLots, std::abs(p.lots));
      minEntry = std::min(minEntry, p.entryPrice);
      maxEntry = std::max(maxEntry, p.entryPrice);
      if (std::isnan(p.lots) || std::isnan(p.entryPrice)) maxLots = std::numeric_limits<double>::quiet_NaN();
      const double held = p.profit.value_or(0.0);
      const double weak = std::abs(held) > ForexSession::kBogusProfit ? 0.0 : held;
      const double strict = std::abs(held) >= ForexSession::kBogusProfit ? 0.0 : held;
      weakProfit += weak;
      strictProfit += strict;
      const double own = p.currentPrice.value_or(0.0);
      if (own > 0) {
        const double move = (buy ? own - p.entryPrice : p.entryPrice - own) * p.lots;
        ownMove += move;
        ownReach = std::isnan(move) ? move : std::max(ownReach, std::abs(move));
        pricedStrictProfit += strict;
      } else {
        unpricedProfit += weak;
      }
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

  static double valued(Group& g, const QList<ForexPosition>& positions, const ForexSession& session,
                       const ForexLatestPrices& latest, const Clock& clock) {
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
      if (tick) {
        const double reach = g.maxLots * std::max(std::abs(price - g.minEntry), std::abs(price - g.maxEntry));
        if (withinBound(reach, unit))
          return unit * (g.buy ? price * g.lots - g.entryLots : g.entryLots - price * g.lots);
      } else if (withinBound(g.ownReach, unit)) {
        return unit * g.ownMove + g.unpricedProfit;
      }
    }
    if (g.exactFor != in) {
      g.exact = 0;
      for (const qsizetype row : g.rows) {
        if (row < positions.size()) g.exact += session.pnlForPosition(positions[row], tick);
      }
      g.exactFor = in;
    }
    return g.exact;
  }

  std::vector<Group> groups;
};

FloatingProfitSums::FloatingProfitSums() : groups_(std::make_unique<Groups>()) {}

FloatingProfitSums::~FloatingProfitSums() = default;

void FloatingProfitSums::reset(const QList<ForexPosition>& positions, const std::optional<ForexAccount>& account) {
  std::vector<Groups::Group>& groups = groups_->groups;
  groups.clear();
  symbols_.clear();
  counted_ = 0;
  QHash<QString, qsizetype> bySymbol;  // the buy group; its sell group follows it
  for (qsizetype i = 0; i < positions.size(); ++i) {
    const ForexPosition& p = positions[i];
    if (account && !positionBelongsTo(p, account)) continue;
    ++counted_;
    auto at = bySymbol.constFind(p.symbol);
    if (at == bySymbol.cend()) {
      at = bySymbol.insert(p.symbol, qsizetype(groups.size()));
      groups.push_back(Groups::Group{.symbol = p.symbol, .buy = true});
      groups.push_back(Groups::Group{.symbol = p.symbol, .buy = false});
      symbols_.append(i);
    }
    Groups::Group& g = groups[size_t(*at + (isBuyPosition(p) ? 0 : 1))];
    g.take(p);
    g.rows.append(i);
  }
  std::erase_if(groups, [](const Groups::Group& g) { return g.rows.isEmpty(); });
}

double FloatingProfitSums::total(const QList<ForexPosition>& positions, const ForexSession& session,
                                 const ForexLatestPrices& latest, const Clock& clock) {
  double sum = 0;
  for (Groups::Group& g : groups_->groups) sum += Groups::valued(g, positions, session, latest, clock);
  return sum;
}

}  // namespace qv
