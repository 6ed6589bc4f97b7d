#pragma once
// Readers of the trade answers: a page of trades with the server's statistics,
// one trade, and the answer to an action on a trade. Each throws json::TypeError
// for what does not read; the repository turns that into a failure.

#include <optional>

#include "core/json/json_reader.h"
#include "features/p2p/domain/entities/p2p_trade_entity.h"

namespace qv::p2p {

// "data" (absent: none) read trade by trade and sorted into the status groups in
// order; "stats" with integer-only counts and success rate (absent: 0), a number
// "totalVolume" and the text form of "avgCompletionTime" (absent: none). The
// activity log stays empty.
P2PTradesResponse tradesResponseOfReply(const Json& reply);
// The answer object read as one trade.
P2PTradeEntity tradeOfAnswer(const Json& answer);
// The trade an action's answer holds: its "trade" or "data" object, or the answer
// itself when it carries a trade's "offerId" and "buyerUserId"; none when it
// holds no trade.
std::optional<P2PTradeEntity> tradeOfActionAnswer(const Json& answer);

}  // namespace qv::p2p
