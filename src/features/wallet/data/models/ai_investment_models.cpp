/*
 * Reads AI investment plans and investments from JSON, writes them back and converts them to
 * entities. The models keep absent values as unset, so toJson can write them as null; defaults are
 * filled in only by toEntity. An investment holds its plan and duration as raw JSON objects, and
 * their inner fields are first looked at when toEntity builds the title and the duration text. The
 * answer readers at the end unwrap the body and pass each record to the matching fromJson.
 */
#include "features/wallet/data/models/ai_investment_models.h"

namespace qv::wallet {

namespace {

const QString kUnknownPlan = QStringLiteral("Unknown Plan");

// Drops the fraction, so 7.9 gives 7. A number that does not fit in 64 bits throws instead of
// wrapping round.
qint64 requiredTruncatedInteger(const Json& obj, std::string_view key) {
  const std::optional<qint64> value = json::truncatedInteger(json::requiredNumber(obj, key));
  if (!value) throw json::TypeError(std::string(key) + " is not a whole number within 64 bits");
  return *value;
}

// Copies the object, so the model does not depend on the answer body staying alive.
std::optional<Json> objectOrNone(const Json& obj, std::string_view key) {
  const Json* value = json::nullableObject(obj, key);
  return value ? std::optional<Json>(*value) : std::nullopt;
}

// The result refers into body or to the static empty list, so body must outlive its use. The
// fallback is static because a reference to a local would dangle.
const Json& listOfAnswer(const Json& body) {
  static const Json kEmpty = Json::array();
  if (body.is_array()) return body;
  if (!body.is_object()) throw json::TypeError("the answer is neither a list nor an object");
  const Json* data = json::nullableArray(body, "data");
  return data ? *data : kEmpty;
}

}  // namespace

// The plural hangs on the number 1 alone, so 0 with "hour" gives "0 Hours". An unlisted timeframe
// keeps its case and gets no plural: 2 with "Year" gives "2 Year".
QString aiDurationText(qint64 duration, const QString& timeframe) {
  static const QList<std::pair<QString, QString>> kUnits = {{QStringLiteral("hour"), QStringLiteral("Hour")},
                                                            {QStringLiteral("day"), QStringLiteral("Day")},
                                                            {QStringLiteral("week"), QStringLiteral("Week")},
                                                            {QStringLiteral("month"), QStringLiteral("Month")}};
  const QString lower = timeframe.toLower();
  for (const auto& [key, unit] : kUnits) {
    // The whole word must match: "DAY" is found through its lower case, but "days" is not, so 3
    // with "days" falls through to "3 days".
    if (lower != key) continue;
    if (duration == 1) return QStringLiteral("1 ") + unit;
    return QString::number(duration) + u' ' + unit + u's';
  }
  return QString::number(duration) + u' ' + timeframe;
}

// The values fill the fields by position, so their order here must follow the order of the
// struct's members.
AiInvestmentDurationModel AiInvestmentDurationModel::fromJson(const Json& json) {
  json::requireObject(json, "duration");
  return {json::requiredString(json, "id"), requiredTruncatedInteger(json, "duration"),
          json::requiredString(json, "timeframe")};
}

Json AiInvestmentDurationModel::toJson() const {
  return Json{{"id", json::toStd(id)}, {"duration", duration}, {"timeframe", json::toStd(timeframe)}};
}

// The id, the title and the four numbers are required; one that is missing fails the whole plan.
// The other fields may be absent.
AiInvestmentPlanModel AiInvestmentPlanModel::fromJson(const Json& json) {
  json::requireObject(json, "plan");
  AiInvestmentPlanModel plan;
  plan.id = json::requiredString(json, "id");
  plan.title = json::requiredString(json, "title");
  plan.description = json::nullableString(json, "description");
  plan.image = json::nullableString(json, "image");
  plan.minAmount = json::requiredNumber(json, "minAmount");
  plan.maxAmount = json::requiredNumber(json, "maxAmount");
  plan.profitPercentage = json::requiredNumber(json, "profitPercentage");
  plan.invested = json::requiredNumber(json, "invested");
  plan.trending = json::nullableBool(json, "trending");
  plan.status = json::nullableBool(json, "status");
  // Without a list the field stays unset, which is not the same as an empty list: toJson writes
  // null for the first and [] for the second. A duration that does not read fails the plan.
  if (const Json* durations = json::nullableArray(json, "durations"))
    plan.durations = json::recordArray(*durations, &AiInvestmentDurationModel::fromJson);
  plan.createdAt = json::nullableIsoDate(json, "createdAt");
  plan.updatedAt = json::nullableIsoDate(json, "updatedAt");
  return plan;
}

Json AiInvestmentPlanModel::toJson() const {
  Json out = Json::object();
  out["id"] = json::toStd(id);
  out["title"] = json::toStd(title);
  out["description"] = json::orNull(description);
  out["image"] = json::orNull(image);
  out["minAmount"] = minAmount;
  out["maxAmount"] = maxAmount;
  out["profitPercentage"] = profitPercentage;
  out["invested"] = invested;
  out["trending"] = json::orNull(trending);
  out["status"] = json::orNull(status);
  if (durations) {
    // Starts as an array so that an empty list is written as [] and not as null.
    Json list = Json::array();
    for (const AiInvestmentDurationModel& d : *durations) list.push_back(d.toJson());
    out["durations"] = std::move(list);
  } else {
    out["durations"] = nullptr;
  }
  out["createdAt"] = json::orNull(createdAt);
  out["updatedAt"] = json::orNull(updatedAt);
  return out;
}

AiInvestmentPlanEntity AiInvestmentPlanModel::toEntity() const {
  AiInvestmentPlanEntity plan;
  plan.id = id;
  plan.title = title;
  plan.description = description.value_or(QString());
  plan.image = image;
  plan.minAmount = minAmount;
  plan.maxAmount = maxAmount;
  plan.profitPercentage = profitPercentage;
  plan.invested = invested;
  plan.trending = trending.value_or(false);
  plan.status = status.value_or(true) ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE");
  // Unset durations add nothing, so the entity no longer tells them from an empty list.
  if (durations)
    for (const AiInvestmentDurationModel& d : *durations) plan.durations.append(d.toEntity());
  plan.createdAt = createdAt;
  plan.updatedAt = updatedAt;
  return plan;
}

// Unlike in a plan, "createdAt" is required here, so an investment without it does not read.
AiInvestmentModel AiInvestmentModel::fromJson(const Json& json) {
  json::requireObject(json, "investment");
  AiInvestmentModel m;
  m.id = json::requiredString(json, "id");
  m.userId = json::requiredString(json, "userId");
  m.planId = json::requiredString(json, "planId");
  m.durationId = json::requiredString(json, "durationId");
  m.symbol = json::requiredString(json, "symbol");
  m.amount = json::requiredNumber(json, "amount");
  m.profit = json::requiredNumber(json, "profit");
  m.result = json::requiredString(json, "result");
  m.status = json::requiredString(json, "status");
  m.type = json::requiredString(json, "type");
  m.createdAt = json::requiredIsoDate(json, "createdAt");
  m.endedAt = json::nullableIsoDate(json, "endedAt");
  m.profitPercentage = json::nullableNumber(json, "profitPercentage");
  m.durationText = json::nullableString(json, "durationText");
  // Only the outer kind of the two nested objects matters at this point. A "duration" object
  // holding 1.5 is accepted here and throws later, in toEntity.
  m.plan = objectOrNone(json, "plan");
  m.duration = objectOrNone(json, "duration");
  return m;
}

Json AiInvestmentModel::toJson() const {
  Json out = Json::object();
  out["id"] = json::toStd(id);
  out["userId"] = json::toStd(userId);
  out["planId"] = json::toStd(planId);
  out["durationId"] = json::toStd(durationId);
  out["symbol"] = json::toStd(symbol);
  out["amount"] = amount;
  out["profit"] = profit;
  out["result"] = json::toStd(result);
  out["status"] = json::toStd(status);
  out["type"] = json::toStd(type);
  out["createdAt"] = json::isoAsHeld(createdAt);
  out["endedAt"] = json::orNull(endedAt);
  out["profitPercentage"] = json::orNull(profitPercentage);
  out["durationText"] = json::orNull(durationText);
  // The key is written even without an object, as null, like the other optional fields.
  out["plan"] = plan ? *plan : Json(nullptr);
  out["duration"] = duration ? *duration : Json(nullptr);
  return out;
}

AiInvestmentEntity AiInvestmentModel::toEntity() const {
  AiInvestmentEntity e;
  e.id = id;
  e.userId = userId;
  e.planId = planId;
  // A plan object without a title gives the same text as no plan at all.
  e.title = plan ? json::stringOrNull(json::find(*plan, "title")).value_or(kUnknownPlan) : kUnknownPlan;
  e.durationId = durationId;
  e.symbol = symbol;
  e.amount = amount;
  e.profit = profit;
  e.result = result;
  e.status = status;
  e.type = type;
  e.createdAt = createdAt;
  e.endedAt = endedAt;
  e.profitPercentage = profitPercentage;
  // The received text is the fallback. A duration object with both parts replaces it below: 3 and
  // "WEEK" give "3 Weeks", whatever the text said.
  e.durationText = durationText;
  if (duration) {
    // Stricter than AiInvestmentDurationModel, which would cut 1.5 to 1 where this throws.
    const std::optional<qint64> n = json::nullableInteger(*duration, "duration");
    const std::optional<QString> timeframe = json::nullableString(*duration, "timeframe");
    if (n && timeframe) e.durationText = aiDurationText(*n, *timeframe);
  }
  return e;
}

// One plan that does not read fails the whole list, unlike readWalletsAnswer, which leaves a bad
// wallet out.
QList<AiInvestmentPlanModel> readAiPlansAnswer(const Json& body) {
  return json::recordArray(listOfAnswer(body), &AiInvestmentPlanModel::fromJson);
}

QList<AiInvestmentModel> readAiInvestmentsAnswer(const Json& body) {
  return json::recordArray(listOfAnswer(body), &AiInvestmentModel::fromJson);
}

AiInvestmentModel readAiInvestmentAnswer(const Json& body) {
  // Without a "data" object the body itself must be the investment, so a body holding only a null
  // "data" fails on the missing required keys.
  if (const Json* data = json::nullableObject(json::requireObject(body, "answer"), "data"))
    return AiInvestmentModel::fromJson(*data);
  return AiInvestmentModel::fromJson(body);
}

}  // namespace qv::wallet
