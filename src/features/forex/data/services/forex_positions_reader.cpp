#include "features/forex/data/services/forex_positions_reader.h"

#include <simdjson.h>

#include <array>
#include <charconv>
#include <optional>

#include "features/forex/data/services/forex_payload_rows.h"

namespace qv {

// Named, so the reader's helpers keep to themselves in a unity build.
namespace positions_reader {
namespace {

namespace ondemand = simdjson::ondemand;

// Signals something this reader leaves to the lenient one.
struct NeedsLenient {};

template <class T>
T take(simdjson::simdjson_result<T> result) {
  T value;
  if (std::move(result).get(value) != simdjson::SUCCESS) throw NeedsLenient{};
  return value;
}

// The keys ForexPosition::fromJson reads; the others are only checked.
bool isPositionKey(std::string_view key) {
  static constexpr std::array<std::string_view, 34> kKeys = {
      "id",           "accountId",       "account_id",    "symbol",        "side",
      "lots",         "volume",          "size",          "entryPrice",    "openPrice",
      "currentPrice", "exitPrice",       "swap",          "commission",    "stopLossPrice",
      "stopLoss",     "takeProfitPrice", "takeProfit",    "closePrice",    "openedAt",
      "createdAt",    "openTime",        "closedAt",      "closed_at",     "closeTime",
      "status",       "leverage",        "realizedPnl",   "realized_pnl",  "profit",
      "pnl",          "netPnl",          "unrealizedPnl", "unrealized_pnl"};
  for (std::string_view k : kKeys) {
    if (k == key) return true;
  }
  return false;
}

// JSON whitespace after a token, as simdjson hands tokens back with it.
std::string_view trimmed(std::string_view token) {
  while (!token.empty()) {
    const char c = token.back();
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    token.remove_suffix(1);
  }
  return token;
}

// A text token (quotes included) as nlohmann reads it: without escapes as it
// stands (simdjson checked its UTF-8 and control characters), with escapes through
// nlohmann itself, so surrogates and odd escapes are judged as before.
std::string textOf(std::string_view quoted) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') throw NeedsLenient{};
  const std::string_view inner = quoted.substr(1, quoted.size() - 2);
  if (inner.find('\\') == std::string_view::npos) return std::string(inner);
  const Json parsed = json::parse(quoted);
  if (!parsed.is_string()) throw NeedsLenient{};
  return parsed.get<std::string>();
}

std::string keyOf(ondemand::field& field) {
  // The key as sent, up to its closing quote (simdjson found the quotes; an
  // escaped character is never one).
  const char* const start = field.key().raw();
  const char* end = start;
  bool escapes = false;
  while (*end != '"') {
    if (*end == '\\') {
      escapes = true;
      ++end;
    }
    ++end;
  }
  const std::string_view raw(start, static_cast<std::size_t>(end - start));
  if (!escapes) return std::string(raw);
  return textOf(std::string_view(start - 1, raw.size() + 2));
}

// A number as nlohmann types it: integers without sign as unsigned, with a minus
// as signed, anything with a fraction or exponent as a double.
Json numberOf(ondemand::value& value) {
  const std::string_view token = trimmed(value.raw_json_token());
  const double real = take(value.get_double());  // checks the form and the range
  if (token.find_first_of(".eE") != std::string_view::npos) return Json(real);
  const char* end = token.data() + token.size();
  if (token.front() == '-') {
    std::int64_t whole = 0;
    const auto [at, error] = std::from_chars(token.data(), end, whole);
    if (error != std::errc() || at != end) throw NeedsLenient{};
    return Json(whole);
  }
  std::uint64_t whole = 0;
  const auto [at, error] = std::from_chars(token.data(), end, whole);
  if (error != std::errc() || at != end) throw NeedsLenient{};
  return Json(whole);
}

// A text value as sent, quotes included. Taken, so that the reader moves past it
// and checks what follows it (a value only looked at is skipped unchecked).
std::string_view stringToken(ondemand::value& value) {
  const std::string_view token = trimmed(value.raw_json_token());
  take(value.get_raw_json_string());
  return token;
}

// Reads a value nobody uses only to hold the answer to the rules the lenient
// reader holds it to.
void check(ondemand::value value) {
  switch (take(value.type())) {
    case ondemand::json_type::object:
      for (auto entry : take(value.get_object())) {
        ondemand::field field = take(std::move(entry));
        keyOf(field);
        check(field.value());
      }
      return;
    case ondemand::json_type::array:
      for (auto entry : take(value.get_array())) check(take(std::move(entry)));
      return;
    case ondemand::json_type::string:
      textOf(stringToken(value));
      return;
    case ondemand::json_type::number:
      numberOf(value);
      return;
    case ondemand::json_type::boolean:
      take(value.get_bool());
      return;
    case ondemand::json_type::null:
      if (!take(value.is_null())) throw NeedsLenient{};
      return;
  }
}

// A value of a position's own field; lists and objects go to the lenient reader.
Json scalarOf(ondemand::value value) {
  switch (take(value.type())) {
    case ondemand::json_type::string:
      return Json(textOf(stringToken(value)));
    case ondemand::json_type::number:
      return numberOf(value);
    case ondemand::json_type::boolean:
      return Json(take(value.get_bool()));
    case ondemand::json_type::null:
      if (!take(value.is_null())) throw NeedsLenient{};
      return Json();
    default:
      throw NeedsLenient{};
  }
}

ForexPosition positionOf(ondemand::object object) {
  Json fields = Json::object();
  for (auto entry : object) {
    ondemand::field field = take(std::move(entry));
    std::string key = keyOf(field);
    if (isPositionKey(key)) {
      // A key sent twice keeps its first place and its last value, as nlohmann keeps it.
      fields[std::move(key)] = scalarOf(field.value());
    } else {
      check(field.value());
    }
  }
  return ForexPosition::fromJson(fields);
}

// The positions of a list: its objects in order; other items are only checked.
QList<ForexPosition> rowsOf(ondemand::array list) {
  QList<ForexPosition> rows;
  for (auto entry : list) {
    ondemand::value item = take(std::move(entry));
    if (take(item.type()) == ondemand::json_type::object) {
      rows.append(positionOf(take(item.get_object())));
    } else {
      check(item);
    }
  }
  return rows;
}

// Nothing but whitespace may follow the root value.
void endsHere(ondemand::document& doc) {
  const char* next = nullptr;
  if (doc.current_location().get(next) != simdjson::OUT_OF_BOUNDS) throw NeedsLenient{};
}

// The answer's list of positions: the root list, or the "positions" list of the
// root object, else its "data" list (the last value of a key sent twice).
QList<ForexPosition> answerRows(ondemand::document& doc) {
  const ondemand::json_type rootType = take(doc.type());
  if (rootType == ondemand::json_type::array) {
    QList<ForexPosition> rows = rowsOf(take(doc.get_array()));
    endsHere(doc);
    return rows;
  }
  if (rootType != ondemand::json_type::object) throw NeedsLenient{};  // a lone value: rare, left to nlohmann
  std::optional<QList<ForexPosition>> positions;
  std::optional<QList<ForexPosition>> data;
  for (auto entry : take(doc.get_object())) {
    ondemand::field field = take(std::move(entry));
    const std::string key = keyOf(field);
    std::optional<QList<ForexPosition>>* list = key == "positions" ? &positions : key == "data" ? &data : nullptr;
    ondemand::value value = field.value();
    if (list && take(value.type()) == ondemand::json_type::array) {
      *list = rowsOf(take(value.get_array()));
    } else {
      if (list) list->reset();
      check(value);
    }
  }
  endsHere(doc);
  if (positions) return std::move(*positions);
  if (data) return std::move(*data);
  return {};
}

}  // namespace
}  // namespace positions_reader

QList<ForexPosition> readPositionsAnswerLeniently(std::string_view body) {
  if (body.empty()) return {};
  const Json parsed = json::parse(body);
  // Text that is not JSON reaches the records reader as a JSON text: no rows.
  return parsed.is_discarded() ? QList<ForexPosition>() : positionsFromAnswer(parsed);
}

QList<ForexPosition> readPositionsAnswer(const QByteArray& body) {
  if (body.isEmpty()) return {};
  const std::size_t size = static_cast<std::size_t>(body.size());
  // simdjson reads a little past the end: the body is copied only when its own
  // memory has no room for that.
  std::optional<simdjson::padded_string> copy;
  simdjson::padded_string_view input;
  if (static_cast<std::size_t>(body.capacity()) >= size + simdjson::SIMDJSON_PADDING) {
    input = simdjson::padded_string_view(body.constData(), size, static_cast<std::size_t>(body.capacity()));
  } else {
    copy.emplace(body.constData(), size);
    input = simdjson::padded_string_view(*copy);
  }
  try {
    // A parser of its own: its memory goes with the answer.
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document doc = positions_reader::take(parser.iterate(input));
    return positions_reader::answerRows(doc);
  } catch (const positions_reader::NeedsLenient&) {
  } catch (const simdjson::simdjson_error&) {
  }
  return readPositionsAnswerLeniently(std::string_view(body.constData(), size));
}

}  // namespace qv
