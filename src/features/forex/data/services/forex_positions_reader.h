#pragma once
// The fast reader of a positions answer: records straight from the answer's UTF-8
// bytes with simdjson, without a document tree of the whole answer (a list of
// 10,000 positions made a tree of many times the answer's size). Each position is
// read by ForexPosition::fromJson from the few fields it uses, so the records are
// exactly the lenient reader's (the whole answer parsed with nlohmann, then
// positionsFromAnswer); whatever this reader does not take itself (text that is not
// plain JSON to it, lists or objects in a position's fields, integers beyond 64
// bits, escapes in texts it cannot vouch for) goes to the lenient reader whole.
//
// The answer has passed the API client's checks (size, depth, item count) first.

#include <QByteArray>
#include <QList>
#include <string_view>

#include "features/forex/data/models/forex_position.h"

namespace qv {

// The positions of a positions answer; an answer that is not JSON holds none.
QList<ForexPosition> readPositionsAnswer(const QByteArray& body);
// The lenient reader, as the answer was read before (for comparisons).
QList<ForexPosition> readPositionsAnswerLeniently(std::string_view body);

}  // namespace qv
