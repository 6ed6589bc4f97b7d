/*
 * Turns server answers about offers and payment methods into domain entities. Offer lists are
 * strict: each element goes through P2POfferModel, and one that does not read throws, so the whole
 * list is lost. The answer to a change is more lenient: its message must confirm success, but an
 * offer the model refuses gives way to a minimal one. Payment-method rows skip the model and are
 * mapped straight to the entity, with defaults for missing details.
 */
#include "features/p2p/data/models/p2p_offer_answers.h"

#include <array>

#include "core/errors/exceptions.h"
#include "features/p2p/data/models/p2p_models.h"

namespace qv::p2p {

namespace {

// Members that decodedOfferObject turns from JSON text into JSON; text under other keys stays as
// sent.
constexpr std::array<const char*, 6> kJsonTextMembers{"amountConfig",     "priceConfig",      "tradeSettings",
                                                      "locationSettings", "userRequirements", "systemTags"};

// The text under `key` of `offer`, or `fallback` when absent; another kind throws.
QString offerTextOr(const Json* offer, const char* key) {
  if (!offer) return QStringLiteral("unknown");
  return json::stringOr(*offer, key, QStringLiteral("unknown"));
}

// Fields not set here keep the entity's own defaults, and both dates are the caller's `now`, not a
// server time.
P2POfferEntity minimalOffer(const Json* offer, const QDateTime& now) {
  P2POfferEntity entity;
  entity.id = offerTextOr(offer, "id");
  entity.userId = offerTextOr(offer, "userId");
  entity.currency = QStringLiteral("UNKNOWN");
  entity.status = P2POfferStatus::active;
  entity.createdAt = now;
  entity.updatedAt = now;
  return entity;
}

// A number id becomes its decimal text; anything else but text throws.
QString rowId(const Json& row) {
  const Json* id = json::find(row, "id");
  if (!id) return {};
  if (id->is_string() || id->is_number_integer() || id->is_number_unsigned()) return *json::textOrNull(id);
  throw json::TypeError("payment method \"id\" must be a text or an integer");
}

// The fallback serves an absent key only: a null popularityRank stays null, while a missing one
// becomes 999.
Json rowValue(const Json& row, const char* key, Json fallback) {
  const auto it = row.find(key);
  return it == row.end() ? std::move(fallback) : *it;
}

}  // namespace

Json offersDataOfAnswer(const Json& answer) {
  const Json* data = json::nullableArray(json::requireObject(answer, "offers answer"), "data");
  return data ? *data : Json::array();
}

QList<P2POfferEntity> offersOfList(const Json& list) {
  QList<P2POfferEntity> offers;
  for (const Json& element : list) offers.append(P2POfferModel::fromJson(element).toEntity());
  return offers;
}

P2PPagination offersPaginationOfAnswer(const Json& answer) {
  P2PPagination pagination{0, 1, false};
  const Json* page = json::nullableObject(json::requireObject(answer, "offers answer"), "pagination");
  if (!page) return pagination;
  pagination.totalItems = json::nullableInteger(*page, "totalItems").value_or(0);
  pagination.currentPage = json::nullableInteger(*page, "currentPage").value_or(1);
  pagination.hasNextPage = json::nullableBool(*page, "hasNextPage").value_or(false);
  (void)json::nullableInteger(*page, "perPage");
  (void)json::nullableInteger(*page, "totalPages");
  (void)json::nullableBool(*page, "hasPreviousPage");
  return pagination;
}

bool confirmsSuccess(const QString& message) {
  // The searches below are case-sensitive, hence the lower-casing: "Trade Not Successful" contains
  // "success" but is turned down by "not success".
  const QString lower = message.toLower();
  return lower.contains(QLatin1String("success")) && !lower.contains(QLatin1String("unsuccess")) &&
         !lower.contains(QLatin1String("not success"));
}

Json decodedOfferObject(Json offer) {
  for (const char* key : kJsonTextMembers) {
    const auto it = offer.find(key);
    if (it == offer.end() || !it->is_string()) continue;
    const QString text = json::toQString(it->get<std::string>());
    // Blank text is left as sent instead of being parsed.
    if (text.trimmed().isEmpty()) continue;
    Json decoded = json::parse(it->get<std::string>());
    // Text that does not parse also stays text; under a required member such as amountConfig the
    // model then refuses the offer, and offerOfChangeAnswer falls back to the minimal one.
    if (!decoded.is_discarded()) *it = std::move(decoded);
  }
  return offer;
}

P2POfferEntity offerOfChangeAnswer(const Json& answer, const QDateTime& now) {
  const Json& body = json::requireObject(answer, "offer answer");
  const std::optional<QString> message = json::nullableString(body, "message");
  const Json* offer = json::nullableObject(body, "offer");
  // Checked before the offer is converted, so a complete offer does not make up for a missing or
  // negative message.
  if (!message || !confirmsSuccess(*message))
    throw ServerException(QStringLiteral("API did not confirm success: ") + message.value_or(QStringLiteral("null")));
  if (offer) {
    try {
      return P2POfferModel::fromJson(decodedOfferObject(*offer)).toEntity();
    } catch (const std::exception&) {
      // An offer that does not read still confirms the change: the minimal offer stands in.
    }
  }
  // `offer` is null here when the answer has none; when the model refused it, it is the object as
  // sent, so its own id and userId are still used.
  return minimalOffer(offer, now);
}

P2PPaymentMethodEntity paymentMethodOfRow(const Json& row) {
  json::requireObject(row, "payment method");
  P2PPaymentMethodEntity method;
  method.id = rowId(row);
  method.name = json::stringOr(row, "name");
  method.type = QStringLiteral("payment_method");
  method.currency = QStringLiteral("multi");
  const Json* available = json::find(row, "available");
  // Enabled means true or a number equal to 1: 1 and 1.0 count, while 0, 2, the text "1" and an
  // absent member give false.
  method.isEnabled = available && ((available->is_boolean() && available->get<bool>()) ||
                                   (available->is_number() && available->get<double>() == 1));
  const Json* userId = json::find(row, "userId");
  method.config = Json::object();
  method.config["icon"] = rowValue(row, "icon", "credit_card");
  method.config["description"] = rowValue(row, "description", "");
  method.config["instructions"] = rowValue(row, "instructions", nullptr);
  method.config["processingTime"] = rowValue(row, "processingTime", nullptr);
  method.config["fees"] = rowValue(row, "fees", nullptr);
  method.config["popularityRank"] = rowValue(row, "popularityRank", 999);
  method.config["userId"] = rowValue(row, "userId", nullptr);
  method.config["isCustom"] = userId != nullptr;
  return method;
}

QList<P2PPaymentMethodEntity> paymentMethodsOfRows(const Json& rows) {
  QList<P2PPaymentMethodEntity> methods;
  for (const Json& row : rows) methods.append(paymentMethodOfRow(row));
  return methods;
}

}  // namespace qv::p2p
