/*
 * Turns the creator endpoints' JSON into models and the models into domain entities, and builds
 * the request body for a launch. Two reading styles meet here: tokens fall back to defaults, while
 * investors throw on a missing required key. The answer readers find the list or object inside the
 * body and call fromJson for each record; toEntity then maps the token status and copies the other
 * fields. Launch data is checked when it is read from JSON, and creatorLaunchBody checks nothing
 * again.
 */
#include "features/ico/data/models/creator_models.h"

#include "core/time/clock.h"
#include "features/ico/data/models/ico_text.h"

namespace qv::ico {

CreatorTokenModel CreatorTokenModel::fromJson(const Json& j, const Clock& clock) {
  json::requireObject(j, "token");
  CreatorTokenModel m;
  m.id = json::displayText(json::find(j, "id"));
  m.name = json::stringOr(j, "name");
  m.symbol = json::stringOr(j, "symbol");
  m.icon = json::stringOr(j, "icon");
  m.status = json::stringOr(j, "status", QStringLiteral("PENDING"));
  m.blockchain = json::stringOr(j, "blockchain");
  m.tokenType = json::stringOr(j, "tokenType");
  m.totalSupply = json::numberOr(j, "totalSupply");
  m.tokensForSale = json::numberOr(j, "tokensForSale");
  m.startDate = json::isoDateOrNow(j, "startDate", clock);
  m.endDate = json::isoDateOrNow(j, "endDate", clock);
  // A present "currentRaised" wins even when it is 0; "raisedAmount" is looked at only when the
  // first is missing or null. So 0 and 50 give 0, while null and 50 give 50.
  const std::optional<double> current = json::nullableNumber(j, "currentRaised");
  m.currentRaised = current ? *current : json::numberOr(j, "raisedAmount");
  m.targetAmount = json::numberOr(j, "targetAmount");
  json::nullableNumber(j, "tokenPrice");  // only its kind is checked
  return m;
}

CreatorTokenEntity CreatorTokenModel::toEntity() const {
  // The fields are filled by position, and neighbours share a type: swapping totalSupply and
  // tokensForSale, for example, would still compile. Keep the order of the entity's declaration.
  return CreatorTokenEntity{id,         name,          symbol,      icon,          creatorTokenStatusFrom(status),
                            blockchain, tokenType,     totalSupply, tokensForSale, startDate,
                            endDate,    currentRaised, targetAmount};
}

// Both accepted shapes go through the same item reader, so a token reads alike in either. The
// three lists are appended without comparing ids: a token sent in two of them appears twice, and 2
// active, 0 pending and 1 completed give 3 tokens with the active ones first.
QList<CreatorTokenModel> creatorTokensOfAnswer(const Json& body, const Clock& clock) {
  const auto read = [&clock](const Json& item) { return CreatorTokenModel::fromJson(item, clock); };
  if (!body.is_object()) {
    // Only a non-object gets here, so text, a number or null is refused with its kind named in the
    // message instead of passing for an empty list.
    if (!body.is_array())
      throw json::TypeError("type error: the answer is " + std::string(body.type_name()) +
                            ", expected an object or an array of tokens");
    return json::recordArray(body, read);
  }
  QList<CreatorTokenModel> tokens;
  for (const char* key : {"active", "pending", "completed"})
    tokens += json::recordArray(json::arrayOrEmpty(body, key), read);
  return tokens;
}

CreatorTokenModel launchedTokenOfAnswer(const Json& body, const Clock& clock) {
  // The pointer refers into `body`, so nothing is copied before the read. With neither key holding
  // an object, the whole body is read as the token, and a body that is no object then fails in
  // fromJson.
  const Json* token = json::firstObjectOf(body, {"token", "data"});
  return CreatorTokenModel::fromJson(token ? *token : body, clock);
}

namespace {

// The length is tested after trimming and the trimmed text is what callers get: "  Gold " becomes
// "Gold", while "   " throws like an empty text.
QString requiredNonEmptyText(const Json& j, std::string_view key) {
  QString text = json::requiredString(j, key).trimmed();
  if (text.isEmpty()) throw json::TypeError("\"" + std::string(key) + "\" is empty");
  return text;
}

}  // namespace

CreatorLaunchData creatorLaunchDataFromJson(const Json& j) {
  json::requireObject(j, "launch data");
  CreatorLaunchData d;
  d.name = requiredNonEmptyText(j, "name");
  d.symbol = requiredNonEmptyText(j, "symbol");
  d.icon = json::stringOr(j, "icon");
  d.blockchain = json::stringOr(j, "blockchain");
  d.tokenType = json::stringOr(j, "tokenType");
  d.totalSupply = json::numberOr(j, "totalSupply");
  d.tokensForSale = json::numberOr(j, "tokensForSale");
  // Kept optional, unlike the other amounts, so that a price left out stays distinct from a price
  // of 0 when the launch body is written.
  d.tokenPrice = json::nullableNumber(j, "tokenPrice");
  d.targetAmount = json::numberOr(j, "targetAmount");
  d.startDate = json::nullableIsoDate(j, "startDate");
  d.endDate = json::nullableIsoDate(j, "endDate");
  // Zero passes, so an amount that was left out is no error; the price is compared only when one
  // was given.
  if (d.totalSupply < 0 || d.tokensForSale < 0 || d.targetAmount < 0 || (d.tokenPrice && *d.tokenPrice < 0))
    throw json::TypeError("amounts cannot be negative");
  // The order is checked only when both dates are given, and equal dates pass.
  if (d.startDate && d.endDate && *d.endDate < *d.startDate)
    throw json::TypeError("the end date is before the start date");
  return d;
}

// Empty texts and unset optionals are left out of the body, but the three plain amounts are sent
// even when they are 0. A launch with just a name and a symbol therefore sends five keys: those
// two, totalSupply, tokensForSale and targetAmount.
Json creatorLaunchBody(const CreatorLaunchData& d) {
  Json body{{"name", json::toStd(d.name)}, {"symbol", json::toStd(d.symbol)}};
  if (!d.icon.isEmpty()) body["icon"] = json::toStd(d.icon);
  if (!d.blockchain.isEmpty()) body["blockchain"] = json::toStd(d.blockchain);
  if (!d.tokenType.isEmpty()) body["tokenType"] = json::toStd(d.tokenType);
  body["totalSupply"] = d.totalSupply;
  body["tokensForSale"] = d.tokensForSale;
  if (d.tokenPrice) body["tokenPrice"] = *d.tokenPrice;
  body["targetAmount"] = d.targetAmount;
  // Launch dates are written through isoUtc, whereas an investor's date is written through
  // isoAsHeld; the two are not interchangeable.
  if (d.startDate) body["startDate"] = json::isoUtc(*d.startDate);
  if (d.endDate) body["endDate"] = json::isoUtc(*d.endDate);
  return body;
}

InvestorUserModel InvestorUserModel::fromJson(const Json& j) {
  json::requireObject(j, "user");
  // Braced initialisers run from left to right, so with both names missing the error is about
  // "firstName". Only the avatar may be absent.
  return InvestorUserModel{json::requiredString(j, "firstName"), json::requiredString(j, "lastName"),
                           json::nullableString(j, "avatar")};
}

Json InvestorUserModel::toJson() const {
  // An absent avatar is written as an explicit null, which fromJson reads back as absent.
  return Json{
      {"firstName", json::toStd(firstName)}, {"lastName", json::toStd(lastName)}, {"avatar", json::orNull(avatar)}};
}

InvestorUserEntity InvestorUserModel::toEntity() const {
  return InvestorUserEntity{firstName, lastName, avatar};
}

QString InvestorUserModel::toString() const {
  // All values go into one arg call, which replaces the markers in a single pass. With chained
  // calls, a first name containing "%2" would be filled in by the next value.
  return QStringLiteral("InvestorUserModel(firstName: %1, lastName: %2, avatar: %3)")
      .arg(firstName, lastName, icoOptionalText(avatar));
}

InvestorOfferingModel InvestorOfferingModel::fromJson(const Json& j) {
  json::requireObject(j, "offering");
  return InvestorOfferingModel{json::requiredString(j, "name"), json::requiredString(j, "symbol"),
                               json::nullableString(j, "icon")};
}

Json InvestorOfferingModel::toJson() const {
  return Json{{"name", json::toStd(name)}, {"symbol", json::toStd(symbol)}, {"icon", json::orNull(icon)}};
}

InvestorOfferingEntity InvestorOfferingModel::toEntity() const {
  return InvestorOfferingEntity{name, symbol, icon};
}

QString InvestorOfferingModel::toString() const {
  return QStringLiteral("InvestorOfferingModel(name: %1, symbol: %2, icon: %3)")
      .arg(name, symbol, icoOptionalText(icon));
}

CreatorInvestorModel CreatorInvestorModel::fromJson(const Json& j) {
  json::requireObject(j, "investor");
  CreatorInvestorModel m;
  m.userId = json::requiredString(j, "userId");
  m.offeringId = json::requiredString(j, "offeringId");
  m.totalCost = json::requiredNumber(j, "totalCost");
  m.rejectedCost = json::requiredNumber(j, "rejectedCost");
  m.totalTokens = json::requiredNumber(j, "totalTokens");
  m.lastTransactionDate = json::requiredIsoDate(j, "lastTransactionDate");
  // Presence is tested apart from kind: a missing key gets the "missing" message, while a null or
  // a text under it gets past these checks and is refused by the nested fromJson. The pointers
  // refer into `j` and are used only while it lives.
  const Json* user = j.contains("user") ? &j.at("user") : nullptr;
  const Json* offering = j.contains("offering") ? &j.at("offering") : nullptr;
  if (!user) throw json::TypeError("missing \"user\"");
  if (!offering) throw json::TypeError("missing \"offering\"");
  m.user = InvestorUserModel::fromJson(*user);
  m.offering = InvestorOfferingModel::fromJson(*offering);
  return m;
}

Json CreatorInvestorModel::toJson() const {
  return Json{{"userId", json::toStd(userId)}, {"offeringId", json::toStd(offeringId)},
              {"totalCost", totalCost},        {"rejectedCost", rejectedCost},
              {"totalTokens", totalTokens},    {"lastTransactionDate", json::isoAsHeld(lastTransactionDate)},
              {"user", user.toJson()},         {"offering", offering.toJson()}};
}

CreatorInvestorEntity CreatorInvestorModel::toEntity() const {
  // Filled by position, with the nested records converted by their own toEntity; totalCost,
  // rejectedCost and totalTokens are all doubles, so a wrong order would go unnoticed by the
  // compiler.
  return CreatorInvestorEntity{userId,      offeringId,          totalCost,       rejectedCost,
                               totalTokens, lastTransactionDate, user.toEntity(), offering.toEntity()};
}

QString CreatorInvestorModel::toString() const {
  return QStringLiteral(
             "CreatorInvestorModel(userId: %1, offeringId: %2, totalCost: %3, rejectedCost: %4, totalTokens: %5, "
             "lastTransactionDate: %6, user: %7, offering: %8)")
      .arg(userId, offeringId, icoNumberText(totalCost), icoNumberText(rejectedCost), icoNumberText(totalTokens),
           icoDateText(lastTransactionDate), user.toString(), offering.toString());
}

QList<CreatorInvestorModel> creatorInvestorsOfAnswer(const Json& body) {
  json::requireObject(body, "answer");
  // Strict about the container too: a missing "items" throws instead of reading as an empty page,
  // so callers can tell a page without investors from a malformed answer.
  return json::recordArray(json::requiredArray(body, "items"),
                           [](const Json& item) { return CreatorInvestorModel::fromJson(item); });
}

}  // namespace qv::ico
