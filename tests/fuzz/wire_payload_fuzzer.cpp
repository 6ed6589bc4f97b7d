// Feeds arbitrary answers to the capped wire reader, then walks what it accepted
// the way the forex REST client does: the ledger's row extraction, the list reads
// and each row as a record, copied and written back as the caches do.
//
// An input starting with "S" is read under a 1 KB cap instead of the REST one, so
// small seeds reach the "too large" refusal as well. One starting with "N" checks
// the scan that refuses lists and objects of too many entries against the parsed
// JSON, under a cap of 8 entries: a parsed list or object with more must have been
// refused (objects may parse with fewer, repeated keys collapsing).

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/errors/exceptions.h"
#include "core/json/wire_reader.h"
#include "features/forex/data/models/forex_account.h"
#include "features/forex/data/models/forex_market.h"
#include "features/forex/data/models/forex_order.h"
#include "features/forex/data/models/forex_position.h"
#include "features/forex/data/services/forex_payload_rows.h"

namespace {

constexpr std::size_t kSmallCap = 1024;
constexpr std::size_t kFewItems = 8;

// The most entries of any list or object in `json`, walked without recursion.
std::size_t mostEntries(const qv::Json& json) {
  std::size_t most = 0;
  std::vector<const qv::Json*> open{&json};
  while (!open.empty()) {
    const qv::Json* value = open.back();
    open.pop_back();
    if (!value->is_structured()) continue;
    most = std::max(most, value->size());
    for (const qv::Json& child : *value) open.push_back(&child);
  }
  return most;
}

void checkItemScan(std::string_view text) {
  const wire::Refusal refusal = wire::shapeRefusal(text, wire::kMaxJsonDepth, kFewItems);
  if (refusal == wire::Refusal::tooDeep) return;
  const qv::Json parsed = qv::json::parse(text);
  if (parsed.is_discarded()) return;
  if (mostEntries(parsed) > kFewItems && refusal != wire::Refusal::tooManyItems) __builtin_trap();
}

void readRows(const QList<qv::Json>& rows) {
  for (const qv::Json& row : rows) {
    const qv::Json copy = row;  // records and caches copy rows
    qv::ForexAccount::fromJson(qv::ForexAccount::fromJson(copy).toJson());
    qv::ForexPosition::fromJson(qv::ForexPosition::fromJson(copy).toJson());
    qv::ForexOrder::fromJson(copy);
    qv::ForexMarket::fromJson(copy);
    (void)copy.dump();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  if (!body.empty() && body.front() == 'N') {
    body.remove_prefix(1);
    checkItemScan(body);
    return 0;
  }
  std::size_t cap = wire::kMaxRestBodyBytes;
  if (!body.empty() && body.front() == 'S') {
    body.remove_prefix(1);
    cap = kSmallCap;
  }
  qv::Json answer;
  try {
    answer = wire::readJson(body, cap);
  } catch (const qv::FormatException&) {
    return 0;  // refused before any record saw it
  }
  if (answer.is_discarded()) return 0;
  readRows(qv::extractRowsFromApiPayload(answer));
  const qv::Json* listed = answer.is_array() ? &answer : qv::firstList(answer, {"data", "positions", "orders"});
  readRows(qv::objectRows(listed));
  // The positions and orders answers as the refresh reads them.
  for (const qv::ForexPosition& p : qv::positionsFromAnswer(answer)) qv::ForexPosition::fromJson(p.toJson());
  (void)qv::ordersFromAnswer(answer);
  int leftOut = 0;
  for (const qv::ForexAccount& a : qv::accountsFromAnswer(answer, leftOut)) qv::ForexAccount::fromJson(a.toJson());
  return 0;
}
