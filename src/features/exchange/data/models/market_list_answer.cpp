#include "features/exchange/data/models/market_list_answer.h"

namespace qv::exchange {

QList<MarketModel> marketModelsFromAnswer(const Json& body) {
  QList<MarketModel> out;
  for (const Json& item : json::requiredArrayBody(body, {"data"})) {
    if (!item.is_object()) continue;
    try {
      out.append(MarketModel::fromJson(item));
    } catch (const json::TypeError&) {
      // A market that does not read is skipped, as the market list service does.
    }
  }
  return out;
}

}  // namespace qv::exchange
