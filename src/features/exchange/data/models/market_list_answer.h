#pragma once

#include <QList>

#include "core/json/json_reader.h"
#include "features/exchange/data/models/market_model.h"

namespace qv::exchange {

// The market list answer: a list of markets, bare or under "data". A market that
// does not read is skipped; a body holding no list throws json::TypeError.
QList<MarketModel> marketModelsFromAnswer(const Json& body);

}  // namespace qv::exchange
