/*
 * Finds the rows in the differing shapes of REST answers and turns them into records. Accounts,
 * positions and orders look under top-level keys only, while extractRowsFromApiPayload also
 * searches nested objects, depth first.
 */
#include "features/forex/data/services/forex_payload_rows.h"

#include <array>
#include <vector>

namespace qv {

QList<Json> objectRows(const Json* list) {
  QList<Json> rows;
  if (!list || !list->is_array()) return rows;
  for (const Json& row : *list) {
    if (row.is_object()) rows.append(row);
  }
  return rows;
}

const Json* firstList(const Json& body, std::initializer_list<std::string_view> keys) {
  for (auto key : keys) {
    if (const Json* v = json::find(body, key); v && v->is_array()) return v;
  }
  return nullptr;
}

namespace {

template <class Record>
QList<Record> recordRows(const Json* list) {
  QList<Record> out;
  if (!list || !list->is_array()) return out;
  out.reserve(static_cast<qsizetype>(list->size()));
  for (const Json& row : *list) {
    if (row.is_object()) out.append(Record::fromJson(row));
  }
  return out;
}

}  // namespace

QList<ForexAccount> accountsFromAnswer(const Json& body, int& leftOut) {
  // Reset first, so the count covers this answer alone and not an earlier one.
  leftOut = 0;
  QList<ForexAccount> accounts;
  for (const Json& row : objectRows(body.is_array() ? &body : json::firstOf(body, {"data", "items", "accounts"}))) {
    if (ForexAccount::hasUsableId(row)) {
      accounts.append(ForexAccount::fromJson(row));
    } else {
      ++leftOut;
    }
  }
  return accounts;
}

QList<ForexPosition> positionsFromAnswer(const Json& body) {
  return recordRows<ForexPosition>(body.is_array() ? &body : firstList(body, {"positions", "data"}));
}

QList<ForexOrder> ordersFromAnswer(const Json& body) {
  return recordRows<ForexOrder>(body.is_array() ? &body : firstList(body, {"orders", "data", "payload"}));
}

// Walked with a stack of its own, never one call per level.
QList<Json> extractRowsFromApiPayload(const Json& payload) {
  if (payload.is_array()) return objectRows(&payload);
  static constexpr std::array<std::string_view, 3> kKeys = {"items", "data", "transactions"};
  struct Level {
    const Json* object;
    std::size_t nextKey = 0;
  };
  // Holds the objects from the payload down to the current one, each with its next key to try. The
  // pointers lead into `payload`, which is not copied.
  std::vector<Level> path;
  if (payload.is_object()) path.push_back({&payload});
  while (!path.empty()) {
    Level& level = path.back();
    if (level.nextKey == kKeys.size()) {
      path.pop_back();  // nothing under this object: try the parent's next key
      continue;
    }
    // The key is marked as used before a child is pushed: push_back may move the levels, after
    // which `level` must not be touched.
    const Json* value = json::find(*level.object, kKeys[level.nextKey++]);
    if (!value) continue;
    if (value->is_array()) {
      // At the top, the first list ends the search even when empty: {"items": [], "data": [{}]}
      // gives no rows. With {"items": {"data": []}, "data": [{}]} the empty list is nested, so the
      // search goes on and finds one row.
      QList<Json> rows = objectRows(value);
      // A nested list without rows lets the parent look under its next key.
      if (!rows.isEmpty() || path.size() == 1) return rows;
      // Leaves this object altogether, without trying its remaining keys.
      path.pop_back();
      continue;
    }
    if (value->is_object()) path.push_back({value});
  }
  return {};
}

}  // namespace qv
