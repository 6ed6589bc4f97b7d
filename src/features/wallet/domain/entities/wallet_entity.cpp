/*
 * Maps wallet types to and from their names and defines when wallet records count as equal. One
 * table drives the name functions and both parsers, which differ on unknown text: one falls back
 * to SPOT, the other gives no value. The comparisons of addresses and performance data meet in
 * sameJsonContent, so key order never makes two records differ.
 */
#include "features/wallet/domain/entities/wallet_entity.h"

#include <QLocale>
#include <nlohmann/json.hpp>

namespace qv::wallet {

namespace {

constexpr auto kWalletTypes = json::enumTable<WalletType>("WalletType", {{WalletType::FIAT, "FIAT"},
                                                                         {WalletType::SPOT, "SPOT"},
                                                                         {WalletType::ECO, "ECO"},
                                                                         {WalletType::FUTURES, "FUTURES"}});

// Two absent addresses are equal, an absent and a present one are not. After the first check both
// sides are in the same state, so testing `a` alone covers both dereferences.
bool sameAddress(const std::optional<Json>& a, const std::optional<Json>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || sameJsonContent(*a, *b);
}

// The shortest text that reads back the same, with ".0" for whole numbers ("1.0").
QString doubleText(double value) {
  // 1.0 prints as "1" and gets ".0"; 0.5 and 1e+20 stay as they are. The test for 'n' keeps "nan"
  // and "inf" from becoming "nan.0" and "inf.0".
  const QString out = QString::number(value, 'g', QLocale::FloatingPointShortest);
  return out.contains(u'.') || out.contains(u'e') || out.contains(u'n') ? out : out + QStringLiteral(".0");
}

}  // namespace

QString walletTypeName(WalletType type) {
  return kWalletTypes.name(type);
}

QString walletTypeText(WalletType type) {
  return kWalletTypes.text(type);
}

WalletType parseWalletType(const QString& text) {
  return kWalletTypes.parse(text, json::NameMatch::upperCase, WalletType::SPOT);
}

std::optional<WalletType> walletTypeFromName(const QString& name) {
  for (const auto& [type, typeName] : kWalletTypes.names)
    if (json::namesMatch(typeName, name, json::NameMatch::exact)) return type;
  return std::nullopt;
}

QList<WalletType> allWalletTypes() {
  // Written out apart from kWalletTypes, so a new type has to be added in both places.
  return {WalletType::FIAT, WalletType::SPOT, WalletType::ECO, WalletType::FUTURES};
}

bool sameJsonContent(const Json& a, const Json& b) {
  // The unordered form compares objects by key, whatever order they were sent in.
  return nlohmann::json(a) == nlohmann::json(b);
}

bool operator==(const WalletsByType& a, const WalletsByType& b) {
  // The key lists are compared in order, so the same groups in another order are unequal. Equal
  // keys also ensure that both finds below have an entry to dereference.
  if (a.keys() != b.keys()) return false;
  for (WalletType type : a.keys())
    if (!(*a.find(type) == *b.find(type))) return false;
  return true;
}

bool WalletPerformance::operator==(const WalletPerformance& other) const {
  return sameJsonContent(data, other.data);
}

bool WalletEntity::operator==(const WalletEntity& other) const {
  // Balances are compared exactly, without a tolerance.
  return isModel_ == other.isModel_ && id == other.id && userId == other.userId && type == other.type &&
         currency == other.currency && balance == other.balance && inOrder == other.inOrder &&
         sameAddress(address, other.address) && icon == other.icon && status == other.status &&
         createdAt == other.createdAt && updatedAt == other.updatedAt;
}

QString WalletEntity::toString() const {
  // The multi-argument arg() fills all places in one pass, so a "%1" inside a currency is not
  // replaced again.
  return QStringLiteral("WalletEntity(id: %1, type: %2, currency: %3, balance: %4, icon: %5)")
      .arg(id, walletTypeText(type), currency, doubleText(balance), icon.value_or(QStringLiteral("null")));
}

}  // namespace qv::wallet
