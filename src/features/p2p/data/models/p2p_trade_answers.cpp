/*
 * Reads trade answers by unwrapping them and leaving each trade to P2PTradeModel, then to its
 * entity. One trade that does not read fails the whole page.
 */
#include "features/p2p/data/models/p2p_trade_answers.h"

#include "features/p2p/data/models/p2p_models.h"

namespace qv::p2p {

namespace {

P2PTradeStats tradeStatsOf(const Json& reply) {
  const Json& stats = json::objectOrEmpty(reply, "stats");
  P2PTradeStats out;
  out.activeCount = json::integerOr(stats, "activeCount");
  out.completedCount = json::integerOr(stats, "completedCount");
  // Stays unset when missing, unlike the counts, which become 0.
  out.totalVolume = json::nullableNumber(stats, "totalVolume");
  if (const Json* time = json::find(stats, "avgCompletionTime")) out.avgCompletionTime = json::displayText(time);
  out.successRate = json::integerOr(stats, "successRate");
  return out;
}

}  // namespace

P2PTradesResponse tradesResponseOfReply(const Json& reply) {
  json::requireObject(reply, "trades answer");
  P2PTradesResponse response;
  for (const Json& element : json::arrayOrEmpty(reply, "data")) {
    P2PTradeEntity trade = P2PTradeModel::fromJson(element).toEntity();
    // The group is chosen from the converted status; std::move is only a cast, so trade.status is
    // still intact when it is read.
    response.group(statusGroupOf(trade.status)).append(std::move(trade));
  }
  response.stats = tradeStatsOf(reply);
  return response;
}

P2PTradeEntity tradeOfAnswer(const Json& answer) {
  return P2PTradeModel::fromJson(answer).toEntity();
}

std::optional<P2PTradeEntity> tradeOfActionAnswer(const Json& answer) {
  // A wrapped object is taken as the trade without a look at its keys, so a "data" object that is
  // no trade throws instead of giving nullopt.
  if (const Json* trade = json::firstObjectOf(answer, {"trade", "data"})) return tradeOfAnswer(*trade);
  // A chat message also has an "id": a trade is known by its offer and buyer.
  if (json::find(answer, "offerId") && json::find(answer, "buyerUserId")) return tradeOfAnswer(answer);
  return std::nullopt;
}

}  // namespace qv::p2p
