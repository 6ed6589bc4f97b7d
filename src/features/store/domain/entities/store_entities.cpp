/*
 * Gives the enums their text names and derives two things from a cart: its totals per currency and
 * the parameters of an order.
 */
#include "features/store/domain/entities/store_entities.h"

#include <algorithm>

namespace qv::store {

QString walletTypeName(WalletType type) {
  switch (type) {
    case WalletType::fiat:
      return QStringLiteral("fiat");
    case WalletType::spot:
      return QStringLiteral("spot");
    case WalletType::eco:
      return QStringLiteral("eco");
    case WalletType::futures:
      return QStringLiteral("futures");
  }
  // Reached only by a value outside the enumerators, which gives a null string.
  return {};
}

// Adds up the stored line totals and does not work them out from prices, so they must be current;
// cart::recomputed sets them before it calls this.
QList<CurrencyAmount> CartEntity::totalsByCurrency() const {
  QList<CurrencyAmount> totals;
  for (const CartItemEntity& item : items) {
    const QString& lineCurrency = item.product.currency;
    // A linear search over the totals so far keeps the currencies in order of first appearance,
    // which recomputed relies on when it takes the first entry.
    const auto held =
        std::find_if(totals.begin(), totals.end(), [&](const CurrencyAmount& t) { return t.currency == lineCurrency; });
    if (held == totals.end())
      totals.append({lineCurrency, item.total});
    else
      held->amount += item.total;
  }
  return totals;
}

QString productTypeName(ProductType type) {
  return type == ProductType::downloadable ? QStringLiteral("downloadable") : QStringLiteral("physical");
}

QString orderStatusName(OrderStatus status) {
  switch (status) {
    case OrderStatus::pending:
      return QStringLiteral("pending");
    case OrderStatus::processing:
      return QStringLiteral("processing");
    case OrderStatus::shipped:
      return QStringLiteral("shipped");
    case OrderStatus::delivered:
      return QStringLiteral("delivered");
    case OrderStatus::cancelled:
      return QStringLiteral("cancelled");
    case OrderStatus::refunded:
      return QStringLiteral("refunded");
    case OrderStatus::closed:
      return QStringLiteral("closed");
  }
  return {};
}

}  // namespace qv::store

namespace qv::store {

// Copies ids and quantities but no prices or totals. Shipping method and address stay unset for
// the caller to fill in.
PlaceOrderParams PlaceOrderParams::fromCart(const CartEntity& cart, WalletType walletType) {
  PlaceOrderParams params;
  for (const CartItemEntity& item : cart.items) params.lines.append({item.product.id, item.quantity});
  params.walletType = walletType;
  params.currency = cart.currency;
  return params;
}

}  // namespace qv::store
