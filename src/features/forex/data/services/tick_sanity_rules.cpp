/*
 * Turns a raw tick into one that may be stored, or refuses it. fxAcceptIncomingTick looks up the
 * symbol's last quote, has fxEvaluateAndMergeTick repair the prices and test the jump, then drops
 * a near-identical repeat. The caller owns the quote map, which changes only after both tests
 * pass, so refused ticks never shift the base for later ones.
 */
#include "features/forex/data/services/tick_sanity_rules.h"

#include <cmath>

#include "core/utils/symbol_text.h"

namespace qv {

namespace {

// The quote currency of a six-letter pair.
std::optional<QString> sixCharQuote(const QString& text) {
  const QString s = normalizeForexSymbol(text);
  if (!isSixAsciiLetters(s)) return std::nullopt;
  return s.right(3);
}

bool finite(double v) {
  return std::isfinite(v);
}

}  // namespace

std::optional<FxBidAskMid> fxCoerceBidAskMid(double bid, double ask, double price) {
  if (!finite(bid) || !finite(ask) || !finite(price)) return std::nullopt;
  if (bid <= 0 || ask <= 0) return std::nullopt;
  if (bid > ask) std::swap(bid, ask);
  const double midpoint = (bid + ask) / 2;
  double mid = price > 0 ? price : midpoint;
  // A price outside the spread gives way to the midpoint: bid 1.10, ask 1.12 and price 1.20 give
  // mid 1.11.
  if (mid < bid || mid > ask) mid = midpoint;
  return FxBidAskMid{bid, ask, mid};
}

double fxMaxJumpRatioForSymbol(const QString& symbol) {
  const QString s = normalizeForexSymbol(symbol);
  for (const char* metal : {"XAU", "XAG", "XPT", "XPD"}) {
    if (s.startsWith(QLatin1String(metal))) return 0.05;
  }
  if (s.contains(QLatin1String("BTC")) || s.contains(QLatin1String("ETH"))) return 0.08;
  static const QStringList kEmerging = {"TRY", "ZAR", "MXN", "INR", "HUF", "PLN", "CZK", "CNY", "HKD", "SGD", "BRL"};
  // Only the quote side counts here, and this test precedes the JPY one: USDTRY gets 0.04, while
  // TRYUSD falls through to 0.025.
  if (auto quote = sixCharQuote(s); quote && kEmerging.contains(*quote)) return 0.04;
  if (s.contains(QLatin1String("JPY"))) return 0.03;
  if (isSixAsciiLetters(s)) return 0.025;
  return 0.05;
}

std::optional<FxAcceptedTick> fxEvaluateAndMergeTick(const std::optional<FxLastQuote>& last, const ForexPriceTick& tick,
                                                     const QString& key, const Clock& clock) {
  const qint64 now = clock.nowMs();
  // A missing side takes the price, so a tick with only a price gets zero spread.
  const double rawBid = tick.bid.value_or(tick.price);
  const double rawAsk = tick.ask.value_or(tick.price);
  const auto coerced = fxCoerceBidAskMid(rawBid, rawAsk, tick.price);
  if (!coerced) return std::nullopt;
  const double spread = std::max(0.0, coerced->ask - coerced->bid);

  // Once the last quote is 4000 ms old a move of any size passes, so a lasting shift in price
  // cannot block the symbol for good.
  if (last && finite(last->mid) && last->mid > 0 && std::llabs(now - last->acceptedAtMs) < kFxJumpWindowMs) {
    const double move = std::fabs(coerced->mid - last->mid) / last->mid;
    // For EURUSD with a last mid of 1.1000, the 0.025 limit refuses a mid of 1.1300 (move 0.027).
    if (move > fxMaxJumpRatioForSymbol(key)) return std::nullopt;
  }

  ForexPriceTick merged = tick;
  merged.price = coerced->mid;
  merged.bid = coerced->bid;
  merged.ask = coerced->ask;
  merged.spread = spread;
  merged.timestamp = tick.timestamp.value_or(now);
  merged.source = QStringLiteral("unknown");
  return FxAcceptedTick{std::move(merged), FxLastQuote{coerced->bid, coerced->ask, coerced->mid, now}};
}

bool fxQuoteVisuallyRedundant(const FxLastQuote& last, double bid, double ask, double mid, const Clock& clock) {
  if (!(last.mid > 0) || !(mid > 0)) return false;
  if (clock.nowMs() - last.acceptedAtMs >= kFxRedundantWindowMs) return false;
  constexpr double kSame = 1e-9;
  return std::fabs(last.mid - mid) / last.mid < kSame &&
         std::fabs(last.bid - bid) / std::max(last.bid, 1e-12) < kSame &&
         std::fabs(last.ask - ask) / std::max(last.ask, 1e-12) < kSame;
}

std::optional<ForexPriceTick> fxAcceptIncomingTick(QHash<QString, FxLastQuote>& lastQuotes, const ForexPriceTick& tick,
                                                   const Clock& clock) {
  const QString key = normalizeForexSymbol(tick.symbol);
  if (key.isEmpty()) return std::nullopt;
  const auto found = lastQuotes.constFind(key);
  const std::optional<FxLastQuote> last =
      found == lastQuotes.constEnd() ? std::nullopt : std::optional<FxLastQuote>(*found);
  auto accepted = fxEvaluateAndMergeTick(last, tick, key, clock);
  if (!accepted) return std::nullopt;
  const FxLastQuote& quote = accepted->quote;
  // Dropped repeats do not renew the acceptance time, so an unchanged price gets through again
  // after 650 ms.
  if (last && fxQuoteVisuallyRedundant(*last, quote.bid, quote.ask, quote.mid, clock)) return std::nullopt;
  lastQuotes.insert(key, quote);

  ForexPriceTick out = std::move(accepted->tick);
  out.symbol = key;
  // Replaces the "unknown" set during the merge.
  out.source = tick.source;
  return out;
}

}  // namespace qv
