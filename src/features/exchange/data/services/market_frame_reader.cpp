/*
 * Decodes ticker and order-book frames with simdjson and sorts every other frame into dropped or
 * lenient. readMarketFrame() checks the raw bytes, parses them, finds the stream name and payload,
 * and hands the payload to readTicker() or readOrderBook(). Those collect known keys into a Fields
 * table and read values from it, throwing Dropped or NeedsLenient to give up on the frame. Parsed
 * elements point into the thread's parser and last only until its next parse, so results are
 * copied into Qt and plain types before returning.
 */
#include "features/exchange/data/services/market_frame_reader.h"

#include <simdjson.h>

#include <array>
#include <cmath>

#include "core/json/wire_limits.h"
#include "core/json/wire_reader.h"

namespace qv::exchange {

namespace {

namespace dom = simdjson::dom;
using Outcome = MarketFrameRead::Outcome;

// 65,536 bytes: a frame of exactly this size is still parsed here, a larger one goes to the
// lenient reader. It is also the most the parser may grow to.
constexpr size_t kLargestFastFrameBytes = 64 * 1024;

// One parser per thread, grown on demand and kept: no allocation per frame once warm.
struct Reader {
  dom::parser parser{kLargestFastFrameBytes};
  // 4096 bytes is only the starting capacity, which parsing can raise; the second argument sets
  // the nesting limit.
  Reader() { [[maybe_unused]] const auto error = parser.allocate(4096, wire::kMaxJsonDepth); }
};

Reader& reader() {
  thread_local Reader r;
  return r;
}

// Thrown for a value the lenient reader must judge.
struct NeedsLenient {};
// Thrown for a value of the wrong kind: the message gives nothing.
struct Dropped {};

// The values double as indexes into the Fields arrays, so kFieldCount must stay after the last
// real field, and kUnknown must be filtered out before indexing.
enum Field : int {
  kSymbol,
  kLast,
  kClose,
  kHigh,
  kLow,
  kBid,
  kAsk,
  kBaseVolume,
  kQuoteVolume,
  kPercentage,
  kOpen,
  kBids,
  kAsks,
  kFieldCount,
  kUnknown = -1,
};

// Switching on length first leaves at most three comparisons per key. A new key must go under the
// case for its exact length, or it is never matched.
Field tickerField(std::string_view key) {
  switch (key.size()) {
    case 3:
      if (key == "low") return kLow;
      if (key == "bid") return kBid;
      return key == "ask" ? kAsk : kUnknown;
    case 4:
      if (key == "last") return kLast;
      if (key == "high") return kHigh;
      return key == "open" ? kOpen : kUnknown;
    case 5:
      return key == "close" ? kClose : kUnknown;
    case 6:
      return key == "symbol" ? kSymbol : kUnknown;
    case 10:
      if (key == "baseVolume") return kBaseVolume;
      return key == "percentage" ? kPercentage : kUnknown;
    case 11:
      return key == "quoteVolume" ? kQuoteVolume : kUnknown;
    default:
      return kUnknown;
  }
}

Field bookField(std::string_view key) {
  if (key == "bids") return kBids;
  return key == "asks" ? kAsks : kUnknown;
}

// A key sent twice counts with its last value, as the lenient reader keeps it;
// null counts as absent.
struct Fields {
  // An entry here means something only where `present` is true; find() enforces that by returning
  // null otherwise.
  std::array<dom::element, kFieldCount> value;
  std::array<bool, kFieldCount> present{};

  template <class Match>
  void collect(dom::object object, Match match) {
    for (const dom::key_value_pair field : object) {
      const Field f = match(field.key);
      if (f == kUnknown) continue;
      // Overwriting the flag each time makes a later null erase an earlier value: {"last": 5,
      // "last": null} leaves last absent.
      present[f] = !field.value.is_null();
      value[f] = field.value;
    }
  }
  const dom::element* find(Field f) const { return present[f] ? &value[f] : nullptr; }
};

// Accepts JSON numbers only: a quoted "1.5", a boolean or an object throws Dropped and costs the
// whole frame. The unchecked reads are valid because the switch has already established the type.
double number(const dom::element& v) {
  switch (v.type()) {
    case dom::element_type::INT64:
      return static_cast<double>(v.get_int64().value_unsafe());
    case dom::element_type::UINT64:
      return static_cast<double>(v.get_uint64().value_unsafe());
    case dom::element_type::DOUBLE: {
      const double d = v.get_double().value_unsafe();
      // "-0" is a whole number to the lenient reader (+0) but -0.0 here.
      if (d == 0 && std::signbit(d)) throw NeedsLenient{};
      return d;
    }
    default:
      throw Dropped{};
  }
}

// Absent and null give nullopt, while a value of the wrong kind still throws, so callers' defaults
// cover missing fields and never malformed ones.
std::optional<double> numberOrNull(const dom::element* v) {
  if (!v) return std::nullopt;
  return number(*v);
}

MarketSocketTicker readTicker(const dom::element& data, const MarketSocketContext& context) {
  dom::object object;
  if (data.get(object) != simdjson::SUCCESS) throw Dropped{};
  Fields f;
  f.collect(object, tickerField);
  TickerEntity t;
  if (const dom::element* symbol = f.find(kSymbol)) {
    if (symbol->type() != dom::element_type::STRING) throw Dropped{};
    const std::string_view text = symbol->get_string().value_unsafe();
    t.symbol = QString::fromUtf8(text.data(), qsizetype(text.size()));
  } else {
    // A missing or null symbol falls back to the context's current symbol; an empty string that
    // was sent is kept as sent.
    t.symbol = context.currentSymbol;
  }
  const std::optional<double> last = numberOrNull(f.find(kLast));
  const std::optional<double> close = numberOrNull(f.find(kClose));
  // last and close stand in for each other: close 5 alone gives 5 for both, last 7 alone gives 7
  // for both, and with neither both are 0.
  t.last = last ? *last : close.value_or(0.0);
  t.high = numberOrNull(f.find(kHigh)).value_or(0.0);
  t.low = numberOrNull(f.find(kLow)).value_or(0.0);
  t.bid = numberOrNull(f.find(kBid)).value_or(0.0);
  t.ask = numberOrNull(f.find(kAsk)).value_or(0.0);
  t.baseVolume = numberOrNull(f.find(kBaseVolume)).value_or(0.0);
  t.quoteVolume = numberOrNull(f.find(kQuoteVolume)).value_or(0.0);
  // The wire sends percent and the entity holds a fraction: 2.5 becomes 0.025.
  t.change = numberOrNull(f.find(kPercentage)).value_or(0.0) / 100;
  // open stays empty when absent instead of becoming 0, so consumers can tell the two apart.
  t.open = numberOrNull(f.find(kOpen));
  t.close = close ? *close : t.last;
  return MarketSocketTicker{t, chartTickerFor(t)};
}

// An absent side is an empty list, but a side that is not an array drops the frame. Levels that
// are not arrays or hold fewer than two items are skipped, and items after the second are ignored.
// A non-numeric price or amount in a level of two or more items drops the frame. [100, 2] becomes
// {100, 2, 2}.
QList<OrderBookEntry> readLevels(const dom::element* side) {
  QList<OrderBookEntry> out;
  if (!side) return out;
  dom::array levels;
  if (side->get(levels) != simdjson::SUCCESS) throw Dropped{};
  for (const dom::element level : levels) {
    dom::array items;
    if (level.get(items) != simdjson::SUCCESS) continue;
    auto item = items.begin();
    if (item == items.end()) continue;
    // Copied out before the iterator advances to the amount.
    const dom::element price = *item;
    if (++item == items.end()) continue;
    const double amount = number(*item);
    out.append({number(price), amount, amount});
  }
  return out;
}

MarketSocketOrderBook readOrderBook(const dom::element& data) {
  dom::object object;
  if (data.get(object) != simdjson::SUCCESS) throw Dropped{};
  Fields f;
  f.collect(object, bookField);
  QList<OrderBookEntry> bids = readLevels(f.find(kBids));
  QList<OrderBookEntry> asks = readLevels(f.find(kAsks));
  return MarketSocketOrderBook{orderBookFrom(std::move(bids), std::move(asks))};
}

}  // namespace

MarketFrameRead readMarketFrame(std::string_view utf8, const MarketSocketContext& context) {
  MarketFrameRead out;
  if (wire::check(utf8, wire::kMaxSocketMessageBytes) != wire::Refusal::none) {
    out.outcome = Outcome::dropped;
    return out;
  }
  // Escapes are rare in these frames, and the two parsers judge odd ones (lone
  // surrogates) differently: the lenient reader decides.
  if (utf8.size() > kLargestFastFrameBytes || utf8.find("\\u") != std::string_view::npos) return out;

  dom::element root;
  // simdjson needs readable padding after its input, which a string_view does not promise; the
  // flag lets it copy the bytes when needed. A parse error returns the default outcome, lenient.
  if (reader().parser.parse(utf8.data(), utf8.size(), /*realloc_if_needed=*/true).get(root)) return out;
  dom::object object;
  if (root.get(object) != simdjson::SUCCESS) {
    out.outcome = Outcome::dropped;
    return out;
  }
  std::optional<dom::element> stream;
  std::optional<dom::element> data;
  for (const dom::key_value_pair field : object) {
    if (field.key == "stream") {
      stream = field.value;
    } else if (field.key == "data") {
      data = field.value;
    }
  }
  // The type test comes last because it dereferences `stream`, which the first test has shown to
  // be set.
  if (!stream || !data || stream->is_null() || data->is_null() || stream->type() != dom::element_type::STRING) {
    out.outcome = Outcome::dropped;
    return out;
  }
  const std::string_view name = stream->get_string().value_unsafe();
  try {
    if (name == "ticker") {
      out.message = readTicker(*data, context);
    } else if (name.starts_with("orderbook")) {
      // Matched by prefix, so any suffix after "orderbook" is accepted, while "ticker" must match
      // exactly.
      out.message = readOrderBook(*data);
    } else {
      return out;  // candles and trades: the lenient reader
    }
    out.outcome = Outcome::decoded;
  } catch (const Dropped&) {
    // Both handlers leave `message` empty, since the readers throw before anything is assigned to
    // it.
    out.outcome = Outcome::dropped;
  } catch (const NeedsLenient&) {
    out.outcome = Outcome::lenient;
  }
  return out;
}

}  // namespace qv::exchange
