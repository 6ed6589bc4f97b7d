#pragma once
// The one way outside bytes become JSON: REST answers, socket messages and
// cached files pass here before any record code sees them. A body over its size
// cap or nested deeper than wire::kMaxJsonDepth is refused without being parsed,
// so records, copies and destructors (which recurse once per level) never meet it.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <string_view>

#include "core/json/json_reader.h"
#include "core/json/wire_limits.h"

namespace wire {

enum class Refusal { none, tooLarge, tooDeep };

// True when arrays and objects in `text` nest deeper than `maxDepth`; brackets
// inside strings do not count. One pass without recursion; stops at the first
// level too deep, so malformed text costs no more than well-formed text.
bool nestsDeeperThan(std::string_view text, int maxDepth = kMaxJsonDepth);

// True when `text` ends inside a string (an opening quote never closed): no JSON
// text does, so such a frame is dropped without a parser walking it byte by byte.
// Escapes are read as nestsDeeperThan reads them; the scan ends at a NUL, where the
// parser's reading ends too.
bool endsInsideString(std::string_view text);

// Why `body` may not be parsed, or none.
Refusal check(std::string_view body, std::size_t maxBytes);
// "Response too large", "Response nested too deeply".
QString refusalText(Refusal refusal);

// The parsed body (discarded when it is not JSON). Throws FormatException with
// refusalText() when the body is refused.
qv::Json readJson(std::string_view body, std::size_t maxBytes);
qv::Json readJson(const QByteArray& body, std::size_t maxBytes);

}  // namespace wire
