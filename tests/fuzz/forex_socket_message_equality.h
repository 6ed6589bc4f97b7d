/*
 * Compares two optional messages from the outside in: presence first, then the variant's
 * alternative, then the fields of that alternative. sameMessage is the entry point and hands
 * prices and balances to sameTick and sameBalance, which pass their numbers to sameBits. It only
 * returns a verdict; reporting or stopping is left to the caller.
 */
#pragma once
// Exact equality of two decoded socket messages, for the differential checks of the
// fast price reader against the lenient one: numbers compare bit for bit (so 0 and
// -0 differ), texts as they are.

#include <bit>
#include <cstdint>
#include <optional>

#include "features/forex/data/services/forex_socket_message.h"

namespace qv::test {

inline bool sameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// After the presence test an empty a means b is empty too, so the dereference happens only when
// both hold a number.
inline bool sameBits(const std::optional<double>& a, const std::optional<double>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || sameBits(*a, *b);
}

// The source label counts as well, so equal prices under different sources are different ticks.
inline bool sameTick(const ForexPriceTick& a, const ForexPriceTick& b) {
  return a.symbol == b.symbol && sameBits(a.price, b.price) && sameBits(a.bid, b.bid) && sameBits(a.ask, b.ask) &&
         sameBits(a.spread, b.spread) && sameBits(a.change, b.change) && sameBits(a.changePercent, b.changePercent) &&
         sameBits(a.high, b.high) && sameBits(a.low, b.low) && sameBits(a.volume, b.volume) &&
         a.timestamp == b.timestamp && a.source == b.source;
}

inline bool sameBalance(const ForexAccountBalanceUpdate& a, const ForexAccountBalanceUpdate& b) {
  return a.accountId == b.accountId && sameBits(a.balance, b.balance) && sameBits(a.equity, b.equity) &&
         sameBits(a.margin, b.margin) && sameBits(a.marginLevel, b.marginLevel) && sameBits(a.bonus, b.bonus) &&
         sameBits(a.credit, b.credit);
}

inline bool sameMessage(const std::optional<ForexSocketMessage>& a, const std::optional<ForexSocketMessage>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  // Equal indexes make each std::get on b below valid once get_if has matched a.
  if (a->index() != b->index()) return false;
  if (const auto* price = std::get_if<ForexSocketPrice>(&*a)) {
    return sameTick(price->tick, std::get<ForexSocketPrice>(*b).tick);
  }
  if (const auto* positions = std::get_if<ForexSocketPositions>(&*a)) {
    const auto& other = std::get<ForexSocketPositions>(*b).positions;
    // The sizes must agree before the loop, which is bounded by other.size() but indexes both
    // lists.
    if (positions->positions.size() != other.size()) return false;
    for (qsizetype i = 0; i < other.size(); ++i) {
      // Positions are compared by their written JSON, so a field toJson() leaves out cannot cause
      // a difference.
      if (positions->positions[i].toJson().dump() != other[i].toJson().dump()) return false;
    }
    return true;
  }
  if (const auto* balance = std::get_if<ForexSocketBalance>(&*a)) {
    return sameBalance(balance->update, std::get<ForexSocketBalance>(*b).update);
  }
  if (const auto* event = std::get_if<ForexSocketOrderEvent>(&*a)) {
    return event->type == std::get<ForexSocketOrderEvent>(*b).type;
  }
  // The fall-through case: an alternative added to the variant needs a branch above, or std::get
  // throws here.
  return std::get<ForexSocketForceLogout>(*a).reason == std::get<ForexSocketForceLogout>(*b).reason;
}

}  // namespace qv::test
