#pragma once
// What a fuzz target counts as a normal outcome: the refusals the readers document,
// an AppException (FormatException for a body refused unread or of the wrong shape)
// or json::TypeError for a value of the wrong kind. Anything else a reader throws is
// a fault, so it still ends the run.

#include <optional>

#include "core/errors/exceptions.h"
#include "core/json/json_reader.h"

namespace qv::fuzz {

// What `read` gives, or none when it refused the input as documented.
template <class Read>
auto readOrRefused(const Read& read) -> std::optional<decltype(read())> {
  try {
    return read();
  } catch (const qv::AppException&) {
  } catch (const qv::json::TypeError&) {
  }
  return std::nullopt;
}

// Runs `step`; false when it refused the input as documented.
template <class Step>
bool runOrRefused(const Step& step) {
  try {
    step();
    return true;
  } catch (const qv::AppException&) {
  } catch (const qv::json::TypeError&) {
  }
  return false;
}

}  // namespace qv::fuzz
