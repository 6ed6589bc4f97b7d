#include "core/json/wire_reader.h"

#include "core/errors/exceptions.h"

namespace wire {

bool nestsDeeperThan(std::string_view text, int maxDepth) {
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
        if (++depth > maxDepth) return true;
        break;
      case ']':
      case '}':
        // Unbalanced closers make the text malformed; the parser refuses it.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return false;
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

Refusal check(std::string_view body, std::size_t maxBytes) {
  if (body.size() > maxBytes) return Refusal::tooLarge;
  if (nestsDeeperThan(body)) return Refusal::tooDeep;
  return Refusal::none;
}

QString refusalText(Refusal refusal) {
  switch (refusal) {
    case Refusal::tooLarge:
      return QStringLiteral("Response too large");
    case Refusal::tooDeep:
      return QStringLiteral("Response nested too deeply");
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
