/*
 * Reads recommendations strictly from JSON, writes them back and hands them on as domain entities.
 * The answer readers unwrap the server's envelope first; the one for recommendations then passes
 * its "data" array to recommendationsOfArray, which also serves bare arrays such as those
 * recommendationsJson writes. The unread count has its own check, as it must fit a signed 64-bit
 * integer.
 */
#include "features/p2p/data/models/p2p_recommendation_model.h"

#include <limits>

#include "features/p2p/data/models/p2p_model_reading.h"

namespace qv::p2p {

P2PRecommendationModel P2PRecommendationModel::fromJson(const Json& j) {
  json::requireObject(j, "P2PRecommendationModel");
  P2PRecommendationModel m;
  m.id = json::requiredString(j, "id");
  m.type = json::requiredString(j, "type");
  m.title = json::requiredString(j, "title");
  m.description = json::requiredString(j, "description");
  m.priority = json::requiredString(j, "priority");
  m.category = json::requiredString(j, "category");
  m.data = wire::requiredObjectCopy(j, "data");
  m.isRead = json::requiredBool(j, "isRead");
  // Dates are parsed while reading, so toEntity has no date left to refuse.
  m.createdAt = json::requiredIsoDate(j, "createdAt");
  m.expiresAt = json::nullableIsoDate(j, "expiresAt");
  return m;
}

Json P2PRecommendationModel::toJson() const {
  // A list made up only of pairs that start with a string becomes a JSON object, not an array; an
  // entry of another shape would change that.
  return Json{{"id", json::toStd(id)},
              {"type", json::toStd(type)},
              {"title", json::toStd(title)},
              {"description", json::toStd(description)},
              {"priority", json::toStd(priority)},
              {"category", json::toStd(category)},
              {"data", data},
              {"isRead", isRead},
              {"createdAt", wire::dateJson(createdAt)},
              {"expiresAt", wire::dateJson(expiresAt)}};
}

QString P2PRecommendationModel::text() const {
  return wire::recordText("P2PRecommendationModel", toJson());
}

P2PRecommendationEntity P2PRecommendationModel::toEntity() const {
  // Filled by position: the first six values are all QString, so swapping two of them, here or in
  // the entity, would still compile.
  return {id, type, title, description, priority, category, data, isRead, createdAt, expiresAt};
}

QList<P2PRecommendationModel> recommendationsOfArray(const Json& array) {
  if (!array.is_array()) throw json::TypeError("type error: expected an array of recommendations");
  return json::recordArray(array, &P2PRecommendationModel::fromJson);
}

Json recommendationsJson(const QList<P2PRecommendationModel>& list) {
  // Starting from an array makes an empty list come out as [] and not as null.
  Json out = Json::array();
  for (const P2PRecommendationModel& m : list) out.push_back(m.toJson());
  return out;
}

QList<P2PRecommendationModel> recommendationsOfAnswer(const Json& body) {
  json::requireObject(body, "recommendations answer");
  return recommendationsOfArray(json::requiredArray(body, "data"));
}

Json recommendationPreferencesOfAnswer(const Json& body) {
  json::requireObject(body, "preferences answer");
  return wire::requiredObjectCopy(body, "data");
}

qint64 unreadCountOfAnswer(const Json& body) {
  // A body that is not an object is treated like a missing count, so both end in the same error.
  const Json* count = body.is_object() ? json::find(body, "count") : nullptr;
  // 3.0 is not a count; neither is an integer beyond 64 bits.
  if (!count || !count->is_number_integer() ||
      (count->is_number_unsigned() && count->get<quint64>() > quint64(std::numeric_limits<qint64>::max())))
    throw json::TypeError("type error: \"count\" is missing or not an integer");
  // The range check above keeps this from wrapping: 9223372036854775807 passes,
  // 9223372036854775808 throws. Negative integers are let through.
  return count->get<qint64>();
}

}  // namespace qv::p2p
