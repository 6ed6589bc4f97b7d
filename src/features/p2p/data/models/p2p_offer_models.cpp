/*
 * Reads offers and the records embedded in them (users, payment methods, flags) from JSON, writes
 * them back, and turns offers into domain entities. Reading has two stages. fromJson checks the
 * outer members but keeps the configuration objects raw and the dates as text; toEntity then
 * interprets both, so an offer that passed fromJson can still throw in toEntity. Trades are
 * embedded in offers and offers in trades, so both reading and writing can recurse between the two
 * models.
 */
#include <tuple>

#include "features/p2p/data/models/p2p_model_reading.h"
#include "features/p2p/data/models/p2p_models.h"

namespace qv::p2p {

namespace {

using json::nullableString;
using json::orNull;
using json::requiredString;

// "id" of each embedded payment method, in order.
QStringList p2pPaymentMethodIds(const std::optional<QList<P2PPaymentMethodModel>>& methods) {
  // An absent list and an empty one both end up as an empty result.
  QStringList ids;
  if (!methods) return ids;
  for (const auto& method : *methods) ids << method.id;
  return ids;
}

// Offer dates stay text in the model, so a malformed one is found only here; the key in the
// message tells which of the three dates it was.
QDateTime p2pOfferDate(const QString& text, std::string_view key) {
  const auto parsed = json::parseIsoDateTime(text);
  if (!parsed) throw json::TypeError("invalid date under \"" + std::string(key) + "\": " + text.toStdString());
  return *parsed;
}

// A configuration member read as the wire text of an enumeration; absent gives the
// default, a value that is not text throws.
template <class E>
E p2pConfigEnum(const Json& map, std::string_view key, E (*of)(const QString&), E fallback) {
  // Only absence selects the fallback. A text that is present goes to `of`, which alone decides
  // what an unfamiliar word becomes.
  const auto wire = nullableString(map, key);
  return wire ? of(*wire) : fallback;
}

// min, max and availableBalance stay unset when missing, so a missing min can be told from a min
// of 0; total has no unset state and takes a default.
AmountConfiguration amountConfigurationOf(const Json& map) {
  return {.total = json::numberOr(map, "total"),
          .min = json::nullableNumber(map, "min"),
          .max = json::nullableNumber(map, "max"),
          .availableBalance = json::nullableNumber(map, "availableBalance")};
}

// A missing model counts as fixed. finalPrice is taken as sent and is not worked out from value
// and marketPrice, so the three can disagree if the server's numbers do.
PriceConfiguration priceConfigurationOf(const Json& map) {
  return {.model = p2pConfigEnum(map, "model", priceModelOf, P2PPriceModel::fixed),
          .value = json::numberOr(map, "value"),
          .marketPrice = json::nullableNumber(map, "marketPrice"),
          .finalPrice = json::numberOr(map, "finalPrice")};
}

TradeSettings tradeSettingsOf(const Json& map) {
  TradeSettings settings;
  // The fallback is the value the new struct already holds, which keeps this default in the
  // declaration of TradeSettings alone.
  settings.autoCancel = wire::nullableTruncated(map, "autoCancel").value_or(settings.autoCancel);
  settings.kycRequired = json::boolOr(map, "kycRequired");
  settings.visibility = p2pConfigEnum(map, "visibility", offerVisibilityOf, P2POfferVisibility::public_);
  settings.termsOfTrade = nullableString(map, "termsOfTrade");
  settings.additionalNotes = nullableString(map, "additionalNotes");
  return settings;
}

LocationSettings locationSettingsOf(const Json& map) {
  LocationSettings settings{.country = nullableString(map, "country"),
                            .region = nullableString(map, "region"),
                            .city = nullableString(map, "city")};
  if (const Json* restrictions = json::nullableArray(map, "restrictions")) {
    // Without the array, restrictions stays unset; an empty array gives an empty list instead.
    // displayText gives a text for each element, so the elements need not be strings.
    QStringList texts;
    for (const Json& element : *restrictions) texts << json::displayText(&element);
    settings.restrictions = texts;
  }
  return settings;
}

// Missing thresholds stay unset instead of becoming 0. The trade count and account age are cut to
// whole numbers, while minSuccessRate keeps its fraction.
UserRequirements userRequirementsOf(const Json& map) {
  return {.minCompletedTrades = wire::nullableTruncated(map, "minCompletedTrades"),
          .minSuccessRate = json::nullableNumber(map, "minSuccessRate"),
          .minAccountAge = wire::nullableTruncated(map, "minAccountAge"),
          .trustedOnly = json::boolOr(map, "trustedOnly")};
}

}  // namespace

// --- P2PUserModel

P2PUserModel P2PUserModel::fromJson(const Json& json) {
  json::requireObject(json, "P2PUserModel");
  // Designated initialisers must follow the order of the struct's declaration and are evaluated in
  // that order, so with several bad members the first one listed is the one reported.
  return {.id = requiredString(json, "id"),
          .firstName = nullableString(json, "firstName"),
          .lastName = nullableString(json, "lastName"),
          .email = nullableString(json, "email"),
          .avatar = nullableString(json, "avatar"),
          .profile = wire::nullableObjectCopy(json, "profile"),
          .emailVerified = json::nullableBool(json, "emailVerified"),
          .p2pTrades = wire::nullableObjectList(json, "p2pTrades"),
          .receivedReviews = wire::nullableObjectList(json, "receivedReviews")};
}

Json P2PUserModel::toJson() const {
  Json out = Json::object();
  out["id"] = json::toStd(id);
  // An absent optional is written as null, so its key is still there for a reader that looks it
  // up.
  out["firstName"] = orNull(firstName);
  out["lastName"] = orNull(lastName);
  out["email"] = orNull(email);
  out["avatar"] = orNull(avatar);
  out["profile"] = wire::objectOrNull(profile);
  out["emailVerified"] = orNull(emailVerified);
  out["p2pTrades"] = wire::objectListJson(p2pTrades);
  out["receivedReviews"] = wire::objectListJson(receivedReviews);
  return out;
}

QString P2PUserModel::text() const {
  // Built from toJson, so a field left out there is missing from this text too.
  return wire::recordText("P2PUserModel", toJson());
}

// --- P2PPaymentMethodModel

P2PPaymentMethodModel P2PPaymentMethodModel::fromJson(const Json& json) {
  json::requireObject(json, "P2PPaymentMethodModel");
  // config and limits are copied as raw objects; nothing here looks at what they contain.
  return {.id = requiredString(json, "id"),
          .name = requiredString(json, "name"),
          .type = requiredString(json, "type"),
          .currency = requiredString(json, "currency"),
          .isEnabled = json::requiredBool(json, "isEnabled"),
          .config = wire::nullableObjectCopy(json, "config"),
          .supportedCountries = wire::nullableStringList(json, "supportedCountries"),
          .limits = wire::nullableObjectCopy(json, "limits")};
}

Json P2PPaymentMethodModel::toJson() const {
  Json out = Json::object();
  out["id"] = json::toStd(id);
  out["name"] = json::toStd(name);
  out["type"] = json::toStd(type);
  out["currency"] = json::toStd(currency);
  out["isEnabled"] = isEnabled;
  out["config"] = wire::objectOrNull(config);
  out["supportedCountries"] = orNull(supportedCountries);
  out["limits"] = wire::objectOrNull(limits);
  return out;
}

QString P2PPaymentMethodModel::text() const {
  return wire::recordText("P2PPaymentMethodModel", toJson());
}

// Writes the same keys as P2PPaymentMethodModel::toJson, so the two should change together. The
// entity's config is a plain Json and not an optional, which is why it goes out without
// objectOrNull.
Json P2PPaymentMethodEntity::toJson() const {
  Json out = Json::object();
  out["id"] = json::toStd(id);
  out["name"] = json::toStd(name);
  out["type"] = json::toStd(type);
  out["currency"] = json::toStd(currency);
  out["isEnabled"] = isEnabled;
  out["config"] = config;
  out["supportedCountries"] = orNull(supportedCountries);
  out["limits"] = wire::objectOrNull(limits);
  return out;
}

// --- P2POfferFlagModel

P2POfferFlagModel P2POfferFlagModel::fromJson(const Json& json) {
  json::requireObject(json, "P2POfferFlagModel");
  // The flag's dates are optional text and are not checked to be dates.
  return {.id = requiredString(json, "id"),
          .offerId = requiredString(json, "offerId"),
          .userId = requiredString(json, "userId"),
          .reason = nullableString(json, "reason"),
          .description = nullableString(json, "description"),
          .status = nullableString(json, "status"),
          .createdAt = nullableString(json, "createdAt"),
          .updatedAt = nullableString(json, "updatedAt")};
}

Json P2POfferFlagModel::toJson() const {
  Json out = Json::object();
  out["id"] = json::toStd(id);
  out["offerId"] = json::toStd(offerId);
  out["userId"] = json::toStd(userId);
  out["reason"] = orNull(reason);
  out["description"] = orNull(description);
  out["status"] = orNull(status);
  out["createdAt"] = orNull(createdAt);
  out["updatedAt"] = orNull(updatedAt);
  return out;
}

QString P2POfferFlagModel::text() const {
  return wire::recordText("P2POfferFlagModel", toJson());
}

// --- P2POfferModel

// Written out: clang 14 crashes defaulting it, as offers and trades embed each other.
bool P2POfferModel::operator==(const P2POfferModel& other) const {
  const auto fields = [](const P2POfferModel& m) {
    // std::tie holds references, so no member is copied, and the comparison goes in this order and
    // stops at the first difference. A field added to the model must be added here as well, or two
    // offers that differ only in that field compare equal.
    return std::tie(m.id, m.userId, m.type, m.currency, m.walletType, m.amountConfig, m.priceConfig, m.tradeSettings,
                    m.locationSettings, m.userRequirements, m.status, m.views, m.systemTags, m.adminNotes, m.createdAt,
                    m.updatedAt, m.deletedAt, m.user, m.paymentMethods, m.flag, m.trades);
  };
  return fields(*this) == fields(other);
}

P2POfferModel P2POfferModel::fromJson(const Json& json) {
  json::requireObject(json, "P2POfferModel");
  P2POfferModel offer;
  offer.id = requiredString(json, "id");
  offer.userId = requiredString(json, "userId");
  offer.type = requiredString(json, "type");
  offer.currency = requiredString(json, "currency");
  offer.walletType = requiredString(json, "walletType");
  // The configurations are only required to be objects here. Their members are read in toEntity,
  // so a text under amountConfig's "total" is refused there and not at this point.
  offer.amountConfig = wire::requiredObjectCopy(json, "amountConfig");
  offer.priceConfig = wire::requiredObjectCopy(json, "priceConfig");
  offer.tradeSettings = wire::requiredObjectCopy(json, "tradeSettings");
  offer.locationSettings = wire::nullableObjectCopy(json, "locationSettings");
  offer.userRequirements = wire::nullableObjectCopy(json, "userRequirements");
  offer.status = requiredString(json, "status");
  // Read as a number of either kind and then cut to a whole one; the key is passed along for the
  // error.
  offer.views = wire::truncatedOrThrow(json::requiredNumber(json, "views"), "views");
  offer.systemTags = wire::nullableStringList(json, "systemTags");
  offer.adminNotes = nullableString(json, "adminNotes");
  // Any text is accepted as a date here; toEntity does the parsing.
  offer.createdAt = requiredString(json, "createdAt");
  offer.updatedAt = requiredString(json, "updatedAt");
  offer.deletedAt = nullableString(json, "deletedAt");
  offer.user = wire::nullableRecord<P2PUserModel>(json, "user");
  offer.paymentMethods = wire::nullableRecords<QList<P2PPaymentMethodModel>>(json, "paymentMethods");
  offer.flag = wire::nullableRecord<P2POfferFlagModel>(json, "flag");
  // Each trade may embed an offer, which may again hold trades, so the recursion goes as deep as
  // the JSON is nested.
  offer.trades = wire::nullableRecords<std::vector<P2PTradeModel>>(json, "trades");
  return offer;
}

Json P2POfferModel::toJson() const {
  Json out = Json::object();
  out["id"] = json::toStd(id);
  out["userId"] = json::toStd(userId);
  out["type"] = json::toStd(type);
  out["currency"] = json::toStd(currency);
  out["walletType"] = json::toStd(walletType);
  // The configurations go out as they were read, including members that toEntity does not use.
  out["amountConfig"] = amountConfig;
  out["priceConfig"] = priceConfig;
  out["tradeSettings"] = tradeSettings;
  out["locationSettings"] = wire::objectOrNull(locationSettings);
  out["userRequirements"] = wire::objectOrNull(userRequirements);
  out["status"] = json::toStd(status);
  out["views"] = views;
  out["systemTags"] = orNull(systemTags);
  out["adminNotes"] = orNull(adminNotes);
  out["createdAt"] = json::toStd(createdAt);
  out["updatedAt"] = json::toStd(updatedAt);
  out["deletedAt"] = orNull(deletedAt);
  out["user"] = wire::recordOrNull(user);
  out["paymentMethods"] = wire::recordsOrNull(paymentMethods);
  out["flag"] = wire::recordOrNull(flag);
  out["trades"] = wire::recordsOrNull(trades);
  return out;
}

QString P2POfferModel::text() const {
  return wire::recordText("P2POfferModel", toJson());
}

// The flag and the trades are not carried over to the entity. Conversion can throw even for a
// model that fromJson accepted, because configuration members and dates are interpreted only here.
P2POfferEntity P2POfferModel::toEntity() const {
  P2POfferEntity entity;
  entity.id = id;
  entity.userId = userId;
  entity.type = offerTradeTypeOf(type);
  entity.currency = currency;
  entity.walletType = walletTypeOf(walletType);
  entity.amountConfig = amountConfigurationOf(amountConfig);
  entity.priceConfig = priceConfigurationOf(priceConfig);
  entity.tradeSettings = tradeSettingsOf(tradeSettings);
  // Without the object the entity's own default stays in place, so "not sent" is not replaced by a
  // record of empty settings.
  if (locationSettings) entity.locationSettings = locationSettingsOf(*locationSettings);
  if (userRequirements) entity.userRequirements = userRequirementsOf(*userRequirements);
  entity.status = offerStatusOf(status);
  entity.views = views;
  entity.systemTags = systemTags.value_or(QStringList());
  entity.adminNotes = adminNotes;
  // Only the ids go on: methods with ids "a" and "b" become the list a, b, and their names, limits
  // and other details are left behind.
  entity.paymentMethods = p2pPaymentMethodIds(paymentMethods);
  // The user goes on as JSON rebuilt from the model, so keys that P2PUserModel does not read are
  // gone.
  if (user) entity.user = user->toJson();
  // A date that does not parse throws, so the caller gets no entity at all and not one with an
  // invalid date.
  entity.createdAt = p2pOfferDate(createdAt, "createdAt");
  entity.updatedAt = p2pOfferDate(updatedAt, "updatedAt");
  if (deletedAt) entity.deletedAt = p2pOfferDate(*deletedAt, "deletedAt");
  return entity;
}

}  // namespace qv::p2p
