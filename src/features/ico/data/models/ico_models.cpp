/*
 * Reads the ICO answers into models, writes most models back to JSON and converts them into domain
 * entities. An answer reader takes the list under its endpoint's key, fromJson checks each record
 * with its nested records, and toEntity later fills the gaps the model leaves open. Required keys
 * throw when missing, nullable ones may be missing or null, and one bad record, however deeply
 * nested, fails the whole list. A token's links and a transaction's offering stay raw JSON, so
 * their contents are first checked in toEntity. The investment reader is the lenient one: it
 * accepts an answer without an id.
 */
#include "features/ico/data/models/ico_models.h"

#include <QHashFunctions>

#include "core/time/clock.h"
#include "features/ico/data/models/ico_text.h"

namespace qv::ico {

namespace {

// For optional lists: a missing or null key gives an empty list, while an item that does not read
// still throws.
template <class Read>
auto icoListOr(const Json& j, std::string_view key, Read&& read) {
  const Json* list = json::nullableArray(j, key);
  // Both arms of the conditional need one type, so decltype names the list type recordArray would
  // return. Its operand is never evaluated, so `read` is forwarded only once at run time.
  return list ? json::recordArray(*list, std::forward<Read>(read))
              : decltype(json::recordArray(Json::array(), std::forward<Read>(read))){};
}

// Missing or null gives nullopt, but an object that is present must read in full: a half-filled
// phase throws instead of counting as absent.
template <class Model>
std::optional<Model> icoObjectOr(const Json& j, std::string_view key) {
  const Json* object = json::nullableObject(j, key);
  return object ? std::optional<Model>(Model::fromJson(*object)) : std::nullopt;
}

// The returned reference points into `j`, so it is valid only as long as `j` is; the callers here
// copy it into the model at once.
const Json& icoRequiredObject(const Json& j, std::string_view key) {
  const Json* object = json::nullableObject(j, key);
  if (!object) throw json::TypeError("type error: \"" + std::string(key) + "\" is missing, expected an object");
  return *object;
}

// The count is read as a number and then truncated, so a count sent as 12.9 is accepted and
// becomes 12. A number for which no qint64 comes back throws instead of being clamped.
qint64 icoTruncatedCount(const Json& j, std::string_view key) {
  const std::optional<qint64> count = json::truncatedInteger(json::requiredNumber(j, key));
  if (!count) throw json::TypeError("type error: \"" + std::string(key) + "\" is out of range");
  return *count;
}

// The strict counterpart of icoListOr, for whole answers: the body must be an object and the list
// must be there, so a malformed answer is not mistaken for an empty one.
template <class Read>
auto icoListUnder(const Json& body, std::string_view key, Read&& read) {
  json::requireObject(body, "answer");
  return json::recordArray(json::requiredArray(body, key), std::forward<Read>(read));
}

// A transaction without its offering shows empty texts instead of failing, and so does an offering
// that lacks the key.
QString icoOfferingText(const std::optional<Json>& offering, std::string_view key) {
  return offering ? json::stringOr(*offering, key) : QString();
}

}  // namespace

IcoPhaseModel IcoPhaseModel::fromJson(const Json& j) {
  json::requireObject(j, "phase");
  // Filled by position: tokenPrice, allocation and remaining are all doubles in a row, so a
  // changed order in the struct would mix them up without a compile error.
  return IcoPhaseModel{json::requiredString(j, "id"),         json::requiredString(j, "offeringId"),
                       json::requiredString(j, "name"),       json::requiredNumber(j, "tokenPrice"),
                       json::requiredNumber(j, "allocation"), json::requiredNumber(j, "remaining"),
                       json::requiredInteger(j, "duration")};
}

Json IcoPhaseModel::toJson() const {
  return Json{{"id", json::toStd(id)},     {"offeringId", json::toStd(offeringId)},
              {"name", json::toStd(name)}, {"tokenPrice", tokenPrice},
              {"allocation", allocation},  {"remaining", remaining},
              {"duration", duration}};
}

IcoPhaseEntity IcoPhaseModel::toEntity() const {
  // The phase's offeringId is not passed on; in the entity a phase is reached through the offering
  // that holds it.
  return IcoPhaseEntity{id, name, tokenPrice, allocation, remaining, duration};
}

IcoTokenDetailModel IcoTokenDetailModel::fromJson(const Json& j) {
  json::requireObject(j, "token detail");
  IcoTokenDetailModel m;
  m.id = json::requiredString(j, "id");
  m.offeringId = json::requiredString(j, "offeringId");
  m.tokenType = json::requiredString(j, "tokenType");
  m.totalSupply = json::requiredNumber(j, "totalSupply");
  m.tokensForSale = json::requiredNumber(j, "tokensForSale");
  m.salePercentage = json::requiredNumber(j, "salePercentage");
  m.blockchain = json::requiredString(j, "blockchain");
  m.description = json::requiredString(j, "description");
  // Both objects are kept as raw JSON, so toJson can write them back with keys this code does not
  // know. Here only their being objects is checked.
  m.useOfFunds = icoRequiredObject(j, "useOfFunds");
  m.links = icoRequiredObject(j, "links");
  return m;
}

Json IcoTokenDetailModel::toJson() const {
  return Json{{"id", json::toStd(id)},
              {"offeringId", json::toStd(offeringId)},
              {"tokenType", json::toStd(tokenType)},
              {"totalSupply", totalSupply},
              {"tokensForSale", tokensForSale},
              {"salePercentage", salePercentage},
              {"blockchain", json::toStd(blockchain)},
              {"description", json::toStd(description)},
              {"useOfFunds", useOfFunds},
              {"links", links}};
}

// The links are read anew on each call, and this is where a link of the wrong kind first throws: a
// number under "github" passes fromJson and fails here. Other keys in the object are ignored.
IcoLinksEntity IcoTokenDetailModel::linksEntity() const {
  return IcoLinksEntity{json::nullableString(links, "whitepaper"), json::nullableString(links, "github"),
                        json::nullableString(links, "telegram"),   json::nullableString(links, "twitter"),
                        json::nullableString(links, "discord"),    json::nullableString(links, "medium")};
}

IcoTeamMemberModel IcoTeamMemberModel::fromJson(const Json& j) {
  json::requireObject(j, "team member");
  // The avatar is required here, unlike an investor's; only the bio and the two profile links may
  // be missing or null.
  return IcoTeamMemberModel{json::requiredString(j, "id"),       json::requiredString(j, "offeringId"),
                            json::requiredString(j, "name"),     json::requiredString(j, "role"),
                            json::requiredString(j, "avatar"),   json::nullableString(j, "bio"),
                            json::nullableString(j, "linkedin"), json::nullableString(j, "twitter")};
}

Json IcoTeamMemberModel::toJson() const {
  // Optional fields are written as null instead of being left out, so the object has the same
  // eight keys for every member.
  return Json{{"id", json::toStd(id)},
              {"offeringId", json::toStd(offeringId)},
              {"name", json::toStd(name)},
              {"role", json::toStd(role)},
              {"avatar", json::toStd(avatar)},
              {"bio", json::orNull(bio)},
              {"linkedin", json::orNull(linkedin)},
              {"twitter", json::orNull(twitter)}};
}

IcoTeamMemberEntity IcoTeamMemberModel::toEntity() const {
  return IcoTeamMemberEntity{id, name, role, avatar, bio, linkedin, twitter};
}

IcoRoadmapItemModel IcoRoadmapItemModel::fromJson(const Json& j) {
  json::requireObject(j, "roadmap item");
  // "date" is taken as plain text and not parsed, so any wording passes and reaches the entity
  // unchanged.
  return IcoRoadmapItemModel{json::requiredString(j, "id"),    json::requiredString(j, "offeringId"),
                             json::requiredString(j, "title"), json::requiredString(j, "description"),
                             json::requiredString(j, "date"),  json::requiredBool(j, "completed")};
}

Json IcoRoadmapItemModel::toJson() const {
  return Json{{"id", json::toStd(id)},       {"offeringId", json::toStd(offeringId)},
              {"title", json::toStd(title)}, {"description", json::toStd(description)},
              {"date", json::toStd(date)},   {"completed", completed}};
}

IcoRoadmapItemEntity IcoRoadmapItemModel::toEntity() const {
  return IcoRoadmapItemEntity{id, title, description, date, completed};
}

// Reads more keys than it keeps. A reader called without using its result still checks its key and
// throws on a value of the wrong kind, so removing such a call would loosen what counts as a valid
// offering.
IcoOfferingModel IcoOfferingModel::fromJson(const Json& j) {
  json::requireObject(j, "offering");
  IcoOfferingModel m;
  m.id = json::requiredString(j, "id");
  // These three must be present as texts although the model does not hold them; an offering
  // without "planId" fails, and the featured list with it.
  for (const char* key : {"userId", "planId", "typeId"}) json::requiredString(j, key);
  m.name = json::requiredString(j, "name");
  m.symbol = json::requiredString(j, "symbol");
  m.icon = json::requiredString(j, "icon");
  m.status = json::requiredString(j, "status");
  for (const char* key : {"purchaseWalletCurrency", "purchaseWalletType"}) json::requiredString(j, key);
  m.tokenPrice = json::requiredNumber(j, "tokenPrice");
  m.targetAmount = json::requiredNumber(j, "targetAmount");
  m.startDate = json::requiredIsoDate(j, "startDate");
  m.endDate = json::requiredIsoDate(j, "endDate");
  m.participants = json::requiredInteger(j, "participants");
  json::nullableNumber(j, "currentPrice");
  m.priceChange = json::nullableNumber(j, "priceChange");
  // These dates may be missing or null; the calls only check the ones that were sent.
  for (const char* key : {"submittedAt", "approvedAt", "rejectedAt"}) json::nullableIsoDate(j, key);
  json::nullableString(j, "reviewNotes");
  for (const char* key : {"isPaused", "isFlagged"}) json::nullableBool(j, key);
  m.featured = json::nullableBool(j, "featured");
  m.website = json::nullableString(j, "website");
  for (const char* key : {"createdAt", "updatedAt"}) json::nullableIsoDate(j, key);
  // The nested lists may be absent and then stay empty, but one phase, member or roadmap item that
  // does not read fails the offering.
  m.phases = icoListOr(j, "phases", [](const Json& item) { return IcoPhaseModel::fromJson(item); });
  m.tokenDetail = icoObjectOr<IcoTokenDetailModel>(j, "tokenDetail");
  m.teamMembers = icoListOr(j, "teamMembers", [](const Json& item) { return IcoTeamMemberModel::fromJson(item); });
  m.roadmapItems = icoListOr(j, "roadmapItems", [](const Json& item) { return IcoRoadmapItemModel::fromJson(item); });
  m.currentRaised = json::nullableNumber(j, "currentRaised");
  json::nullableNumber(j, "raisedPercentage");
  // The current and next phase are records of their own in the answer; they are neither looked up
  // in `phases` nor compared with it.
  m.currentPhase = icoObjectOr<IcoPhaseModel>(j, "currentPhase");
  m.nextPhase = icoObjectOr<IcoPhaseModel>(j, "nextPhase");
  json::nullableInteger(j, "daysRemaining");
  return m;
}

// Decides what stands in for the parts an offering may lack. Without a token detail, the type is
// derived from "Utility", the blockchain is "Ethereum" and the description is empty; a missing
// raised amount becomes 0 and a missing featured flag false. This can throw, since the links are
// read here.
IcoOfferingEntity IcoOfferingModel::toEntity() const {
  IcoOfferingEntity e;
  e.id = id;
  e.name = name;
  e.symbol = symbol;
  e.icon = icon;
  e.status = icoOfferingStatusFrom(status);
  e.tokenType = icoTokenTypeFrom(tokenDetail ? tokenDetail->tokenType : QStringLiteral("Utility"));
  e.tokenPrice = tokenPrice;
  e.targetAmount = targetAmount;
  e.raisedAmount = currentRaised.value_or(0);
  e.startDate = startDate;
  e.endDate = endDate;
  e.participants = participants;
  e.blockchain = tokenDetail ? tokenDetail->blockchain : QStringLiteral("Ethereum");
  e.description = tokenDetail ? tokenDetail->description : QString();
  // A phase that was not sent leaves the entity's field as it was constructed, so no made-up phase
  // appears.
  if (currentPhase) e.currentPhase = currentPhase->toEntity();
  if (nextPhase) e.nextPhase = nextPhase->toEntity();
  for (const IcoPhaseModel& phase : phases) e.phases.append(phase.toEntity());
  for (const IcoTeamMemberModel& member : teamMembers) e.teamMembers.append(member.toEntity());
  for (const IcoRoadmapItemModel& item : roadmapItems) e.roadmapItems.append(item.toEntity());
  e.website = website;
  e.isPaused = false;
  e.isFlagged = false;
  e.featured = featured.value_or(false);
  // Passed on as an optional, unlike raisedAmount: an unknown price change stays distinct from a
  // change of 0.
  e.priceChange = priceChange;
  // Without a token detail the supply figures and links keep the entity's own initial values; no
  // figure is worked out from the price or the target.
  if (tokenDetail) {
    e.totalSupply = tokenDetail->totalSupply;
    e.tokensForSale = tokenDetail->tokensForSale;
    e.salePercentage = tokenDetail->salePercentage;
    e.links = tokenDetail->linksEntity();
  }
  return e;
}

IcoPortfolioModel IcoPortfolioModel::fromJson(const Json& j) {
  json::requireObject(j, "portfolio");
  // Eight doubles filled by position: the order must follow the struct's fields, as the compiler
  // cannot notice two of them swapped. All are required, so an empty portfolio has to be sent as
  // zeros, not as missing keys.
  return IcoPortfolioModel{json::requiredNumber(j, "totalInvested"),
                           json::requiredNumber(j, "pendingInvested"),
                           json::requiredNumber(j, "pendingVerificationInvested"),
                           json::requiredNumber(j, "receivedInvested"),
                           json::requiredNumber(j, "rejectedInvested"),
                           json::requiredNumber(j, "currentValue"),
                           json::requiredNumber(j, "totalProfitLoss"),
                           json::requiredNumber(j, "roi")};
}

Json IcoPortfolioModel::toJson() const {
  return Json{{"totalInvested", totalInvested},
              {"pendingInvested", pendingInvested},
              {"pendingVerificationInvested", pendingVerificationInvested},
              {"receivedInvested", receivedInvested},
              {"rejectedInvested", rejectedInvested},
              {"currentValue", currentValue},
              {"totalProfitLoss", totalProfitLoss},
              {"roi", roi}};
}

IcoPortfolioEntity IcoPortfolioModel::toEntity() const {
  // Assigned by name, so the order does not matter here. The rejected amount and the current value
  // stay in the model and are not passed on.
  IcoPortfolioEntity e;
  e.totalInvested = totalInvested;
  e.pendingInvested = pendingInvested;
  e.pendingVerificationInvested = pendingVerificationInvested;
  e.receivedInvested = receivedInvested;
  e.totalProfitLoss = totalProfitLoss;
  e.roi = roi;
  return e;
}

IcoTransactionModel IcoTransactionModel::fromJson(const Json& j) {
  json::requireObject(j, "transaction");
  IcoTransactionModel m;
  m.id = json::requiredString(j, "id");
  m.userId = json::requiredString(j, "userId");
  m.offeringId = json::requiredString(j, "offeringId");
  m.amount = json::requiredNumber(j, "amount");
  m.price = json::requiredNumber(j, "price");
  m.status = json::requiredString(j, "status");
  m.releaseUrl = json::requiredString(j, "releaseUrl");
  m.walletAddress = json::nullableString(j, "walletAddress");
  m.notes = json::nullableString(j, "notes");
  m.createdAt = json::nullableIsoDate(j, "createdAt");
  m.updatedAt = json::nullableIsoDate(j, "updatedAt");
  // The offering and the user are copied whole as raw JSON, so the model does not depend on `j`
  // afterwards. Null counts as absent; any other non-object fails the transaction.
  if (const Json* offering = json::nullableObject(j, "offering")) m.offering = *offering;
  if (const Json* user = json::nullableObject(j, "user")) m.user = *user;
  return m;
}

Json IcoTransactionModel::toJson() const {
  return Json{{"id", json::toStd(id)},
              {"userId", json::toStd(userId)},
              {"offeringId", json::toStd(offeringId)},
              {"amount", amount},
              {"price", price},
              {"status", json::toStd(status)},
              {"releaseUrl", json::toStd(releaseUrl)},
              {"walletAddress", json::orNull(walletAddress)},
              {"notes", json::orNull(notes)},
              {"createdAt", json::orNull(createdAt)},
              {"updatedAt", json::orNull(updatedAt)},
              {"offering", offering ? *offering : Json(nullptr)},
              {"user", user ? *user : Json(nullptr)}};
}

// The offering's name, symbol and icon come from the raw object kept by fromJson, so a value of
// the wrong kind there throws here. The number of tokens is derived, not sent: an amount of 100 at
// a price of 4 gives 25. A missing creation date becomes the clock's now, so converting the same
// model twice can give two dates.
IcoTransactionEntity IcoTransactionModel::toEntity(const Clock& clock) const {
  return IcoTransactionEntity{id,
                              offeringId,
                              icoOfferingText(offering, "name"),
                              icoOfferingText(offering, "symbol"),
                              icoOfferingText(offering, "icon"),
                              amount / price,
                              price,
                              amount,
                              icoTransactionStatusFrom(status),
                              createdAt ? *createdAt : clock.now(),
                              walletAddress,
                              releaseUrl,
                              notes};
}

IcoStatsModel IcoStatsModel::fromJson(const Json& j) {
  json::requireObject(j, "statistics");
  IcoStatsModel m;
  m.totalRaised = json::requiredNumber(j, "totalRaised");
  m.raisedGrowth = json::requiredNumber(j, "raisedGrowth");
  // The two counts go through truncation, while the growth figures and the average keep their
  // fractions.
  m.successfulOfferings = icoTruncatedCount(j, "successfulOfferings");
  m.offeringsGrowth = json::requiredNumber(j, "offeringsGrowth");
  m.totalInvestors = icoTruncatedCount(j, "totalInvestors");
  m.investorsGrowth = json::requiredNumber(j, "investorsGrowth");
  m.averageROI = json::requiredNumber(j, "averageROI");
  m.roiGrowth = json::requiredNumber(j, "roiGrowth");
  return m;
}

Json IcoStatsModel::toJson() const {
  return Json{{"totalRaised", totalRaised},
              {"raisedGrowth", raisedGrowth},
              {"successfulOfferings", successfulOfferings},
              {"offeringsGrowth", offeringsGrowth},
              {"totalInvestors", totalInvestors},
              {"investorsGrowth", investorsGrowth},
              {"averageROI", averageROI},
              {"roiGrowth", roiGrowth}};
}

IcoStatsEntity IcoStatsModel::toEntity() const {
  return IcoStatsEntity{totalRaised,    raisedGrowth,    successfulOfferings, offeringsGrowth,
                        totalInvestors, investorsGrowth, averageROI,          roiGrowth};
}

QString IcoStatsModel::toString() const {
  // The two counts are whole numbers and use QString::number; the doubles share icoNumberText. One
  // arg call fills all eight markers, so their order must match the text.
  return QStringLiteral(
             "IcoStatsModel(totalRaised: %1, raisedGrowth: %2, successfulOfferings: %3, offeringsGrowth: %4, "
             "totalInvestors: %5, investorsGrowth: %6, averageROI: %7, roiGrowth: %8)")
      .arg(icoNumberText(totalRaised), icoNumberText(raisedGrowth), QString::number(successfulOfferings),
           icoNumberText(offeringsGrowth), QString::number(totalInvestors), icoNumberText(investorsGrowth),
           icoNumberText(averageROI), icoNumberText(roiGrowth));
}

// QHash needs equal records to hash alike, so a field belongs here only if equality compares it as
// well. Being in the model's namespace lets QHash find this by argument-dependent lookup.
size_t qHash(const IcoStatsModel& s, size_t seed) {
  return qHashMulti(seed, s.totalRaised, s.raisedGrowth, s.successfulOfferings, s.offeringsGrowth, s.totalInvestors,
                    s.investorsGrowth, s.averageROI, s.roiGrowth);
}

PortfolioPerformancePointModel PortfolioPerformancePointModel::fromJson(const Json& j) {
  json::requireObject(j, "performance point");
  // A point needs both its date and its value; one without a value fails the whole series instead
  // of leaving a gap.
  return PortfolioPerformancePointModel{json::requiredIsoDate(j, "date"), json::requiredNumber(j, "value")};
}

Json PortfolioPerformancePointModel::toJson() const {
  // The date is written through isoAsHeld, as in the investor records, and not through the isoUtc
  // of launch requests.
  return Json{{"date", json::isoAsHeld(date)}, {"value", value}};
}

PortfolioPerformancePointEntity PortfolioPerformancePointModel::toEntity() const {
  return PortfolioPerformancePointEntity{date, value};
}

// Each of the three list answers uses its own key, "projects" here. The items keep the order they
// were sent in; nothing is sorted or filtered.
QList<IcoOfferingModel> icoFeaturedOfAnswer(const Json& body) {
  return icoListUnder(body, "projects", [](const Json& item) { return IcoOfferingModel::fromJson(item); });
}

QList<PortfolioPerformancePointModel> icoPerformanceOfAnswer(const Json& body) {
  return icoListUnder(body, "performanceData",
                      [](const Json& item) { return PortfolioPerformancePointModel::fromJson(item); });
}

QList<IcoTransactionModel> icoTransactionsOfAnswer(const Json& body) {
  return icoListUnder(body, "data", [](const Json& item) { return IcoTransactionModel::fromJson(item); });
}

// Reads only the id from the answer; the offering and the amount repeat what the caller asked for,
// even if the answer says otherwise. {"data": {"id": "t1"}} and {"id": "t1"} both give "t1".
IcoInvestmentEntity icoInvestmentOfAnswer(const Json& body, const QString& offeringId, double amount) {
  const Json* created = json::firstObjectOf(body, {"data", "transaction"});
  // Once a nested object is found, an id beside it in the body is not consulted. A missing or
  // non-text id, such as 42, gives an empty id and no exception, so callers must expect an empty
  // one.
  const Json* id = json::find(created ? *created : body, "id");
  return IcoInvestmentEntity{id && id->is_string() ? json::toQString(id->get<std::string>()) : QString(), offeringId,
                             amount};
}

}  // namespace qv::ico
