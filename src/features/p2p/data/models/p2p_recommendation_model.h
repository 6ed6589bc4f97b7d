#pragma once
// The wire record of one recommendation. Strict: every key but "expiresAt" must
// be present with its kind, else fromJson throws TypeError.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "core/json/json_reader.h"
#include "features/p2p/domain/entities/p2p_recommendation_entity.h"

namespace qv::p2p {

struct P2PRecommendationModel {
  QString id;
  QString type;
  QString title;
  QString description;
  QString priority;
  QString category;
  Json data = Json::object();
  bool isRead = false;
  QDateTime createdAt;
  std::optional<QDateTime> expiresAt;

  static P2PRecommendationModel fromJson(const Json& j);
  Json toJson() const;
  QString text() const;
  P2PRecommendationEntity toEntity() const;
  bool operator==(const P2PRecommendationModel&) const = default;
};

// An array of recommendation objects; another kind, or a refused element, throws.
QList<P2PRecommendationModel> recommendationsOfArray(const Json& array);
Json recommendationsJson(const QList<P2PRecommendationModel>& list);

// The answers of the recommendation calls: "data" as an array of records, "data"
// as an object, "count" as a JSON integer.
QList<P2PRecommendationModel> recommendationsOfAnswer(const Json& body);
Json recommendationPreferencesOfAnswer(const Json& body);
qint64 unreadCountOfAnswer(const Json& body);

}  // namespace qv::p2p
