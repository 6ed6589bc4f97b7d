/*
 * Simulates a trading venue in memory: prices, accounts, deposits, withdrawals, orders and
 * positions. Prices are computed from the symbol and the clock, plus a small per-market wander
 * that advancePrices() moves on; that call also fills pending orders and closes positions at their
 * levels. Requests check ownership and input, change the shared lists and return a SimAnswer whose
 * pushes the caller has to deliver. Profit, margin and balances are worked out from the lists and
 * the current quotes whenever they are needed. Requests that carry a key pass through once(), so a
 * repeat returns the first answer without acting again.
 */
#include "simulated_exchange.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/network/path_segment.h"
#include "iso_time.h"

namespace qv::backend {

namespace {

constexpr qint64 kMinuteMs = 60'000;
constexpr qint64 kHourMs = 60 * kMinuteMs;
constexpr qint64 kDayMs = 24 * kHourMs;
// Slack for comparing sums of doubles, so that an amount equal to its limit is not refused over a
// rounding error in the last bits.
constexpr double kEpsilon = 1e-9;

Json isoOrNull(const std::optional<qint64>& ms) {
  return ms ? Json(json::toStd(iso(*ms))) : Json(nullptr);
}

double cents(double v) {
  return std::round(v * 100) / 100;
}

// Scrambles the bits so that neighbouring inputs give unrelated outputs. Unsigned overflow wraps
// by definition, and each step can be undone, so two different inputs cannot give the same result.
quint64 mix(quint64 x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// Depends on the characters alone, not on the process or the exchange's seed, so a symbol keeps
// its price path from run to run. Changing the hash redraws the history of all markets.
quint64 symbolSeed(const QString& symbol) {
  quint64 h = 1469598103934665603ULL;
  for (QChar c : symbol) h = (h ^ c.unicode()) * 1099511628211ULL;
  return h;
}

// A standard normal number fixed by (seed, bucket): the same bar always looks the same.
double hashedNormal(quint64 seed, qint64 bucket) {
  // The bucket is spread over all 64 bits before it meets the seed, and the second number is
  // derived from the first, so one hash chain supplies both uniform values for the Box-Muller
  // formula below.
  const quint64 a = mix(seed ^ static_cast<quint64>(bucket) * 0x9E3779B97F4A7C15ULL);
  const quint64 b = mix(a);
  // The shift keeps 53 bits, as many as a double holds exactly. Adding 1 keeps u1 above 0, since
  // the logarithm of 0 would be infinite; u1 does not exceed 1, so the value under the root is not
  // negative.
  const double u1 = (static_cast<double>(a >> 11) + 1) / 9007199254740993.0;
  const double u2 = static_cast<double>(b >> 11) / 9007199254740992.0;
  return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
}

// A starting angle from 0 up to, but not including, a full turn, in steps of a ten-thousandth.
// Different k give the waves of one symbol different starts.
double phase(quint64 seed, int k) {
  return static_cast<double>(mix(seed + k) % 10000) / 10000 * 2 * std::numbers::pi;
}

// The unit is case-sensitive: "15m" is 15 minutes, or 900,000 ms, while "1M" is a flat 30 days
// rather than a calendar month. Zero is refused because candles() divides by the result, and the
// limit of three digits keeps the products far inside 64 bits.
std::optional<qint64> intervalMs(const QString& interval) {
  static const QRegularExpression shape(QStringLiteral(R"(^(\d{1,3})([mhdwM])$)"));
  const auto match = shape.match(interval.trimmed());
  if (!match.hasMatch()) return std::nullopt;
  const qint64 n = match.captured(1).toLongLong();
  if (n <= 0) return std::nullopt;
  const QChar unit = match.captured(2).at(0);
  if (unit == u'm') return n * kMinuteMs;
  if (unit == u'h') return n * kHourMs;
  if (unit == u'd') return n * kDayMs;
  if (unit == u'w') return n * 7 * kDayMs;
  return n * 30 * kDayMs;
}

QString upperSymbol(const Json& body) {
  QString s = json::text(json::find(body, "symbol")).trimmed().toUpper();
  s.remove(u'/');
  return s;
}

// Absent, unreadable, zero and negative values all come back as nullopt, so the result alone
// cannot tell a missing level from a bad one.
std::optional<double> positiveLevel(const Json& body, std::string_view key) {
  const auto v = json::numberOrNull(json::find(body, key));
  if (!v || *v <= 0) return std::nullopt;
  return v;
}

// A level that is sent must be a positive finite number; absent or null means none.
bool badLevel(const Json& body, std::string_view key) {
  return json::find(body, key) && !positiveLevel(body, key);
}

// Run this before reading levels with positiveLevel(). Without it a stop loss of -5 would turn
// into no stop loss, and the request would succeed without the protection it asked for.
std::optional<QString> malformedLevels(const Json& body) {
  if (badLevel(body, "stopLossPrice")) return QStringLiteral("Stop loss must be a positive number");
  if (badLevel(body, "takeProfitPrice")) return QStringLiteral("Take profit must be a positive number");
  return std::nullopt;
}

}  // namespace

SimAnswer SimAnswer::error(int status, const QString& message) {
  return SimAnswer{status, Json{{"success", false}, {"message", json::toStd(message)}}, {}};
}

// The seed feeds the random wander in advancePrices() and nothing else; the underlying paths and
// the candle noise come from the symbol names, so they are the same for any seed.
SimulatedExchange::SimulatedExchange(Clock& clock, quint64 seed) : clock_(clock), rng_(seed) {
  // The display name is cut from the symbol, "EURUSD" to "EUR/USD", so this helper needs
  // six-letter pairs. Contract size and lot limits stay at the Market defaults.
  auto fx = [this](const char* s, double base, int precision, double spread, double vol = 0.004) {
    addMarket(Market{.symbol = s,
                     .name = QString(s).left(3) + u'/' + QString(s).mid(3),
                     .category = "forex",
                     .precision = precision,
                     .base = base,
                     .spread = spread,
                     .volatility = vol});
  };
  fx("EURUSD", 1.0850, 5, 0.00012);
  fx("GBPUSD", 1.2700, 5, 0.00015);
  fx("USDJPY", 151.20, 3, 0.012);
  fx("USDCHF", 0.8850, 5, 0.00016);
  fx("USDCAD", 1.3600, 5, 0.00018);
  fx("AUDUSD", 0.6550, 5, 0.00014);
  fx("NZDUSD", 0.6050, 5, 0.00018);
  fx("EURGBP", 0.8550, 5, 0.00015);
  fx("EURJPY", 164.00, 3, 0.018);
  fx("GBPJPY", 192.00, 3, 0.025);
  fx("AUDJPY", 99.00, 3, 0.02);
  fx("EURCHF", 0.9600, 5, 0.00018);
  fx("EURAUD", 1.6550, 5, 0.00022);
  fx("GBPCHF", 1.1250, 5, 0.00025);
  fx("CADJPY", 111.00, 3, 0.022);
  // For markets that are not plain currency pairs. Their category also matters for money:
  // quoteToUsd() treats anything outside "forex" as priced in dollars.
  auto other = [this](const char* s, const char* name, const char* category, double base, int precision,
                      double contract, double spread, double vol, double minLot = 0.01) {
    addMarket(Market{.symbol = s,
                     .name = name,
                     .category = category,
                     .precision = precision,
                     .contractSize = contract,
                     .minLot = minLot,
                     .base = base,
                     .spread = spread,
                     .volatility = vol});
  };
  other("XAUUSD", "Gold", "metals", 2350.00, 2, 100, 0.30, 0.008);
  other("XAGUSD", "Silver", "metals", 28.000, 3, 5000, 0.030, 0.012);
  other("BTCUSD", "Bitcoin", "crypto", 67000.00, 2, 1, 15.0, 0.03);
  other("ETHUSD", "Ethereum", "crypto", 3500.00, 2, 1, 1.5, 0.035);
  other("LTCUSD", "Litecoin", "crypto", 85.00, 2, 1, 0.10, 0.04);
  other("XRPUSD", "Ripple", "crypto", 0.5200, 4, 1000, 0.0008, 0.04);
  other("US30", "Dow Jones 30", "indices", 39000.0, 1, 1, 2.0, 0.006, 0.1);
  other("NAS100", "Nasdaq 100", "indices", 18000.0, 1, 1, 1.5, 0.008, 0.1);
  other("US500", "S&P 500", "indices", 5200.0, 1, 1, 0.5, 0.006, 0.1);
  other("UK100", "FTSE 100", "indices", 8100.0, 1, 1, 1.0, 0.005, 0.1);
  other("GER40", "DAX 40", "indices", 18200.0, 1, 1, 1.2, 0.006, 0.1);
}

void SimulatedExchange::addMarket(Market m) {
  // The size is read before the push, when it equals the index the new market will get. The symbol
  // must be upper case without a slash, because market() cleans its argument to that form before
  // the lookup.
  marketIndex_.insert(m.symbol, static_cast<int>(markets_.size()));
  markets_.push_back(std::move(m));
}

const SimulatedExchange::Market* SimulatedExchange::market(const QString& symbol) const {
  // Accepts " eur/usd " as well as "EURUSD". Callers that store a symbol take it from the returned
  // market, so records hold one spelling.
  const auto it = marketIndex_.constFind(symbol.trimmed().toUpper().remove(u'/'));
  return it == marketIndex_.constEnd() ? nullptr : &markets_[*it];
}

QStringList SimulatedExchange::symbols() const {
  QStringList out;
  for (const auto& m : markets_) out.append(m.symbol);
  return out;
}

bool SimulatedExchange::hasSymbol(const QString& symbol) const {
  return market(symbol) != nullptr;
}

// ---- Prices ----------------------------------------------------------------------

// A smooth path made of a few slow waves; the same instant always gives the same price.
double SimulatedExchange::pathPrice(const Market& m, qint64 ms) const {
  // The waves are summed as a logarithm and applied through exp(), so the price stays positive and
  // moves in proportion to the base.
  const quint64 seed = symbolSeed(m.symbol);
  const double hours = static_cast<double>(ms) / kHourMs;
  // Periods are in hours, from a week down to about eight minutes. The weights add up to 1.3,
  // which bounds the swing: EURUSD with base 1.0850 and volatility 0.004 stays between about
  // 1.0794 and 1.0907 before noise and wander.
  static constexpr double periods[] = {168, 24, 3.1, 0.7, 0.13};
  static constexpr double weights[] = {0.6, 0.35, 0.2, 0.1, 0.05};
  double swing = 0;
  for (int k = 0; k < 5; ++k)
    swing += weights[k] * std::sin(2 * std::numbers::pi * hours / periods[k] + phase(seed, k));
  return m.base * std::exp(m.volatility * swing);
}

// The path with minute-by-minute noise: what history shows.
double SimulatedExchange::historyPrice(const Market& m, qint64 ms) const {
  // The noise is keyed by whole minutes, so it is constant within a minute and steps at the next.
  // Its scale is a tenth of the market's volatility.
  const double noise = hashedNormal(symbolSeed(m.symbol), ms / kMinuteMs);
  return pathPrice(m, ms) * std::exp(m.volatility * 0.1 * noise);
}

double SimulatedExchange::liveMid(const Market& m) const {
  // Two calls at the same clock time agree until advancePrices() changes the deviation. The price
  // also moves with the clock alone, without a call to advancePrices().
  return pathPrice(m, clock_.nowMs()) * std::exp(m.deviation);
}

double SimulatedExchange::round(const Market& m, double price) const {
  // Rounds to the market's number of decimals: 151.2046 with precision 3 becomes 151.205. This
  // member hides the library function of the same name inside the class, hence the std:: below.
  const double scale = std::pow(10.0, m.precision);
  return std::round(price * scale) / scale;
}

// The spread is split evenly around the mid: a mid of 1.08500 with a spread of 0.00012 gives bid
// 1.08494 and ask 1.08506. An unknown symbol gives a default SimQuote, so callers check the symbol
// first where that matters.
SimQuote SimulatedExchange::quote(const QString& symbol) const {
  const Market* m = market(symbol);
  if (!m) return {};
  const double mid = liveMid(*m);
  return SimQuote{round(*m, mid - m->spread / 2), round(*m, mid + m->spread / 2)};
}

void SimulatedExchange::rollDay(Market& m, double bid) {
  // Days are counted in UTC since 1970. On the first call of a new day both ends restart from the
  // current bid, otherwise yesterday's extremes would leak into today's range.
  const qint64 day = clock_.nowMs() / kDayMs;
  if (day != m.day) {
    m.day = day;
    m.dayHigh = m.dayLow = bid;
  }
  m.dayHigh = std::max(m.dayHigh, bid);
  m.dayLow = std::min(m.dayLow, bid);
}

Json SimulatedExchange::priceFrame(const QString& symbol) const {
  Json frame = Json::object();
  frame["type"] = "price";
  const Json rows = tickerRows({symbol});
  if (rows.empty()) return frame;
  // The ticker fields are laid flat beside "type" rather than nested. For an unknown symbol the
  // frame carries the type alone.
  for (auto it = rows[0].begin(); it != rows[0].end(); ++it) frame[it.key()] = it.value();
  return frame;
}

Json SimulatedExchange::tickerRows(const QStringList& wanted) const {
  Json rows = Json::array();
  const qint64 now = clock_.nowMs();
  for (const QString& symbol : wanted) {
    const Market* m = market(symbol);
    if (!m) continue;
    const SimQuote q = quote(symbol);
    // Dividing and multiplying back cuts the time to midnight UTC. Half the spread comes off
    // because the open is compared with bids; a mid price here would show a false change of half a
    // spread.
    const double dayOpen = round(*m, historyPrice(*m, now / kDayMs * kDayMs) - m->spread / 2);
    // The stored range counts only if rollDay() has already run today. Until then the range is
    // built from the day's open and the current bid, so a stale range from an earlier day is not
    // shown.
    const double high = m->day == now / kDayMs ? std::max(m->dayHigh, q.bid) : std::max(dayOpen, q.bid);
    const double low = m->day == now / kDayMs ? std::min(m->dayLow, q.bid) : std::min(dayOpen, q.bid);
    Json row = Json::object();
    row["symbol"] = json::toStd(m->symbol);
    row["price"] = q.bid;
    row["bid"] = q.bid;
    row["ask"] = q.ask;
    row["spread"] = round(*m, q.ask - q.bid);
    row["change"] = round(*m, q.bid - dayOpen);
    // Gives a percentage with two decimals: from 1.0850 to 1.0877 the ratio is 0.002488, which
    // becomes 25 after scaling and rounding, and so 0.25.
    row["changePercent"] = std::round((q.bid - dayOpen) / dayOpen * 10000) / 100;
    row["high"] = high;
    row["low"] = low;
    // Between 1000 and 9999, and fixed for a whole minute, so repeated requests do not make the
    // volume flicker.
    row["volume"] = static_cast<qint64>(1000 + mix(symbolSeed(m->symbol) ^ (now / kMinuteMs)) % 9000);
    row["timestamp"] = now;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<Json> SimulatedExchange::candles(const QString& symbol, const QString& interval, int limit,
                                               std::optional<qint64> fromMs, std::optional<qint64> toMs) const {
  // An unknown symbol or interval gives nullopt, which the caller can tell apart from a valid
  // request that has no bars.
  const Market* m = market(symbol);
  const auto step = intervalMs(interval);
  if (!m || !step) return std::nullopt;
  limit = std::clamp(limit, 1, 1000);
  const qint64 now = clock_.nowMs();
  // Start of the bar that contains now. Bars are counted from the 1970 epoch, so weekly bars begin
  // on Thursdays and 30-day "months" ignore the calendar.
  const qint64 current = now / *step * *step;
  // Nothing lies before 1970 or after now; checked first so no arithmetic below can overflow.
  if ((toMs && *toMs < 0) || (fromMs && *fromMs > current)) return Json::array();
  qint64 last = current;
  if (toMs) last = std::min(current, *toMs / *step * *step);
  // Counts back from the last bar, so the limit keeps the newest ones. At 10:07 with "15m" and
  // limit 3, the bars start at 9:30, 9:45 and 10:00.
  qint64 first = last - (limit - 1) * *step;
  // Rounds the start up to a whole bar, since a bar that began before fromMs is not wanted: with
  // one-minute bars 90,000 becomes 120,000 and 120,000 stays. Negative values need no extra step,
  // because integer division already cuts them towards zero. If the start lands after the last
  // bar, the loop gives an empty list.
  if (fromMs) first = std::max(first, (*fromMs / *step + (*fromMs % *step > 0 ? 1 : 0)) * *step);
  const double half = m->spread / 2;
  Json rows = Json::array();
  for (qint64 t = first; t <= last; t += *step) {
    const double open = historyPrice(*m, t) - half;
    const bool live = t == current;
    // A finished bar closes at the price where the next one opens, so the chart has no gaps. The
    // running bar closes at the live bid instead, which ties the chart to the quotes.
    const double close = live ? quote(symbol).bid : historyPrice(*m, t + *step) - half;
    // Two inner samples give the bar its wicks. Open and close take part in the extremes below, so
    // the high is never under the body and the low never over it.
    const double a = historyPrice(*m, t + *step / 3) - half;
    const double b = historyPrice(*m, t + 2 * *step / 3) - half;
    const double high = std::max({open, close, a, b});
    const double low = std::min({open, close, a, b});
    // Derived from the symbol and the bar's start, so a bar reports the same volume, from 100 to
    // 999, however often it is requested.
    const auto volume = static_cast<qint64>(100 + mix(symbolSeed(m->symbol) ^ static_cast<quint64>(t)) % 900);
    rows.push_back(Json::array({t, round(*m, open), round(*m, high), round(*m, low), round(*m, close), volume}));
  }
  return rows;
}

// Works in three passes whose order matters: move the prices, fill pending orders, then test stop
// loss and take profit. A position opened by the second pass is already tested by the third, so it
// can open and close in one call. The pushes come back in the order the events happened.
std::vector<SimPush> SimulatedExchange::advancePrices() {
  // A step keeps 98% of the old deviation and adds a draw scaled to 2% of volatility, so the
  // wander settles at a spread of about a tenth of volatility, 0.0004 for EURUSD. One draw is
  // taken per market in list order, so adding a market changes the draws the others receive for
  // the same seed.
  std::normal_distribution<double> normal(0, 1);
  for (Market& m : markets_) {
    // A wander that is pulled back towards the path, so live prices and history stay close.
    m.deviation = m.deviation * 0.98 + m.volatility * 0.02 * normal(rng_);
    // Has to follow the new deviation, since the quote is computed from it.
    rollDay(m, quote(m.symbol).bid);
  }
  std::vector<SimPush> pushes;
  // Pending orders the price reached.
  for (Order& o : orders_) {
    if (o.status != u"OPEN") continue;
    const SimQuote q = quote(o.symbol);
    const bool buy = o.side == u"BUY";
    const bool limit = o.type == u"LIMIT";
    // Buys are tested on the ask and sells on the bid. A limit waits for a better price and a stop
    // for a worse one: a buy limit at 1.0800 fills when the ask is 1.0799, a buy stop at 1.0900
    // when the ask is 1.0901.
    const bool reached =
        buy ? (limit ? q.ask <= o.price : q.ask >= o.price) : (limit ? q.bid >= o.price : q.bid <= o.price);
    if (!reached) continue;
    // Set before the margin test because a rejected order is finished too, and both outcomes
    // report the time through orderJson().
    o.closedAtMs = clock_.nowMs();
    // The entry is the current market price, not the order's price, so the buy limit at 1.0800
    // that meets an ask of 1.0799 opens at 1.0799.
    Position p{.id = nextId(),
               .accountId = o.accountId,
               .symbol = o.symbol,
               .side = o.side,
               .lots = o.lots,
               .entryPrice = buy ? q.ask : q.bid,
               .stopLoss = o.stopLoss,
               .takeProfit = o.takeProfit,
               .openedAtMs = clock_.nowMs()};
    // Margin is tested at the fill, as a waiting order reserves none. The new position is not in
    // positions_ yet; if it were, its margin would be counted twice. Fills earlier in this loop
    // already reduce what is left.
    if (marginOf(p) > freeMargin(o.accountId) + kEpsilon) {
      o.status = QStringLiteral("REJECTED");
      pushes.push_back({o.accountId, Json{{"type", "order_update"}, {"data", orderJson(o)}}});
      continue;
    }
    // The status changes before the record is sent, and it keeps the order from filling again on
    // the next call.
    o.status = QStringLiteral("FILLED");
    pushes.push_back({o.accountId, Json{{"type", "order_update"}, {"data", orderJson(o)}}});
    for (auto& push : openWithPushes(std::move(p))) pushes.push_back(std::move(push));
  }
  // Stop-loss and take-profit.
  for (std::size_t i = 0; i < positions_.size(); ++i) {
    Position& p = positions_[i];
    if (!p.open()) continue;
    const double price = closePriceOf(p);
    const bool buy = p.side == u"BUY";
    // The level is a trigger, not the exit price. A buy with its stop at 1.0800 and the bid at
    // 1.0795 closes at 1.0795, so a jump over the level costs the difference.
    const bool stopped = p.stopLoss && (buy ? price <= *p.stopLoss : price >= *p.stopLoss);
    const bool taken = p.takeProfit && (buy ? price >= *p.takeProfit : price <= *p.takeProfit);
    if (!stopped && !taken) continue;
    for (auto& push : closeWithPushes(p, price)) pushes.push_back(std::move(push));
  }
  return pushes;
}

Json SimulatedExchange::marketList() const {
  Json list = Json::array();
  for (const auto& m : markets_) {
    list.push_back(Json{{"symbol", json::toStd(m.symbol)},
                        {"displayName", json::toStd(m.name)},
                        {"category", json::toStd(m.category)},
                        {"minLot", m.minLot},
                        {"maxLot", m.maxLot},
                        {"lotStep", m.lotStep},
                        {"contractSize", m.contractSize},
                        {"precision", m.precision},
                        {"status", "ACTIVE"}});
  }
  return list;
}

Json SimulatedExchange::marketStatus(const QString& symbol) const {
  // The simulation trades around the clock, weekends included.
  const qint64 now = clock_.nowMs();
  // nextClose is the coming midnight UTC. At exactly midnight it is the following one, so it lies
  // after now in either case.
  return Json{{"symbol", json::toStd(symbol.trimmed().toUpper())},
              {"isOpen", true},
              {"nextOpen", nullptr},
              {"nextClose", json::toStd(iso((now / kDayMs + 1) * kDayMs))},
              {"timezone", "UTC"}};
}

// ---- Money -------------------------------------------------------------------------

double SimulatedExchange::quoteToUsd(const QString& symbol) const {
  // Converts one unit of a pair's second currency to dollars at the live mid. For GBPJPY it finds
  // USDJPY and inverts it: at 151.20 a yen is worth about 0.0066. For EURGBP there is no USDGBP,
  // so GBPUSD is used as it stands. A new pair needs such a dollar market for its second currency,
  // or the factor falls back to 1.
  const Market* m = market(symbol);
  if (!m || m->category != u"forex") return 1;
  const QString quoteCurrency = m->symbol.right(3);
  if (quoteCurrency == u"USD") return 1;
  if (const Market* usdFirst = market(QStringLiteral("USD") + quoteCurrency)) return 1 / liveMid(*usdFirst);
  if (const Market* usdLast = market(quoteCurrency + QStringLiteral("USD"))) return liveMid(*usdLast);
  return 1;
}

// A buy is closed by selling at the bid, a sell by buying at the ask. This is why a new position
// starts with a loss of one spread.
double SimulatedExchange::closePriceOf(const Position& p) const {
  const SimQuote q = quote(p.symbol);
  return p.side == u"BUY" ? q.bid : q.ask;
}

double SimulatedExchange::profitOf(const Position& p, double closePrice) const {
  const Market* m = market(p.symbol);
  // The move is positive when it favours the position. Half a lot of gold bought at 2350.30 and
  // closed at 2352.30 earns 2.00 * 0.5 * 100, or 100.00 dollars.
  const double move = p.side == u"BUY" ? closePrice - p.entryPrice : p.entryPrice - closePrice;
  return cents(move * p.lots * (m ? m->contractSize : 1) * quoteToUsd(p.symbol));
}

double SimulatedExchange::marginOf(const Position& p) const {
  const Market* m = market(p.symbol);
  // The notional value uses the entry price, so it does not follow the market, but the conversion
  // to dollars uses today's rate, so the margin of a yen pair can still drift. One lot of gold
  // entered at 2350.30 needs 235,030 dollars divided by kDefaultLeverage.
  return cents(p.lots * (m ? m->contractSize : 1) * p.entryPrice * quoteToUsd(p.symbol) / kDefaultLeverage);
}

// Balance plus open profit minus used margin; negative when losses are deep enough. Closed
// positions are skipped because their result is already in the balance. An unknown account has a
// balance of 0. accountJson() repeats this sum, so change both together or the shown figure will
// differ from the one that is enforced.
double SimulatedExchange::freeMargin(const QString& accountId) const {
  double balance = 0;
  for (const auto& a : accounts_) {
    if (a.id == accountId) balance = a.balance;
  }
  double equity = balance;
  double margin = 0;
  for (const auto& p : positions_) {
    if (p.accountId != accountId || !p.open()) continue;
    equity += profitOf(p, closePriceOf(p));
    margin += marginOf(p);
  }
  return equity - margin;
}

// ---- Records -----------------------------------------------------------------------

Json SimulatedExchange::positionJson(const Position& p) const {
  Json j = Json::object();
  j["id"] = json::toStd(p.id);
  j["accountId"] = json::toStd(p.accountId);
  j["symbol"] = json::toStd(p.symbol);
  j["side"] = json::toStd(p.side);
  j["lots"] = p.lots;
  j["entryPrice"] = p.entryPrice;
  // Open positions are priced at the moment of the call, so the same record differs between calls.
  // Closed ones report stored figures under realizedPnl and profit, with the exit price as the
  // current price.
  if (p.open()) {
    const double price = closePriceOf(p);
    j["currentPrice"] = price;
    j["unrealizedPnl"] = profitOf(p, price);
  } else {
    j["currentPrice"] = json::orNull(p.exitPrice);
    j["realizedPnl"] = p.realized;
    j["profit"] = p.realized;
  }
  j["swap"] = 0;
  j["commission"] = 0;
  j["stopLossPrice"] = json::orNull(p.stopLoss);
  j["takeProfitPrice"] = json::orNull(p.takeProfit);
  j["exitPrice"] = json::orNull(p.exitPrice);
  j["openedAt"] = json::toStd(iso(p.openedAtMs));
  j["closedAt"] = isoOrNull(p.closedAtMs);
  j["status"] = p.open() ? "OPEN" : "CLOSED";
  j["leverage"] = static_cast<qint64>(kDefaultLeverage);
  return j;
}

Json SimulatedExchange::orderJson(const Order& o) const {
  Json j = Json::object();
  j["id"] = json::toStd(o.id);
  j["accountId"] = json::toStd(o.accountId);
  j["symbol"] = json::toStd(o.symbol);
  j["side"] = json::toStd(o.side);
  j["type"] = json::toStd(o.type);
  j["lots"] = o.lots;
  j["price"] = o.price;
  j["stopLossPrice"] = json::orNull(o.stopLoss);
  j["takeProfitPrice"] = json::orNull(o.takeProfit);
  j["status"] = json::toStd(o.status);
  j["createdAt"] = json::toStd(iso(o.createdAtMs));
  // Null while the order waits; filled, rejected and cancelled orders all carry a time here.
  j["closedAt"] = isoOrNull(o.closedAtMs);
  return j;
}

Json SimulatedExchange::accountJson(const Account& a) const {
  double equity = a.balance;
  double margin = 0;
  // The sums stay unrounded until they are written out, so freeMargin is not the difference of two
  // rounded numbers.
  for (const auto& p : positions_) {
    if (p.accountId != a.id || !p.open()) continue;
    equity += profitOf(p, closePriceOf(p));
    margin += marginOf(p);
  }
  Json j = Json::object();
  j["id"] = json::toStd(a.id);
  j["accountId"] = json::toStd(a.login);
  j["type"] = json::toStd(a.type);
  j["status"] = "ACTIVE";
  j["balance"] = cents(a.balance);
  j["equity"] = cents(equity);
  j["margin"] = cents(margin);
  j["freeMargin"] = cents(equity - margin);
  // A percentage: equity 10,050 over margin 500 gives 2010. Without open positions the margin is
  // 0, and the level is reported as 0 to avoid dividing by it.
  j["marginLevel"] = margin > 0 ? cents(equity / margin * 100) : 0.0;
  j["bonus"] = 0;
  j["credit"] = 0;
  j["currency"] = "USD";
  j["leverage"] = static_cast<qint64>(kDefaultLeverage);
  j["groupId"] = a.type == u"DEMO" ? "demo-standard" : "live-standard";
  j["mt5"] = Json{{"status", "ACTIVE"},
                  {"login", json::toStd(a.login)},
                  {"server", a.type == u"DEMO" ? "Quovana-Demo" : "Quovana-Live"}};
  j["createdAt"] = json::toStd(iso(a.createdAtMs));
  return j;
}

Json SimulatedExchange::balanceFrame(const QString& accountId) const {
  for (const auto& a : accounts_) {
    if (a.id != accountId) continue;
    // Copies from the full account record instead of computing again, so the pushed and the
    // requested figures agree. An unknown account yields an empty object.
    const Json account = accountJson(a);
    Json data = Json::object();
    for (const char* key : {"balance", "equity", "margin", "freeMargin", "marginLevel", "bonus", "credit"}) {
      data[key] = account[key];
    }
    return Json{{"type", "account_balance_update"}, {"accountId", json::toStd(accountId)}, {"data", data}};
  }
  return Json::object();
}

// ---- Accounts ----------------------------------------------------------------------

QString SimulatedExchange::nextId() {
  // One counter serves accounts, orders, positions and transactions, so an id is unique across all
  // of them. The number is written in hex and padded to 24 digits: 26 becomes "1a" after 22 zeros.
  // Attempts that are refused after an id was taken leave gaps.
  return QString::number(nextId_++, 16).rightJustified(24, u'0');
}

SimulatedExchange::Account& SimulatedExchange::addAccount(const QString& userId, const QString& type, double balance) {
  // The size is read before the account is added, so the logins run 5100000, 5100037, 5100074 and
  // so on.
  accounts_.push_back(Account{.id = nextId(),
                              .login = QString::number(5100000 + accounts_.size() * 37),
                              .userId = userId,
                              .type = type,
                              .balance = balance,
                              .createdAtMs = clock_.nowMs()});
  // The opening balance gets a deposit row so that the transaction history accounts for the money.
  // An account that starts at 0 gets none.
  if (balance > 0)
    transactions_.push_back({nextId(), accounts_.back().id, QStringLiteral("DEPOSIT"), balance, clock_.nowMs()});
  return accounts_.back();
}

// Call this once per user: unlike createAccount(), it does not look for accounts the user already
// holds.
void SimulatedExchange::openAccounts(const QString& userId, double liveBalance, double demoBalance) {
  addAccount(userId, QStringLiteral("LIVE"), liveBalance);
  addAccount(userId, QStringLiteral("DEMO"), demoBalance);
}

SimAnswer SimulatedExchange::createAccount(const QString& userId, const QString& type) {
  const QString t = type.trimmed().toUpper();
  if (t != u"LIVE" && t != u"DEMO") return SimAnswer::error(400, QStringLiteral("Invalid account type"));
  // A user may hold one account of each type; a second request for the same type answers 409.
  const bool held = std::any_of(accounts_.begin(), accounts_.end(),
                                [&](const Account& a) { return a.userId == userId && a.type == t; });
  if (held) {
    return SimAnswer::error(409, t == u"LIVE" ? QStringLiteral("You already have a Live account")
                                              : QStringLiteral("You already have a Demo account"));
  }
  // A demo account starts with 10,000 to trade with. A live one starts empty and needs a deposit.
  const Account& a = addAccount(userId, t, t == u"DEMO" ? 10000 : 0);
  return SimAnswer{200, Json{{"success", true}, {"data", accountJson(a)}}, {}};
}

Json SimulatedExchange::accountList(const QString& userId) const {
  Json list = Json::array();
  for (const auto& a : accounts_) {
    if (a.userId == userId) list.push_back(accountJson(a));
  }
  return list;
}

bool SimulatedExchange::ownsAccount(const QString& userId, const QString& accountId) const {
  return std::any_of(accounts_.begin(), accounts_.end(),
                     [&](const Account& a) { return a.userId == userId && a.id == accountId; });
}

// Both ids must match, so another user's account looks the same as one that does not exist, and
// callers answer 404 for both.
SimulatedExchange::Account* SimulatedExchange::accountOf(const QString& userId, const QString& accountId) {
  for (auto& a : accounts_) {
    if (a.userId == userId && a.id == accountId) return &a;
  }
  return nullptr;
}

Json SimulatedExchange::transactions(const QString& userId, const QString& accountId) const {
  Json items = Json::array();
  // Rows are appended as they happen, so walking backwards lists the newest first. An empty
  // accountId covers all of the user's accounts, and the ownership test keeps other users' rows
  // out even when their account id is given.
  for (auto it = transactions_.rbegin(); it != transactions_.rend(); ++it) {
    if (!accountId.isEmpty() && it->accountId != accountId) continue;
    if (!ownsAccount(userId, it->accountId)) continue;
    Json row{{"id", json::toStd(it->id)},
             {"forexAccountId", json::toStd(it->accountId)},
             {"type", json::toStd(it->type)},
             {"amount", it->amount},
             {"currency", "USD"},
             {"status", json::toStd(it->status)},
             {"description", it->type == u"DEPOSIT" ? "Deposit" : "Withdrawal"},
             {"createdAt", json::toStd(iso(it->atMs))}};
    // The metadata names the account, so a row listed among every account's rows stays with its own.
    row["metadata"] = Json{{"forexAccountId", json::toStd(it->accountId)}};
    // Gateway payments and withdrawals carry a reference for the client to follow. Opening
    // balances and direct deposits have neither a gateway nor a method, so they keep the plain
    // metadata set above.
    if (!it->gateway.isEmpty()) {
      row["referenceId"] = json::toStd(it->id);
      row["metadata"] = Json{{"gateway", json::toStd(it->gateway)}, {"forexAccountId", json::toStd(it->accountId)}};
    } else if (!it->method.isEmpty()) {
      row["referenceId"] = json::toStd(it->id);
      row["metadata"] = Json{{"method", json::toStd(it->method)}, {"forexAccountId", json::toStd(it->accountId)}};
    }
    items.push_back(row);
  }
  return Json{{"items", items}, {"total", items.size()}};
}

SimAnswer SimulatedExchange::deposit(const QString& userId, const QString& accountId, double amount) {
  Account* a = accountOf(userId, accountId);
  if (!a) return SimAnswer::error(404, QStringLiteral("Account not found"));
  // Written as a negated comparison so that NaN is refused as well: a test for amount <= 0 would
  // be false for NaN and let it through.
  if (!(amount > 0) || amount > 1'000'000) return SimAnswer::error(400, QStringLiteral("Invalid amount"));
  // The balance changes before balanceFrame() is built in the return below, so the push shows the
  // new amount.
  a->balance += amount;
  const QString reference = nextId();
  transactions_.push_back({reference, a->id, QStringLiteral("DEPOSIT"), amount, clock_.nowMs()});
  return SimAnswer{200,
                   Json{{"success", true},
                        {"status", "COMPLETED"},
                        {"reference", json::toStd(reference)},
                        {"message", "Deposit completed"}},
                   {{a->id, balanceFrame(a->id)}}};
}

SimAnswer SimulatedExchange::startGatewayDeposit(const QString& userId, const QString& accountId, double amount,
                                                 const QString& gateway, const QString& key) {
  // The key covers the whole start, so a client that repeats the request gets the first payment
  // page and reference back instead of a second pending payment.
  return once(userId, key, [&] { return startGatewayDepositOnce(userId, accountId, amount, gateway); });
}

SimAnswer SimulatedExchange::startGatewayDepositOnce(const QString& userId, const QString& accountId, double amount,
                                                     const QString& gateway) {
  Account* a = accountOf(userId, accountId);
  if (!a) return SimAnswer::error(404, QStringLiteral("Account not found"));
  if (!(amount > 0) || amount > 1'000'000) return SimAnswer::error(400, QStringLiteral("Invalid amount"));
  // CoinsBuy references carry "+", "/" and "=" as the real gateway's do, so a client
  // that sends one unencoded asks for a payment that does not exist.
  const QString reference = gateway == u"coinsbuy" ? QStringLiteral("CB+%1/0010=").arg(nextId()) : nextId();
  // The row waits as PENDING and the balance is untouched, so no balance push goes out here.
  // settleDueDeposits() credits the money later.
  transactions_.push_back(
      {reference, a->id, QStringLiteral("DEPOSIT"), amount, clock_.nowMs(), QStringLiteral("PENDING"), gateway});
  // ".invalid" never resolves: the client shows its load-error panel and follows the payment by polling.
  const QString page =
      QStringLiteral("https://checkout.sim-gateway.invalid/%1/pay/%2").arg(gateway, pathSegment(reference));
  return SimAnswer{
      200,
      Json{{"success", true},
           {"data",
            Json{{"paymentUrl", json::toStd(page)}, {"reference", json::toStd(reference)}, {"status", "PENDING"}}}},
      {}};
}

// Has to be called from outside for gateway money to arrive; asking for a payment's status does
// not settle it.
std::vector<SimPush> SimulatedExchange::settleDueDeposits() {
  std::vector<SimPush> pushes;
  const qint64 now = clock_.nowMs();
  for (Transaction& t : transactions_) {
    // A payment is due once kGatewaySettleMs has passed, that exact moment included. Cancelled
    // ones are skipped by their status, and withdrawals by their empty gateway, so those stay
    // PENDING.
    if (t.gateway.isEmpty() || t.status != u"PENDING" || t.atMs + kGatewaySettleMs > now) continue;
    // Marking the row done is what prevents a second credit on the next call.
    t.status = QStringLiteral("COMPLETED");
    for (Account& a : accounts_) {
      if (a.id != t.accountId) continue;
      a.balance = cents(a.balance + t.amount);
      pushes.push_back({a.id, balanceFrame(a.id)});
    }
  }
  return pushes;
}

// Returns an index, which suits both the const status query and the cancel that edits the row. A
// payment on another user's account is reported as not found, like an unknown reference.
std::optional<size_t> SimulatedExchange::gatewayDepositOf(const QString& userId, const QString& reference) const {
  for (size_t i = 0; i < transactions_.size(); ++i) {
    const Transaction& t = transactions_[i];
    if (t.id == reference && !t.gateway.isEmpty() && ownsAccount(userId, t.accountId)) return i;
  }
  return std::nullopt;
}

SimAnswer SimulatedExchange::gatewayDepositStatus(const QString& userId, const QString& reference) const {
  const std::optional<size_t> found = gatewayDepositOf(userId, reference);
  if (!found) return SimAnswer::error(404, QStringLiteral("Payment not found"));
  const QString& held = transactions_[*found].status;
  // The list of transactions says COMPLETED where the payment status says PAID; PENDING and
  // CANCELLED are the same in both.
  const QString status = held == u"COMPLETED" ? QStringLiteral("PAID") : held;
  return SimAnswer{200, Json{{"reference", json::toStd(reference)}, {"status", json::toStd(status)}}, {}};
}

SimAnswer SimulatedExchange::cancelGatewayDeposit(const QString& userId, const QString& reference) {
  const std::optional<size_t> found = gatewayDepositOf(userId, reference);
  if (!found) return SimAnswer::error(404, QStringLiteral("Payment not found"));
  Transaction& t = transactions_[*found];
  // A payment that has already settled stays COMPLETED and keeps its credit. The answer still
  // reports success, so the caller has to read the status to learn whether the cancel took effect.
  if (t.status == u"PENDING") t.status = QStringLiteral("CANCELLED");
  return SimAnswer{200, Json{{"success", true}, {"status", json::toStd(t.status)}}, {}};
}

SimAnswer SimulatedExchange::withdraw(const QString& userId, const QString& accountId, double amount,
                                      const QString& method, const QString& key) {
  // Without the key a repeated request would take the money twice, since the balance is reduced at
  // once.
  return once(userId, key, [&] { return withdrawOnce(userId, accountId, amount, method); });
}

SimAnswer SimulatedExchange::withdrawOnce(const QString& userId, const QString& accountId, double amount,
                                          const QString& method) {
  Account* a = accountOf(userId, accountId);
  if (!a) return SimAnswer::error(404, QStringLiteral("Account not found"));
  if (!(amount > 0)) return SimAnswer::error(400, QStringLiteral("Invalid amount"));
  // The limit is free margin rather than balance, so money that backs open positions cannot leave.
  // With balance 1000, margin 300 and no open profit or loss, 700 is the most that passes.
  if (amount > freeMargin(a->id) + kEpsilon) return SimAnswer::error(400, QStringLiteral("Not enough free margin"));
  // The amount is taken now although the request stays PENDING, so two requests in a row cannot
  // both spend the same money.
  a->balance = cents(a->balance - amount);
  const QString reference = nextId();
  transactions_.push_back({.id = reference,
                           .accountId = a->id,
                           .type = QStringLiteral("WITHDRAW"),
                           .amount = amount,
                           .atMs = clock_.nowMs(),
                           .status = QStringLiteral("PENDING"),
                           .gateway = QString(),
                           .method = method.trimmed().toUpper()});
  return SimAnswer{200,
                   Json{{"success", true},
                        {"status", "PENDING"},
                        {"reference", json::toStd(reference)},
                        {"message", "Withdrawal request received"}},
                   {{a->id, balanceFrame(a->id)}}};
}

// ---- Positions and orders ----------------------------------------------------------

SimAnswer SimulatedExchange::positions(const QString& userId, const QString& accountId, const QString& status) const {
  if (!ownsAccount(userId, accountId)) return SimAnswer::error(404, QStringLiteral("Account not found"));
  // "OPEN" and "CLOSED" filter; any other text, the empty one included, lists all positions of the
  // account.
  const QString wanted = status.trimmed().toUpper();
  Json list = Json::array();
  for (auto it = positions_.rbegin(); it != positions_.rend(); ++it) {
    if (it->accountId != accountId) continue;
    if (wanted == u"OPEN" && !it->open()) continue;
    if (wanted == u"CLOSED" && it->open()) continue;
    list.push_back(positionJson(*it));
  }
  return SimAnswer{200, Json{{"positions", list}}, {}};
}

Json SimulatedExchange::openPositionsFrame(const QString& userId) const {
  Json list = Json::array();
  for (const Position& p : positions_) {
    // Gathers open positions from all of the user's accounts, oldest first, whereas positions()
    // covers one account, newest first.
    if (p.open() && ownerOf(p.accountId) == userId) list.push_back(positionJson(p));
  }
  return Json{{"type", "position_update"}, {"data", list}};
}

SimAnswer SimulatedExchange::orders(const QString& userId, const QString& accountId, const QString& status) const {
  if (!ownsAccount(userId, accountId)) return SimAnswer::error(404, QStringLiteral("Account not found"));
  const QString wanted = status.trimmed().toUpper();
  Json list = Json::array();
  for (auto it = orders_.rbegin(); it != orders_.rend(); ++it) {
    if (it->accountId != accountId) continue;
    const bool pending = it->status == u"OPEN";
    // "PENDING" is accepted as another name for the stored "OPEN". Any other status must equal the
    // stored one, such as "FILLED", and an empty one lists all orders.
    if ((wanted == u"OPEN" || wanted == u"PENDING") && !pending) continue;
    if (!wanted.isEmpty() && wanted != u"OPEN" && wanted != u"PENDING" && it->status != wanted) continue;
    list.push_back(orderJson(*it));
  }
  return SimAnswer{200, Json{{"orders", list}}, {}};
}

QString SimulatedExchange::ownerOf(const QString& accountId) const {
  for (const auto& a : accounts_) {
    if (a.id == accountId) return a.userId;
  }
  return {};
}

int SimulatedExchange::openPositionCount(const QString& accountId) const {
  return static_cast<int>(std::count_if(positions_.begin(), positions_.end(),
                                        [&](const Position& p) { return p.accountId == accountId && p.open(); }));
}

// Runs an action at most once per user and key for as long as the key is remembered. The slot does
// not name the action, so a key reused for a different request returns the first one's answer;
// clients need a fresh key for each new intent. Without a key the action runs each time.
SimAnswer SimulatedExchange::once(const QString& userId, const QString& key, const std::function<SimAnswer()>& run) {
  if (key.isEmpty()) return run();
  // The control character keeps the two parts apart: user "ab" with key "c" and user "a" with key
  // "bc" would otherwise share a slot.
  const QString slot = userId + u'\x1f' + key;
  if (const auto it = answered_.constFind(slot); it != answered_.constEnd()) return *it;  // no pushes: nothing happened
  SimAnswer answer = run();
  // Refusals with a 4xx status are remembered too, so a corrected request needs a new key. Server
  // errors are not, so the same key can be tried again.
  if (answer.status < 500) {
    answered_.insert(slot, SimAnswer{answer.status, answer.body, {}});
    answeredOrder_.push_back(slot);
    // Drops the oldest answer first. A slot that is present returns early above, so it enters both
    // containers once and they hold the same set; a replay does not extend its life.
    if (answeredOrder_.size() > kIdempotencyMemory) {
      answered_.remove(answeredOrder_.front());
      answeredOrder_.pop_front();
    }
  }
  return answer;
}

// For a buy the stop must lie below the reference and the target above it, and the reverse for a
// sell. Equality is refused, because advancePrices() treats a touched level as hit. The caller
// picks the reference: the closing price for a position, the order's own price for a pending
// order.
std::optional<QString> SimulatedExchange::levelError(const QString& side, double reference, std::optional<double> sl,
                                                     std::optional<double> tp) const {
  const bool buy = side == u"BUY";
  if (sl && (buy ? *sl >= reference : *sl <= reference)) return QStringLiteral("Invalid stop loss");
  if (tp && (buy ? *tp <= reference : *tp >= reference)) return QStringLiteral("Invalid take profit");
  return std::nullopt;
}

std::vector<SimPush> SimulatedExchange::openWithPushes(Position p) {
  // The position joins the list before the frames are built, because balanceFrame() takes its
  // margin from that list.
  positions_.push_back(std::move(p));
  const Position& opened = positions_.back();
  return {{opened.accountId, Json{{"type", "position_update"}, {"data", Json::array({positionJson(opened)})}}},
          {opened.accountId, Json{{"type", "position_opened"}, {"data", positionJson(opened)}}},
          {opened.accountId, balanceFrame(opened.accountId)}};
}

// The caller must have checked that the position is open, since a second run would add the profit
// to the balance again. The record stays in positions_ as history.
std::vector<SimPush> SimulatedExchange::closeWithPushes(Position& p, double price) {
  p.realized = profitOf(p, price);
  p.exitPrice = price;
  p.closedAtMs = clock_.nowMs();
  // The realized result moves into the balance before balanceFrame() runs. As the position no
  // longer counts as open, its profit is not added a second time to the equity.
  for (auto& a : accounts_) {
    if (a.id == p.accountId) a.balance = cents(a.balance + p.realized);
  }
  return {{p.accountId, Json{{"type", "position_update"}, {"data", Json::array({positionJson(p)})}}},
          {p.accountId, balanceFrame(p.accountId)}};
}

// All checks come before the first change to the lists, so a refused order leaves no trace in
// orders_ or positions_. Market orders become a position at once, while the others wait for
// advancePrices().
SimAnswer SimulatedExchange::placeOrder(const QString& userId, const Json& body, const QString& key) {
  return once(userId, key, [&]() -> SimAnswer {
    const QString accountId = json::text(json::find(body, "accountId"));
    if (!accountOf(userId, accountId)) return SimAnswer::error(404, QStringLiteral("Account not found"));
    const QString symbol = upperSymbol(body);
    const Market* m = market(symbol);
    if (!m) return SimAnswer::error(400, QStringLiteral("Unknown symbol"));
    const QString side = json::text(json::find(body, "side")).trimmed().toUpper();
    if (side != u"BUY" && side != u"SELL") return SimAnswer::error(400, QStringLiteral("Invalid side"));
    const QString rawType = json::text(json::find(body, "type"), QStringLiteral("MARKET")).trimmed().toUpper();
    // Looks for the word inside the text, so "BUY_LIMIT" counts as LIMIT and "SELL_STOP" as STOP;
    // the direction still comes from "side". LIMIT is tested first, so "STOP_LIMIT" is handled as
    // a plain limit order.
    const QString type = rawType.contains(u"LIMIT")  ? QStringLiteral("LIMIT")
                         : rawType.contains(u"STOP") ? QStringLiteral("STOP")
                         : rawType == u"MARKET"      ? QStringLiteral("MARKET")
                                                     : QString();
    if (type.isEmpty()) return SimAnswer::error(400, QStringLiteral("Invalid order type"));
    const double lots = json::numberOrZero(json::find(body, "lots"));
    // Division by the step rarely gives an exact whole number, so the test below allows a distance
    // of 1e-6. With a step of 0.01, 0.07 lots is about 7 steps and passes, while 0.015 is 1.5
    // steps and fails. The negated comparison also refuses NaN.
    const double steps = lots / m->lotStep;
    if (!(lots >= m->minLot - kEpsilon) || lots > m->maxLot + kEpsilon || std::abs(steps - std::round(steps)) > 1e-6) {
      return SimAnswer::error(400, QStringLiteral("Invalid volume"));
    }
    if (auto error = malformedLevels(body)) return SimAnswer::error(400, *error);
    const auto sl = positiveLevel(body, "stopLossPrice");
    const auto tp = positiveLevel(body, "takeProfitPrice");
    const SimQuote q = quote(symbol);
    const bool buy = side == u"BUY";

    if (type == u"MARKET") {
      // Levels are measured from the price the position would close at, not from its entry. With
      // bid 1.08494 and ask 1.08506, a buy with its stop at 1.08500 lies below the entry, yet the
      // next check would close it, so it is refused.
      if (auto error = levelError(side, buy ? q.bid : q.ask, sl, tp)) return SimAnswer::error(400, *error);
      Position p{.id = nextId(),
                 .accountId = accountId,
                 .symbol = m->symbol,
                 .side = side,
                 .lots = lots,
                 .entryPrice = buy ? q.ask : q.bid,
                 .stopLoss = sl,
                 .takeProfit = tp,
                 .openedAtMs = clock_.nowMs()};
      // Tested before the position joins the list, so its margin is counted once, and in the same
      // way as for a pending order that fills.
      if (marginOf(p) > freeMargin(accountId) + kEpsilon)
        return SimAnswer::error(400, QStringLiteral("Not enough money"));
      // The order history keeps a market order too, filled at once at the position's price.
      orders_.push_back(Order{.id = nextId(),
                              .accountId = accountId,
                              .symbol = m->symbol,
                              .side = side,
                              .type = type,
                              .lots = lots,
                              .price = p.entryPrice,
                              .stopLoss = sl,
                              .takeProfit = tp,
                              .status = QStringLiteral("FILLED"),
                              .createdAtMs = p.openedAtMs,
                              .closedAtMs = p.openedAtMs});
      // Taken before the position is moved into the list two steps further down, when p must no
      // longer be read.
      Json data = positionJson(p);
      data["positionId"] = json::toStd(p.id);
      SimAnswer answer{200, Json{{"success", true}, {"message", "Order executed"}, {"data", data}}, {}};
      answer.pushes = openWithPushes(std::move(p));
      return answer;
    }
    const auto price = positiveLevel(body, "price");
    if (!price) return SimAnswer::error(400, QStringLiteral("Invalid price"));
    const bool limit = type == u"LIMIT";
    // The reverse of the fill test in advancePrices(): a pending order must not be reached yet.
    // With the ask at 1.08506 a buy limit at 1.0860 would fill at once, so it is refused as an
    // invalid price.
    const bool valid = buy ? (limit ? *price < q.ask : *price > q.ask) : (limit ? *price > q.bid : *price < q.bid);
    if (!valid) return SimAnswer::error(400, QStringLiteral("Invalid price"));
    if (auto error = levelError(side, *price, sl, tp)) return SimAnswer::error(400, *error);
    // The price is rounded to the market's decimals after the checks above. Margin is not looked
    // at here; if it is short when the price is reached, the order ends as REJECTED.
    Order o{.id = nextId(),
            .accountId = accountId,
            .symbol = m->symbol,
            .side = side,
            .type = type,
            .lots = lots,
            .price = round(*m, *price),
            .stopLoss = sl,
            .takeProfit = tp,
            .createdAtMs = clock_.nowMs()};
    orders_.push_back(o);
    return SimAnswer{200,
                     Json{{"success", true}, {"message", "Order placed"}, {"data", orderJson(o)}},
                     {{accountId, Json{{"type", "order_update"}, {"data", orderJson(o)}}}}};
  });
}

SimulatedExchange::Position* SimulatedExchange::positionOf(const QString& userId, const QString& accountId,
                                                           const QString& positionId) {
  // The account check proves that the user owns the account; the position must then belong to that
  // same account, not just to the same user.
  if (!accountOf(userId, accountId)) return nullptr;
  for (auto& p : positions_) {
    if (p.id == positionId && p.accountId == accountId) return &p;
  }
  return nullptr;
}

SimAnswer SimulatedExchange::modifyPosition(const QString& userId, const Json& body, const QString& key) {
  return once(userId, key, [&]() -> SimAnswer {
    Position* p =
        positionOf(userId, json::text(json::find(body, "accountId")), json::text(json::find(body, "positionId")));
    if (!p) return SimAnswer::error(404, QStringLiteral("Position not found"));
    if (!p->open()) return SimAnswer::error(409, QStringLiteral("Position is not open"));
    // Null (or absent) removes a level.
    if (auto error = malformedLevels(body)) return SimAnswer::error(400, *error);
    const auto sl = positiveLevel(body, "stopLossPrice");
    const auto tp = positiveLevel(body, "takeProfitPrice");
    // Checked against the current closing price, not the entry, so a stop may be moved past the
    // entry to lock in a profit.
    if (auto error = levelError(p->side, closePriceOf(*p), sl, tp)) return SimAnswer::error(400, *error);
    // Both levels are replaced together, so a client that changes one has to send the other again
    // or lose it.
    p->stopLoss = sl;
    p->takeProfit = tp;
    return SimAnswer{200,
                     Json{{"success", true}, {"message", "Position modified"}, {"data", positionJson(*p)}},
                     {{p->accountId, Json{{"type", "position_update"}, {"data", Json::array({positionJson(*p)})}}}}};
  });
}

SimAnswer SimulatedExchange::closePosition(const QString& userId, const Json& body, const QString& key) {
  return once(userId, key, [&]() -> SimAnswer {
    Position* p =
        positionOf(userId, json::text(json::find(body, "accountId")), json::text(json::find(body, "positionId")));
    if (!p) return SimAnswer::error(404, QStringLiteral("Position not found"));
    if (!p->open()) return SimAnswer::error(409, QStringLiteral("Position is not open"));
    SimAnswer answer;
    // Closing comes before the body is built, so the answer shows the exit price and realized
    // profit. The whole position is closed; no part of it can be left open.
    answer.pushes = closeWithPushes(*p, closePriceOf(*p));
    answer.body = Json{{"success", true}, {"message", "Position closed"}, {"data", positionJson(*p)}};
    return answer;
  });
}

SimAnswer SimulatedExchange::bulkClose(const QString& userId, const Json& body, const QString& key) {
  return once(userId, key, [&]() -> SimAnswer {
    const QString accountId = json::text(json::find(body, "accountId"));
    if (!accountOf(userId, accountId)) return SimAnswer::error(404, QStringLiteral("Account not found"));
    const Json* ids = json::find(body, "positionIds");
    if (!ids || !ids->is_array()) return SimAnswer::error(400, QStringLiteral("positionIds must be a list"));
    Json successful = Json::array();
    Json failed = Json::array();
    Json closed = Json::array();
    for (const Json& item : *ids) {
      const QString id = json::text(&item);
      Position* p = positionOf(userId, accountId, id);
      // One bad id does not stop the rest. An id listed twice succeeds the first time and fails
      // the second, because the position is closed by then.
      if (!p || !p->open()) {
        failed.push_back(Json{{"id", json::toStd(id)}, {"reason", "Position is not open"}});
        continue;
      }
      // The pushes for the single position are dropped on purpose: one position frame with all the
      // closed records and one balance frame follow at the end.
      closeWithPushes(*p, closePriceOf(*p));
      successful.push_back(json::toStd(id));
      closed.push_back(positionJson(*p));
    }
    // For the ids A, A and B, both open at first, the text reads "Closed 2 of 3 position(s)". The
    // answer reports success even when nothing was closed, so the result lists are what to read.
    const QString message = QStringLiteral("Closed %1 of %2 position(s)").arg(successful.size()).arg(ids->size());
    SimAnswer answer{200,
                     Json{{"success", true},
                          {"data", Json{{"results", Json{{"successful", successful}, {"failed", failed}}},
                                        {"message", json::toStd(message)}}}},
                     {}};
    if (!closed.empty()) {
      answer.pushes.push_back({accountId, Json{{"type", "position_update"}, {"data", closed}}});
      answer.pushes.push_back({accountId, balanceFrame(accountId)});
    }
    return answer;
  });
}

SimAnswer SimulatedExchange::cancelOrder(const QString& userId, const QString& orderId, const QString& key) {
  return once(userId, key, [&]() -> SimAnswer {
    for (auto& o : orders_) {
      // An order on another user's account is skipped and ends in the same 404 as an unknown id.
      if (o.id != orderId || !ownsAccount(userId, o.accountId)) continue;
      // Filled, rejected and cancelled orders are final. Without this check a cancel could
      // overwrite the record of an order that already opened a position.
      if (o.status != u"OPEN") return SimAnswer::error(409, QStringLiteral("Order is not pending"));
      o.status = QStringLiteral("CANCELLED");
      o.closedAtMs = clock_.nowMs();
      // No balance frame is sent, because a pending order holds no margin and cancelling it leaves
      // the account's figures as they were.
      return SimAnswer{200,
                       Json{{"success", true}, {"message", "Order cancelled"}},
                       {{o.accountId, Json{{"type", "order_update"}, {"data", orderJson(o)}}}}};
    }
    return SimAnswer::error(404, QStringLiteral("Order not found"));
  });
}

}  // namespace qv::backend
