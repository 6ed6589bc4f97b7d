#include "core/json/wire_reader.h"

#include <array>
#include <limits>
#include <vector>

#include "core/errors/exceptions.h"

namespace wire {

bool nestsDeeperThan(std::string_view text, int maxDepth) {
  return shapeRefusal(text, maxDepth, std::numeric_limits<std::size_t>::max()) == Refusal::tooDeep;
}

bool endsInsideString(std::string_view text) {
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    // The parser takes a NUL as the end of the text: what follows is not read.
    if (c == '\0') return false;
    if (escaped) {
      escaped = false;
    } else if (inString && c == '\\') {
      escaped = true;
    } else if (c == '"') {
      inString = !inString;
    }
  }
  return inString;
}

Refusal shapeRefusal(std::string_view text, int maxDepth, std::size_t maxItems) {
  // Commas seen in each open list or object, by depth: the usual depth limit fits
  // on the stack, so the frames of every tick are scanned without allocating.
  std::array<std::size_t, kMaxJsonDepth + 1> fixed{};
  std::vector<std::size_t> grown;
  std::size_t* commas = fixed.data();
  if (maxDepth > kMaxJsonDepth) {
    grown.resize(static_cast<std::size_t>(maxDepth) + 1);
    commas = grown.data();
  }
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > maxDepth) return Refusal::tooDeep;
        commas[depth] = 0;
        break;
      case ']':
      case '}':
        // Unbalanced closers make the text malformed; the parser refuses it.
        if (depth > 0) --depth;
        break;
      case ',':
        // n commas separate n + 1 entries.
        if (depth > 0 && ++commas[depth] >= maxItems) return Refusal::tooManyItems;
        break;
      default:
        break;
    }
  }
  return Refusal::none;
}

Refusal check(std::string_view body, std::size_t maxBytes) {
  if (body.size() > maxBytes) return Refusal::tooLarge;
  return shapeRefusal(body);
}

QString refusalText(Refusal refusal) {
  switch (refusal) {
    case Refusal::tooLarge:
      return QStringLiteral("Response too large");
    case Refusal::tooDeep:
      return QStringLiteral("Response nested too deeply");
    case Refusal::tooManyItems:
      return QStringLiteral("Response holds too many items");
    case Refusal::none:
      break;
  }
  return {};
}

qv::Json readJson(std::string_view body, std::size_t maxBytes) {
  if (const Refusal refusal = check(body, maxBytes); refusal != Refusal::none) {
    throw qv::FormatException(refusalText(refusal));
  }
  return qv::json::parse(body);
}

qv::Json readJson(const QByteArray& body, std::size_t maxBytes) {
  return readJson(std::string_view(body.constData(), static_cast<std::size_t>(body.size())), maxBytes);
}

}  // namespace wire
