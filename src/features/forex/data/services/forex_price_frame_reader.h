#pragma once
// The fast reader of the socket's price frames. Price frames are most of what the
// socket carries, so they are read with simdjson straight from the frame's UTF-8
// bytes and only the symbol and source become QStrings. The answer is exactly the
// lenient reader's (ForexPriceTick::fromJson over nlohmann): whatever this reader
// does not handle itself (other message types, rare value kinds, anything simdjson
// refuses, nesting near wire::kMaxJsonDepth included) is handed back to the caller
// for the lenient reader.

#include <optional>
#include <string_view>

#include "features/forex/data/models/forex_price_tick.h"

namespace qv {

struct ForexPriceFrameRead {
  enum class Outcome {
    tick,     // a price frame, read
    refused,  // dropped without reading: over the size or depth limit, or not an object
    lenient,  // the lenient reader decides
  };
  Outcome outcome = Outcome::lenient;
  ForexPriceTick tick;
};

ForexPriceFrameRead readForexPriceFrame(std::string_view utf8);

}  // namespace qv
