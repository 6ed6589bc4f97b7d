#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/json/json_reader.h"

namespace qv::p2p {

// One thing the backend recommends to the trader: an offer, a price alert, a
// market insight or a trader worth dealing with ("type" says which).
struct P2PRecommendationEntity {
  QString id;
  QString type;
  QString title;
  QString description;
  QString priority;
  QString category;
  Json data = Json::object();  // the kind's own details
  bool isRead = false;
  QDateTime createdAt;
  std::optional<QDateTime> expiresAt;
  bool operator==(const P2PRecommendationEntity&) const = default;
};

// The user's recommendation preferences as the server sent them (a struct:
// g++ 12 cannot await a Result of bare Json).
struct P2PRecommendationPreferences {
  Json values = Json::object();
  bool operator==(const P2PRecommendationPreferences&) const = default;
};

}  // namespace qv::p2p
