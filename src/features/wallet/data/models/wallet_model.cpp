/*
 * Converts exchange wallets between JSON, WalletModel and the plain entity, and does the same
 * between JSON and the cached groups of wallets. Required fields go through strict readers, while
 * walletAmount and walletAddress take loose input for amounts and addresses. The group functions
 * rely on WalletModel::toJson and fromJson for the wallets, so a key added to one must be added to
 * the other for the cache to keep it.
 */
#include "features/wallet/data/models/wallet_model.h"

namespace qv::wallet {

double walletAmount(const Json* value) {
  // A flag is turned away before the number reader, so true counts as 0; a missing value also
  // gives 0.
  if (!value || value->is_boolean()) return 0;
  return json::numberOrZero(value);
}

std::optional<Json> walletAddress(const Json* value) {
  return json::objectOrObjectText(value);
}

WalletModel WalletModel::fromJson(const Json& json) {
  json::requireObject(json, "wallet");
  WalletModel m;
  m.id = json::requiredString(json, "id");
  m.userId = json::requiredString(json, "userId");
  m.type = parseWalletType(json::requiredString(json, "type"));
  m.currency = json::requiredString(json, "currency");
  m.balance = walletAmount(json::find(json, "balance"));
  m.inOrder = walletAmount(json::find(json, "inOrder"));
  m.address = walletAddress(json::find(json, "address"));
  m.icon = json::nullableString(json, "icon");
  m.status = json::nullableBool(json, "status").value_or(true);
  m.createdAt = json::requiredIsoDate(json, "createdAt");
  m.updatedAt = json::requiredIsoDate(json, "updatedAt");
  return m;
}

Json WalletModel::toJson() const {
  Json j = Json::object();
  j["id"] = json::toStd(id);
  j["userId"] = json::toStd(userId);
  j["type"] = json::toStd(walletTypeName(type));
  j["currency"] = json::toStd(currency);
  j["balance"] = balance;
  j["inOrder"] = inOrder;
  j["address"] = address ? *address : Json(nullptr);
  j["icon"] = json::orNull(icon);
  j["status"] = status;
  j["createdAt"] = json::isoAsHeld(createdAt);
  j["updatedAt"] = json::isoAsHeld(updatedAt);
  return j;
}

WalletEntity WalletModel::toEntity() const {
  return asPlainEntity();
}

Json walletGroupsJson(const WalletsByTypeText& wallets) {
  Json groups = Json::object();
  for (const QString& key : wallets.keys()) {
    Json list = Json::array();
    for (const WalletModel& wallet : *wallets.find(key)) list.push_back(wallet.toJson());
    groups[json::toStd(key)] = std::move(list);
  }
  return groups;
}

WalletsByTypeText walletGroupsFromJson(const Json& cached) {
  json::requireObject(cached, "cached wallets");
  WalletsByTypeText groups;
  for (const auto& [key, list] : cached.items()) {
    // The key goes into the error text, so a "SPOT" entry holding a number fails with "cached
    // wallets under SPOT are not a list". No partial grouping is returned.
    if (!list.is_array()) throw json::TypeError("cached wallets under " + key + " are not a list");
    groups.insert(json::toQString(key), json::recordArray(list, &WalletModel::fromJson));
  }
  return groups;
}

}  // namespace qv::wallet
