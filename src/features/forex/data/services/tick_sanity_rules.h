#pragma once
// Sanity rules that every price tick passes before it may move a symbol's latest
// price: bid, ask and mid made coherent, a jump too large for the symbol's class
// refused, and a quote that repeats the last one within 650 ms dropped.

#include <QHash>
#include <QString>
#include <optional>

#include "core/time/clock.h"
#include "features/forex/data/models/forex_price_tick.h"

namespace qv {

struct FxBidAskMid {
  double bid = 0;
  double ask = 0;
  double mid = 0;
  bool operator==(const FxBidAskMid&) const = default;
};

// The last accepted quote of one symbol.
struct FxLastQuote {
  double bid = 0;
  double ask = 0;
  double mid = 0;
  qint64 acceptedAtMs = 0;  // local epoch ms at acceptance
  bool operator==(const FxLastQuote&) const = default;
};

struct FxAcceptedTick {
  ForexPriceTick tick;
  FxLastQuote quote;
};

// A refused tick (jump, redundant repeat) leaves the last quote alone for this long.
inline constexpr qint64 kFxJumpWindowMs = 4000;
inline constexpr qint64 kFxRedundantWindowMs = 650;

// Bid and ask in order with a mid inside them; none when a value is not finite or
// bid or ask is not positive.
std::optional<FxBidAskMid> fxCoerceBidAskMid(double bid, double ask, double price);
// The largest relative move of the mid accepted within the jump window.
double fxMaxJumpRatioForSymbol(const QString& symbol);
// Coerces the tick and checks it against the last quote; none when refused.
std::optional<FxAcceptedTick> fxEvaluateAndMergeTick(const std::optional<FxLastQuote>& last, const ForexPriceTick& tick,
                                                     const QString& key, const Clock& clock = Clock::system());
// True when the quote repeats `last` within the redundancy window.
bool fxQuoteVisuallyRedundant(const FxLastQuote& last, double bid, double ask, double mid,
                              const Clock& clock = Clock::system());
// The accept step of the price socket and its poll: the tick to store and publish
// (symbol trimmed and upper-cased, source kept), or none. Moves `lastQuotes` only
// for an accepted tick.
std::optional<ForexPriceTick> fxAcceptIncomingTick(QHash<QString, FxLastQuote>& lastQuotes, const ForexPriceTick& tick,
                                                   const Clock& clock = Clock::system());

}  // namespace qv
