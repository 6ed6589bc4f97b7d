#pragma once
// The user's exchange wallets: one per currency and wallet type, each holding a
// balance and the part of it locked in open orders.

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

#include "core/json/json_reader.h"
#include "core/utils/insertion_ordered_map.h"

namespace qv::wallet {

enum class WalletType { FIAT, SPOT, ECO, FUTURES };
inline size_t qHash(WalletType type, size_t seed = 0) {
  return ::qHash(static_cast<int>(type), seed);
}

// "SPOT".
QString walletTypeName(WalletType type);
// "WalletType.SPOT".
QString walletTypeText(WalletType type);
// Upper-cased "FIAT", "SPOT", "ECO" or "FUTURES" give their type; any other text
// (the empty one included) gives SPOT.
WalletType parseWalletType(const QString& text);
// The type named exactly `name` ("SPOT"); none for any other text ("spot" included).
std::optional<WalletType> walletTypeFromName(const QString& name);
QList<WalletType> allWalletTypes();

class WalletEntity {
 public:
  QString id;
  QString userId;
  WalletType type = WalletType::SPOT;
  QString currency;  // as the backend sends it: "BTC", "USDT", "USD"
  double balance = 0;
  double inOrder = 0;           // the part of the balance locked in open orders
  std::optional<Json> address;  // the deposit address data, an object
  std::optional<QString> icon;
  bool status = true;  // active
  QDateTime createdAt;
  QDateTime updatedAt;

  // True for a wire record (WalletModel), false for a plain entity.
  bool isModel() const { return isModel_; }
  // A copy of the fields as a plain entity.
  WalletEntity asPlainEntity() const {
    WalletEntity plain = *this;
    plain.isModel_ = false;
    return plain;
  }
  // Over the eleven fields (the address by content, key order aside); a wire
  // record never equals a plain entity.
  bool operator==(const WalletEntity& other) const;
  // For diagnostics: "WalletEntity(id: a, type: WalletType.SPOT, currency: BTC, balance: 1.0, icon: null)".
  QString toString() const;

 protected:
  bool isModel_ = false;
};

// Wallets grouped by type, keys in the order of the grouping they came from.
using WalletsByType = InsertionOrderedMap<WalletType, QList<WalletEntity>>;

// The profit-and-loss summary as the backend sends it: an object, expected to
// carry "today", "yesterday", "pnl" and "chart" (a list of points).
struct WalletPerformance {
  Json data;

  // By content, the order of keys aside.
  bool operator==(const WalletPerformance& other) const;
};

// The same keys in the same order with equal lists.
bool operator==(const WalletsByType& a, const WalletsByType& b);

// Two JSON values with the same content, the order of object keys aside.
bool sameJsonContent(const Json& a, const Json& b);

}  // namespace qv::wallet
