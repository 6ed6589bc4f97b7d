#pragma once
// Where the rows of the forex REST answers sit. Answers are already capped in size
// and depth by the HTTP client; these walks still never recurse per level.

#include <QList>
#include <initializer_list>
#include <string_view>

#include "core/json/json_reader.h"
#include "features/forex/data/models/forex_account.h"
#include "features/forex/data/models/forex_order.h"
#include "features/forex/data/models/forex_position.h"

namespace qv {

// The object items of `list` in order; none when it is not a list.
QList<Json> objectRows(const Json* list);

// The first of `keys` whose value is a list.
const Json* firstList(const Json& body, std::initializer_list<std::string_view> keys);

// The open positions of a positions answer: the answer itself when it is a list,
// else the first list under "positions" or "data"; rows that are not objects are
// skipped. Rows are read where they are, never copied first.
QList<ForexPosition> positionsFromAnswer(const Json& body);
// The orders of an orders answer, as positionsFromAnswer reads positions, from
// the first list under "orders", "data" or "payload".
QList<ForexOrder> ordersFromAnswer(const Json& body);

// The trading accounts of an accounts answer: the answer itself when it is a list,
// else the first present key of "data", "items" and "accounts" (a key that holds
// no list gives none). Rows that are not objects are skipped, and so are accounts
// without a usable id; `leftOut` counts those.
QList<ForexAccount> accountsFromAnswer(const Json& body, int& leftOut);

// The object rows of a funds-ledger answer: the answer itself when it is a list,
// else the first list under "items", "data" or "transactions", looking into each
// key's object (objects deep) before the next key.
QList<Json> extractRowsFromApiPayload(const Json& payload);

}  // namespace qv
