/*
 * Carries affiliate network and reward data between three shapes: JSON, model structs that keep
 * dates and enum names as text, and domain entities with typed values. Data comes in through
 * fromJson and goes on through toEntity, while toJson writes a model back out. Nested records use
 * the same methods of their own type, so a bad value deep down throws json::TypeError through the
 * whole outer record. Only the reward page reader catches that error, item by item. A clock is
 * handed down to the records that fill in a missing creation time.
 */
#include "features/mlm/data/models/mlm_models.h"

#include "core/time/clock.h"

namespace qv::mlm {

namespace {

// The text stands in for a missing createdAt and is later parsed like a sent one, so its format
// must stay one that json::parseIsoDateTime reads.
QString mlmNowText(const Clock& clock) {
  return QString::fromStdString(json::isoAsHeld(clock.now()));
}

// Throws json::TypeError, the type mlmRewardsOfPage catches, so an unreadable date costs one
// reward there and not the page. For key "createdAt" and text "soon" the message reads: invalid
// date under "createdAt": soon.
QDateTime mlmParsedDate(const QString& text, const char* key) {
  const std::optional<QDateTime> date = json::parseIsoDateTime(text);
  if (!date) throw json::TypeError("invalid date under \"" + std::string(key) + "\": " + text.toStdString());
  return *date;
}

// Absent text stays an absent date, but present text has to parse or the other overload throws.
// The argument's type picks the overload: createdAt is a QString, updatedAt an optional.
std::optional<QDateTime> mlmParsedDate(const std::optional<QString>& text, const char* key) {
  return text ? std::optional<QDateTime>(mlmParsedDate(*text, key)) : std::nullopt;
}

// The object under `key`, or an empty one when missing or null.
const Json& mlmObjectOrEmpty(const Json& j, std::string_view key) {
  return json::objectOrEmpty(j, key);
}

// Recurses through fromJson, which calls this again for a node's downlines, so the tree is built
// depth first and ends at nodes without downlines. One bad node throws and no partial list is
// returned.
QList<MlmNetworkNodeModel> mlmNodes(const Json& list) {
  return json::recordArray(list, [](const Json& item) { return MlmNetworkNodeModel::fromJson(item); });
}

// Starts from an array value so that an empty list is written as [] and not as null.
Json mlmNodesJson(const QList<MlmNetworkNodeModel>& nodes) {
  Json out = Json::array();
  for (const MlmNetworkNodeModel& node : nodes) out.push_back(node.toJson());
  return out;
}

// Recurses through toEntity for the downlines, so the entity tree keeps the shape and order of the
// model tree.
QList<MlmNetworkNodeEntity> mlmNodeEntities(const QList<MlmNetworkNodeModel>& nodes) {
  QList<MlmNetworkNodeEntity> out;
  out.reserve(nodes.size());
  for (const MlmNetworkNodeModel& node : nodes) out.append(node.toEntity());
  return out;
}

// Writes an absent model as an explicit null, which keeps its key in the output.
template <class Model>
Json mlmOrNull(const std::optional<Model>& model) {
  return model ? model->toJson() : Json(nullptr);
}

}  // namespace

// Does not check that createdAt is a date; toEntity does, so a user can read well and still fail
// to convert. An empty object is accepted, which MlmNetworkModel relies on when "userProfile" is
// missing.
MlmUserModel MlmUserModel::fromJson(const Json& j, const Clock& clock) {
  json::requireObject(j, "user");
  MlmUserModel m;
  m.id = json::stringOr(j, "id");
  m.firstName = json::stringOr(j, "firstName");
  m.lastName = json::stringOr(j, "lastName");
  m.email = json::stringOr(j, "email");
  m.avatar = json::nullableString(j, "avatar");
  m.phone = json::nullableString(j, "phone");
  m.status = json::stringOr(j, "status");
  // The default is an argument, so the clock is asked on every read even when the key is present.
  // Two reads of the same record without createdAt can compare unequal.
  m.createdAt = json::stringOr(j, "createdAt", mlmNowText(clock));
  m.location = json::nullableString(j, "location");
  m.referralCode = json::nullableString(j, "referralCode");
  return m;
}

// A createdAt filled from the clock is written like a sent one, so reading the output again no
// longer depends on the clock.
Json MlmUserModel::toJson() const {
  return Json{{"id", json::toStd(id)},
              {"firstName", json::toStd(firstName)},
              {"lastName", json::toStd(lastName)},
              {"email", json::toStd(email)},
              {"avatar", json::orNull(avatar)},
              {"phone", json::orNull(phone)},
              {"status", json::toStd(status)},
              {"createdAt", json::toStd(createdAt)},
              {"location", json::orNull(location)},
              {"referralCode", json::orNull(referralCode)}};
}

// Values go to MlmUserEntity's fields by position. Several neighbours share a type, so a swapped
// pair would still compile; keep this order equal to the struct's.
MlmUserEntity MlmUserModel::toEntity() const {
  return MlmUserEntity{id,       firstName,   lastName, email,
                       avatar,   phone,       status,   mlmParsedDate(createdAt, "createdAt"),
                       location, referralCode};
}

MlmNetworkNodeModel MlmNetworkNodeModel::fromJson(const Json& j) {
  json::requireObject(j, "node");
  MlmNetworkNodeModel m;
  m.id = json::stringOr(j, "id");
  m.firstName = json::stringOr(j, "firstName");
  m.lastName = json::stringOr(j, "lastName");
  m.avatar = json::nullableString(j, "avatar");
  // Same default as the member initializer; change both together, or a node built in code and one
  // read without a status will differ.
  m.status = json::stringOr(j, "status", QStringLiteral("active"));
  m.joinDate = json::nullableString(j, "joinDate");
  m.earnings = json::numberOr(j, "earnings");
  m.teamSize = json::integerOr(j, "teamSize");
  m.performance = json::numberOr(j, "performance");
  m.role = json::nullableString(j, "role");
  m.level = json::integerOr(j, "level");
  // teamSize and level are taken as sent and not compared with this list, so the count and the
  // nodes present may disagree.
  m.downlines = mlmNodes(json::arrayOrEmpty(j, "downlines"));
  return m;
}

Json MlmNetworkNodeModel::toJson() const {
  return Json{{"id", json::toStd(id)},
              {"firstName", json::toStd(firstName)},
              {"lastName", json::toStd(lastName)},
              {"avatar", json::orNull(avatar)},
              {"status", json::toStd(status)},
              {"joinDate", json::orNull(joinDate)},
              {"earnings", earnings},
              {"teamSize", teamSize},
              {"performance", performance},
              {"role", json::orNull(role)},
              {"level", level},
              {"downlines", mlmNodesJson(downlines)}};
}

// Filled by position too. joinDate goes over as text without being parsed, so a malformed one does
// not fail the node.
MlmNetworkNodeEntity MlmNetworkNodeModel::toEntity() const {
  return MlmNetworkNodeEntity{id,       firstName, lastName,    avatar, status, joinDate,
                              earnings, teamSize,  performance, role,   level,  mlmNodeEntities(downlines)};
}

MlmReferralNodeModel MlmReferralNodeModel::fromJson(const Json& j, const Clock& clock) {
  json::requireObject(j, "referral");
  MlmReferralNodeModel m;
  m.id = json::stringOr(j, "id");
  // The field is not optional, so a missing "referred" still gives a node, read from an empty
  // object and thus with status "active".
  m.referred = MlmNetworkNodeModel::fromJson(mlmObjectOrEmpty(j, "referred"));
  m.referrerId = json::stringOr(j, "referrerId");
  m.status = json::stringOr(j, "status", QStringLiteral("active"));
  m.createdAt = json::stringOr(j, "createdAt", mlmNowText(clock));
  m.earnings = json::numberOr(j, "earnings");
  m.teamSize = json::integerOr(j, "teamSize");
  m.performance = json::numberOr(j, "performance");
  m.downlines = mlmNodes(json::arrayOrEmpty(j, "downlines"));
  return m;
}

Json MlmReferralNodeModel::toJson() const {
  return Json{
      {"id", json::toStd(id)},         {"referred", referred.toJson()},       {"referrerId", json::toStd(referrerId)},
      {"status", json::toStd(status)}, {"createdAt", json::toStd(createdAt)}, {"earnings", earnings},
      {"teamSize", teamSize},          {"performance", performance},          {"downlines", mlmNodesJson(downlines)}};
}

// createdAt stays text here, unlike in MlmUserModel, so a malformed value passes through instead
// of throwing.
MlmReferralNodeEntity MlmReferralNodeModel::toEntity() const {
  return MlmReferralNodeEntity{id,       referred.toEntity(), referrerId,
                               status,   createdAt,           earnings,
                               teamSize, performance,         mlmNodeEntities(downlines)};
}

// Each leg is read on its own: with a node under "left" and null under "right", only left is set.
// An empty leg stays nullopt rather than becoming a node with default fields.
MlmBinaryStructureModel MlmBinaryStructureModel::fromJson(const Json& j) {
  json::requireObject(j, "binary structure");
  MlmBinaryStructureModel m;
  if (const Json* left = json::nullableObject(j, "left")) m.left = MlmNetworkNodeModel::fromJson(*left);
  if (const Json* right = json::nullableObject(j, "right")) m.right = MlmNetworkNodeModel::fromJson(*right);
  return m;
}

Json MlmBinaryStructureModel::toJson() const {
  return Json{{"left", mlmOrNull(left)}, {"right", mlmOrNull(right)}};
}

MlmBinaryStructureEntity MlmBinaryStructureModel::toEntity() const {
  MlmBinaryStructureEntity e;
  if (left) e.left = left->toEntity();
  if (right) e.right = right->toEntity();
  return e;
}

// Nothing is skipped here, unlike on a reward page: one bad node, referral or level fails the
// network as a whole.
MlmNetworkModel MlmNetworkModel::fromJson(const Json& j, const Clock& clock) {
  json::requireObject(j, "network");
  MlmNetworkModel m;
  m.userProfile = MlmUserModel::fromJson(mlmObjectOrEmpty(j, "userProfile"), clock);
  // Kept as text, so a name the enum does not know survives toJson, although toEntity turns it
  // into MlmSystem::direct.
  m.mlmSystem = json::stringOr(j, "mlmSystem", QStringLiteral("DIRECT"));
  // A missing upline stays absent, while a missing userProfile or treeData becomes a record of
  // defaults. Code that uses the upline has to test it first.
  if (const Json* upline = json::nullableObject(j, "upline")) m.upline = MlmUserModel::fromJson(*upline, clock);
  m.totalRewards = json::numberOr(j, "totalRewards");
  m.treeData = MlmNetworkNodeModel::fromJson(mlmObjectOrEmpty(j, "treeData"));
  if (const Json* referrals = json::nullableArray(j, "referrals"))
    m.referrals = json::recordArray(*referrals,
                                    [&clock](const Json& item) { return MlmReferralNodeModel::fromJson(item, clock); });
  if (const Json* binary = json::nullableObject(j, "binaryStructure"))
    m.binaryStructure = MlmBinaryStructureModel::fromJson(*binary);
  // The outer list is built aside and assigned once complete. [[a], [b, c]] gives inner lists of 1
  // and 2 nodes, and an inner [] is kept as an empty level so that later levels hold their
  // positions.
  if (const Json* levels = json::nullableArray(j, "levels")) {
    QList<QList<MlmNetworkNodeModel>> out;
    for (const Json& level : *levels) {
      // A null level ends here as well: null stands for absence under a key, but not for an item
      // of this list.
      if (!level.is_array()) throw json::TypeError("type error: a level of \"levels\" is not an array");
      out.append(mlmNodes(level));
    }
    m.levels = std::move(out);
  }
  return m;
}

// Both lists start as null and become arrays only when the optional is set, so an absent list and
// an empty one stay distinct when read back.
Json MlmNetworkModel::toJson() const {
  Json referralsJson(nullptr);
  if (referrals) {
    referralsJson = Json::array();
    for (const MlmReferralNodeModel& referral : *referrals) referralsJson.push_back(referral.toJson());
  }
  Json levelsJson(nullptr);
  if (levels) {
    levelsJson = Json::array();
    for (const QList<MlmNetworkNodeModel>& level : *levels) levelsJson.push_back(mlmNodesJson(level));
  }
  return Json{{"userProfile", userProfile.toJson()},
              {"mlmSystem", json::toStd(mlmSystem)},
              {"upline", mlmOrNull(upline)},
              {"totalRewards", totalRewards},
              {"treeData", treeData.toJson()},
              {"referrals", std::move(referralsJson)},
              {"binaryStructure", mlmOrNull(binaryStructure)},
              {"levels", std::move(levelsJson)}};
}

// Dates of the profile and the upline are parsed on this path, so one bad createdAt in either
// throws for the whole network. Absent optionals are left unset in the entity.
MlmNetworkEntity MlmNetworkModel::toEntity() const {
  MlmNetworkEntity e;
  e.userProfile = userProfile.toEntity();
  e.mlmSystem = mlmSystemFrom(mlmSystem);
  if (upline) e.upline = upline->toEntity();
  e.totalRewards = totalRewards;
  e.treeData = treeData.toEntity();
  if (referrals) {
    QList<MlmReferralNodeEntity> out;
    for (const MlmReferralNodeModel& referral : *referrals) out.append(referral.toEntity());
    e.referrals = std::move(out);
  }
  if (binaryStructure) e.binaryStructure = binaryStructure->toEntity();
  if (levels) {
    QList<QList<MlmNetworkNodeEntity>> out;
    for (const QList<MlmNetworkNodeModel>& level : *levels) out.append(mlmNodeEntities(level));
    e.levels = std::move(out);
  }
  return e;
}

MlmConditionModel MlmConditionModel::fromJson(const Json& j, const Clock& clock) {
  json::requireObject(j, "condition");
  MlmConditionModel m;
  m.id = json::stringOr(j, "id");
  m.title = json::stringOr(j, "title");
  m.description = json::stringOr(j, "description");
  m.reward = json::numberOr(j, "reward");
  m.rewardType = json::stringOr(j, "rewardType", QStringLiteral("FIXED"));
  m.rewardCurrency = json::stringOr(j, "rewardCurrency", QStringLiteral("USD"));
  m.rewardWalletType = json::nullableString(j, "rewardWalletType");
  m.rewardChain = json::nullableString(j, "rewardChain");
  // Three steps decide the flag: "isActive", then "status", then true. {"isActive": false,
  // "status": true} gives false, {"status": false} gives false and {} gives true. "status" is
  // looked at only when "isActive" is missing or null, so a text status fails the record just in
  // that case.
  const std::optional<bool> active = json::nullableBool(j, "isActive");
  m.isActive = active ? *active : json::boolOr(j, "status", true);
  m.createdAt = json::stringOr(j, "createdAt", mlmNowText(clock));
  m.updatedAt = json::nullableString(j, "updatedAt");
  m.name = json::nullableString(j, "name");
  m.type = json::nullableString(j, "type");
  m.image = json::nullableString(j, "image");
  return m;
}

// The flag is written as "isActive" alone, without "status", so the value settled on reading is
// the one read back.
Json MlmConditionModel::toJson() const {
  return Json{{"id", json::toStd(id)},
              {"title", json::toStd(title)},
              {"description", json::toStd(description)},
              {"reward", reward},
              {"rewardType", json::toStd(rewardType)},
              {"rewardCurrency", json::toStd(rewardCurrency)},
              {"rewardWalletType", json::orNull(rewardWalletType)},
              {"rewardChain", json::orNull(rewardChain)},
              {"isActive", isActive},
              {"createdAt", json::toStd(createdAt)},
              {"updatedAt", json::orNull(updatedAt)},
              {"name", json::orNull(name)},
              {"type", json::orNull(type)},
              {"image", json::orNull(image)}};
}

// name, type and image stay behind in the model, as the entity has no fields for them. The rest
// goes by position. An unknown wallet name becomes no wallet, whereas an updatedAt that is present
// but unreadable throws.
MlmConditionEntity MlmConditionModel::toEntity() const {
  return MlmConditionEntity{id,
                            title,
                            description,
                            reward,
                            mlmRewardTypeFrom(rewardType),
                            rewardCurrency,
                            mlmRewardWalletTypeFrom(rewardWalletType),
                            rewardChain,
                            isActive,
                            mlmParsedDate(createdAt, "createdAt"),
                            mlmParsedDate(updatedAt, "updatedAt")};
}

// The order of reads matters: isClaimed and reward must be set before status and amount, which
// take their defaults from them.
MlmRewardModel MlmRewardModel::fromJson(const Json& j, const Clock& clock) {
  json::requireObject(j, "reward");
  MlmRewardModel m;
  m.id = json::stringOr(j, "id");
  m.referrerId = json::stringOr(j, "referrerId");
  m.conditionId = json::nullableString(j, "conditionId");
  m.reward = json::numberOr(j, "reward");
  m.currency = json::stringOr(j, "currency", QStringLiteral("USD"));
  m.walletType = json::nullableString(j, "walletType");
  m.chain = json::nullableString(j, "chain");
  m.isClaimed = json::boolOr(j, "isClaimed");
  m.createdAt = json::stringOr(j, "createdAt", mlmNowText(clock));
  m.claimedAt = json::nullableString(j, "claimedAt");
  if (const Json* referrer = json::nullableObject(j, "referrer")) m.referrer = MlmUserModel::fromJson(*referrer, clock);
  if (const Json* condition = json::nullableObject(j, "condition"))
    m.condition = MlmConditionModel::fromJson(*condition, clock);
  m.type = json::stringOr(j, "type", QStringLiteral("REFERRAL"));
  // A sent status wins over the flag and the two are not reconciled: {"isClaimed": true} gives
  // "CLAIMED", but {"isClaimed": true, "status": "PENDING"} keeps both as sent.
  m.status = json::stringOr(j, "status", m.isClaimed ? QStringLiteral("CLAIMED") : QStringLiteral("PENDING"));
  // {"reward": 5} gives amount 5, while {"reward": 5, "amount": 4} keeps 4.
  m.amount = json::numberOr(j, "amount", m.reward);
  m.description = json::nullableString(j, "description");
  return m;
}

// Derived defaults are written as plain values: a model read from {"reward": 5} goes out with
// amount 5 and status "PENDING".
Json MlmRewardModel::toJson() const {
  return Json{{"id", json::toStd(id)},
              {"referrerId", json::toStd(referrerId)},
              {"conditionId", json::orNull(conditionId)},
              {"reward", reward},
              {"currency", json::toStd(currency)},
              {"walletType", json::orNull(walletType)},
              {"chain", json::orNull(chain)},
              {"isClaimed", isClaimed},
              {"createdAt", json::toStd(createdAt)},
              {"claimedAt", json::orNull(claimedAt)},
              {"referrer", mlmOrNull(referrer)},
              {"condition", mlmOrNull(condition)},
              {"type", json::toStd(type)},
              {"status", json::toStd(status)},
              {"amount", amount},
              {"description", json::orNull(description)}};
}

// Also converts the nested referrer and condition, so an unreadable date in either fails this
// reward, not just the nested part.
MlmRewardEntity MlmRewardModel::toEntity() const {
  MlmRewardEntity e;
  e.id = id;
  e.referrerId = referrerId;
  e.conditionId = conditionId;
  e.reward = reward;
  e.currency = currency;
  e.walletType = mlmRewardWalletTypeFrom(walletType);
  e.chain = chain;
  e.isClaimed = isClaimed;
  e.createdAt = mlmParsedDate(createdAt, "createdAt");
  e.claimedAt = mlmParsedDate(claimedAt, "claimedAt");
  if (referrer) e.referrer = referrer->toEntity();
  if (condition) e.condition = condition->toEntity();
  e.type = mlmRewardTypeFrom(type);
  e.status = mlmRewardStatusFrom(status);
  e.amount = amount;
  e.description = description;
  return e;
}

// Returns a reference and not a copy, so body has to outlive the use of the result.
const Json& mlmNetworkOfAnswer(const Json& body) {
  return json::requireObject(body, "network answer");
}

// Returns by value, so the list can be kept after body is gone.
Json mlmRewardsOfAnswer(const Json& body) {
  json::requireObject(body, "rewards answer");
  return json::arrayOrEmpty(body, "data");
}

// The result can be shorter than the page: of three items whose second has createdAt "soon", the
// first and third remain. A short list therefore does not prove that the last page was reached.
// Errors other than json::TypeError still leave the function.
QList<MlmRewardEntity> mlmRewardsOfPage(const Json& items, const Clock& clock) {
  QList<MlmRewardEntity> rewards;
  for (const Json& item : items) {
    try {
      // Appending comes after both reading and converting, so a failure in either adds nothing to
      // the list.
      rewards.append(MlmRewardModel::fromJson(item, clock).toEntity());
    } catch (const json::TypeError&) {
      // A reward that does not read is left out; the rest of the page still shows.
    }
  }
  return rewards;
}

}  // namespace qv::mlm
