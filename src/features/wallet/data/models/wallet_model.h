#pragma once
// The wire form of an exchange wallet and the grouping by type text in which
// wallets are fetched and cached.

#include "features/wallet/domain/entities/wallet_entity.h"

namespace qv::wallet {

class WalletModel : public WalletEntity {
 public:
  WalletModel() { isModel_ = true; }

  // Strict: "id", "userId", "type", "currency", "createdAt" and "updatedAt" must be
  // texts (the dates ISO 8601), "icon" a text or null and "status" a flag or null
  // (null or missing: true); anything else throws json::TypeError. Amounts are
  // lenient (a number, or numeric text; anything else 0); "address" is an object,
  // or text holding one, else none.
  static WalletModel fromJson(const Json& json);
  // Keys in the order read; the type by name, amounts as reals, dates as ISO 8601
  // with milliseconds ("Z" for UTC). Reads back equal.
  Json toJson() const;
  // The same eleven fields as a plain entity.
  WalletEntity toEntity() const;
};

// Wallets grouped by type text ("FIAT", "SPOT", "ECO", "FUTURES"), in the
// grouping's key order.
using WalletsByTypeText = InsertionOrderedMap<QString, QList<WalletModel>>;

// The grouping as JSON: an object of the keys in order, each an array of wallets
// written by toJson.
Json walletGroupsJson(const WalletsByTypeText& wallets);
// The reverse: an object whose values are arrays of wallet objects. Throws
// json::TypeError for any other shape or a wallet that does not read.
WalletsByTypeText walletGroupsFromJson(const Json& groups);

// Lenient amounts: a number, or text that reads as one; anything else 0.
double walletAmount(const Json* value);
// The address: an object, or text holding the JSON of one; anything else none.
std::optional<Json> walletAddress(const Json* value);

}  // namespace qv::wallet
