#pragma once
// The fast reader of the market socket's order-book and ticker frames, which are
// most of what it carries: simdjson straight from the frame's UTF-8 bytes, under
// exactly the lenient reader's rules. Whatever it does not handle itself (candle
// and trade frames, escaped text, numbers simdjson refuses, anything it cannot
// parse) is handed back to the caller for the lenient reader.

#include <optional>
#include <string_view>

#include "features/exchange/data/services/market_socket_message.h"

namespace qv::exchange {

struct MarketFrameRead {
  enum class Outcome {
    decoded,  // read here; `message` holds the answer
    dropped,  // gives nothing: refused, not an object, or malformed for its stream
    lenient,  // the lenient reader decides
  };
  Outcome outcome = Outcome::lenient;
  std::optional<MarketSocketMessage> message;
};

MarketFrameRead readMarketFrame(std::string_view utf8, const MarketSocketContext& context);

}  // namespace qv::exchange
