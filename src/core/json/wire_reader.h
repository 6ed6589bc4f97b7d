#pragma once
// The one way outside bytes become JSON: REST answers, socket messages and
// cached files pass here before any record code sees them. A body over its size
// cap, nested deeper than wire::kMaxJsonDepth or with a list or object of more than
// wire::kMaxContainerItems entries is refused without being parsed, so records,
// copies and destructors (which recurse once per level) never meet it, and a
// message of a million tiny items never becomes a million records.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <string_view>

#include "core/json/json_reader.h"
#include "core/json/wire_limits.h"

namespace wire {

enum class Refusal { none, tooLarge, tooDeep, tooManyItems };

// True when arrays and objects in `text` nest deeper than `maxDepth`; brackets
// inside strings do not count. One pass without recursion; stops at the first
// level too deep, so malformed text costs no more than well-formed text.
bool nestsDeeperThan(std::string_view text, int maxDepth = kMaxJsonDepth);

// True when `text` ends inside a string (an opening quote never closed): no JSON
// text does, so such a frame is dropped without a parser walking it byte by byte.
// Escapes are read as nestsDeeperThan reads them; the scan ends at a NUL, where the
// parser's reading ends too.
bool endsInsideString(std::string_view text);

// Why `text` may not be parsed for its shape: nested deeper than `maxDepth`, or a
// list or object holding more than `maxItems` entries; brackets and commas inside
// strings do not count. One pass without allocation.
Refusal shapeRefusal(std::string_view text, int maxDepth = kMaxJsonDepth, std::size_t maxItems = kMaxContainerItems);

// Why `body` may not be parsed, or none.
Refusal check(std::string_view body, std::size_t maxBytes);
// "Response too large", "Response nested too deeply", "Response holds too many items".
QString refusalText(Refusal refusal);

// The parsed body (discarded when it is not JSON). Throws FormatException with
// refusalText() when the body is refused.
qv::Json readJson(std::string_view body, std::size_t maxBytes);
qv::Json readJson(const QByteArray& body, std::size_t maxBytes);

}  // namespace wire
