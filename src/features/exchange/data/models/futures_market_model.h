#pragma once
// One futures market of "/api/futures/market", read with defaults: a missing or
// null key takes its default, a value of the wrong JSON kind throws
// json::TypeError and fails the whole list.

#include <QList>
#include <QString>
#include <optional>

#include "core/json/json_reader.h"
#include "features/exchange/domain/entities/futures_entities.h"

namespace qv::exchange {

struct FuturesMarketModel {
  QString id;
  QString symbol;
  QString currency;
  QString pair;
  double price = 0;
  double change = 0;
  double changePercent = 0;
  double baseVolume = 0;
  std::optional<Json> metadata;  // an object
  bool isTrending = false;
  bool isHot = false;
  bool status = true;

  static FuturesMarketModel fromJson(const Json& json);
  Json toJson() const;
  // Reads the metadata's kinds: "precision" and "limits" objects, "taker",
  // "maker" and "fundingRate" numbers, each may be absent; throws json::TypeError.
  FuturesMarketEntity toEntity() const;
  bool operator==(const FuturesMarketModel&) const = default;
};

// The rows of the answer: the body when it is a list, else the list under
// "data" (none when "data" is missing or null); throws json::TypeError for any
// other shape or a row that does not read.
QList<FuturesMarketModel> futuresMarketModelsFromAnswer(const Json& body);

}  // namespace qv::exchange
