#include "features/forex/data/services/forex_price_frame_reader.h"

#include <simdjson.h>

#include <array>
#include <cmath>

#include "core/json/wire_limits.h"

namespace qv {

namespace {

namespace dom = simdjson::dom;

// The keys a price frame is read from, with their aliases.
enum Field : int {
  kType,
  kSymbol,
  kPrice,
  kLast,
  kClose,
  kBid,
  kAsk,
  kSpread,
  kChange,
  kChangePercent,
  kChangePercentSnake,
  kHigh,
  kLow,
  kVolume,
  kTimestamp,
  kTime,
  kUpdatedAt,
  kSource,
  kSrc,
  kProvider,
  kPriceSource,
  kFieldCount,
  kUnknown = -1,
};

// Keys by length first: a frame's keys are matched without a loop over all names.
Field fieldOf(std::string_view key) {
  const auto is = [key](std::string_view name) { return key == name; };
  switch (key.size()) {
    case 3:
      if (is("bid")) return kBid;
      if (is("ask")) return kAsk;
      if (is("low")) return kLow;
      return is("src") ? kSrc : kUnknown;
    case 4:
      if (is("type")) return kType;
      if (is("last")) return kLast;
      if (is("high")) return kHigh;
      return is("time") ? kTime : kUnknown;
    case 5:
      if (is("price")) return kPrice;
      return is("close") ? kClose : kUnknown;
    case 6:
      if (is("symbol")) return kSymbol;
      if (is("spread")) return kSpread;
      if (is("change")) return kChange;
      if (is("source")) return kSource;
      return is("volume") ? kVolume : kUnknown;
    case 8:
      return is("provider") ? kProvider : kUnknown;
    case 9:
      if (is("timestamp")) return kTimestamp;
      return is("updatedAt") ? kUpdatedAt : kUnknown;
    case 11:
      return is("priceSource") ? kPriceSource : kUnknown;
    case 13:
      return is("changePercent") ? kChangePercent : kUnknown;
    case 14:
      return is("change_percent") ? kChangePercentSnake : kUnknown;
    default:
      return kUnknown;
  }
}

constexpr size_t kLargestFastFrameBytes = 64 * 1024;

// One parser per thread, grown on demand and kept: no allocation per frame once warm.
struct Reader {
  dom::parser parser{kLargestFastFrameBytes};
  // A failed first allocation is retried by the first parse.
  Reader() { [[maybe_unused]] const auto error = parser.allocate(4096, wire::kMaxJsonDepth); }
};

Reader& reader() {
  thread_local Reader r;
  return r;
}

// The fields of one frame. A key sent twice counts with its last value, as the
// lenient reader keeps it; null counts as absent.
struct Fields {
  std::array<dom::element, kFieldCount> value;
  std::array<bool, kFieldCount> present{};

  const dom::element* find(Field f) const { return present[f] ? &value[f] : nullptr; }
  const dom::element* firstOf(std::initializer_list<Field> fields) const {
    for (Field f : fields) {
      if (present[f]) return &value[f];
    }
    return nullptr;
  }
};

// Signals a value this reader leaves to the lenient one.
struct NeedsLenient {};

std::optional<double> numberOrNull(const dom::element* v) {
  if (!v) return std::nullopt;
  switch (v->type()) {
    case dom::element_type::INT64:
      return static_cast<double>(v->get_int64().value_unsafe());
    case dom::element_type::UINT64:
      return static_cast<double>(v->get_uint64().value_unsafe());
    case dom::element_type::DOUBLE:
      return v->get_double().value_unsafe();  // always finite: simdjson refuses numbers out of range
    case dom::element_type::STRING: {
      const std::string_view text = v->get_string().value_unsafe();
      bool ok = false;
      const double d = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed().toDouble(&ok);
      if (ok && std::isfinite(d)) return d;
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// Text fields: only JSON text is read here; numbers and flags in a text field are
// rare and their text form is the lenient reader's business.
std::optional<QString> textOrNull(const dom::element* v) {
  if (!v) return std::nullopt;
  if (v->type() != dom::element_type::STRING) throw NeedsLenient{};
  const std::string_view text = v->get_string().value_unsafe();
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<qint64> timestampOf(const dom::element* v) {
  if (!v) return std::nullopt;
  switch (v->type()) {
    case dom::element_type::INT64:
      return json::epochMsFromSecondsOrMs(v->get_int64().value_unsafe());
    case dom::element_type::UINT64:
      // The lenient reader takes any JSON integer as a signed 64-bit value.
      return json::epochMsFromSecondsOrMs(static_cast<qint64>(v->get_uint64().value_unsafe()));
    case dom::element_type::DOUBLE: {
      const auto whole = json::truncatedInteger(v->get_double().value_unsafe());
      if (!whole) return std::nullopt;
      return json::epochMsFromSecondsOrMs(*whole);
    }
    case dom::element_type::STRING: {
      // Dates as text go through the one date reader.
      const Json text = std::string(v->get_string().value_unsafe());
      return ForexPriceTick::parseTimestamp(&text);
    }
    default:
      return std::nullopt;
  }
}

bool isPriceType(const dom::element* type) {
  if (!type) return false;
  if (type->type() != dom::element_type::STRING) throw NeedsLenient{};
  return type->get_string().value_unsafe() == "price";
}

}  // namespace

ForexPriceFrameRead readForexPriceFrame(std::string_view utf8) {
  using Outcome = ForexPriceFrameRead::Outcome;
  ForexPriceFrameRead out;
  if (utf8.size() > wire::kMaxSocketMessageBytes) {
    out.outcome = Outcome::refused;
    return out;
  }

  // Price frames are a few hundred bytes; the kept parser stays that small.
  if (utf8.size() > kLargestFastFrameBytes) return out;

  dom::element root;
  const auto error = reader().parser.parse(utf8.data(), utf8.size(), /*realloc_if_needed=*/true).get(root);
  // Malformed to simdjson, or nested too deeply for it (it counts a little
  // differently from wire::kMaxJsonDepth): the lenient reader, which holds the
  // depth limit, has the last word.
  if (error) return out;
  dom::object object;
  if (root.get(object) != simdjson::SUCCESS) {
    out.outcome = Outcome::refused;  // valid JSON, but not an object
    return out;
  }

  Fields fields;
  for (const dom::key_value_pair field : object) {
    const Field f = fieldOf(field.key);
    if (f == kUnknown) continue;
    fields.present[f] = !field.value.is_null();
    fields.value[f] = field.value;
  }

  try {
    if (!isPriceType(fields.find(kType))) return out;
    ForexPriceTick& t = out.tick;
    t.symbol = textOrNull(fields.find(kSymbol)).value_or(QString());
    t.price = numberOrNull(fields.firstOf({kPrice, kLast, kClose})).value_or(0.0);
    t.bid = numberOrNull(fields.find(kBid));
    t.ask = numberOrNull(fields.find(kAsk));
    t.spread = numberOrNull(fields.find(kSpread));
    t.change = numberOrNull(fields.find(kChange));
    t.changePercent = numberOrNull(fields.firstOf({kChangePercent, kChangePercentSnake}));
    t.high = numberOrNull(fields.find(kHigh));
    t.low = numberOrNull(fields.find(kLow));
    t.volume = numberOrNull(fields.find(kVolume));
    t.timestamp = timestampOf(fields.firstOf({kTimestamp, kTime, kUpdatedAt}));
    t.source =
        textOrNull(fields.firstOf({kSource, kSrc, kProvider, kPriceSource})).value_or(QStringLiteral("websocket"));
  } catch (const NeedsLenient&) {
    return out;
  }
  out.outcome = Outcome::tick;
  return out;
}

}  // namespace qv
