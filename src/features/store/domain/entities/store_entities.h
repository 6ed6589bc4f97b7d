#pragma once
// The store's domain records: products and categories, orders with their lines,
// shipping method and address, and the locally kept cart.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qv::store {

enum class ProductType { downloadable, physical };

// The store's own wallet type, lower-case; not the exchange's wallet type.
enum class WalletType { fiat, spot, eco, futures };
// "fiat", "spot", "eco", "futures".
QString walletTypeName(WalletType type);
// "downloadable", "physical".
QString productTypeName(ProductType type);

struct CategoryEntity {
  QString id;
  QString name;
  QString slug;
  std::optional<QString> description;
  std::optional<QString> image;

  bool operator==(const CategoryEntity&) const = default;
};

struct ProductEntity {
  QString id;
  QString name;
  QString slug;
  QString description;
  QString shortDescription;
  ProductType type = ProductType::physical;
  double price = 0;
  QString currency;
  WalletType walletType = WalletType::fiat;
  qint64 inventoryQuantity = 0;
  bool status = false;
  std::optional<QString> image;
  std::optional<QString> categoryId;
  std::optional<CategoryEntity> category;
  std::optional<double> rating;
  std::optional<qint64> reviewsCount;
  std::optional<QDateTime> createdAt;
  std::optional<QDateTime> updatedAt;

  bool operator==(const ProductEntity&) const = default;
};

enum class OrderStatus { pending, processing, shipped, delivered, cancelled, refunded, closed };
// The value name ("shipped").
QString orderStatusName(OrderStatus status);

struct OrderItemEntity {
  QString id;
  QString orderId;
  QString productId;
  ProductEntity product;
  qint64 quantity = 1;
  double price = 0;  // unit price
  // Kept as data only: nothing opens, downloads or derives a local path from them.
  std::optional<QString> key;
  std::optional<QString> filePath;

  bool operator==(const OrderItemEntity&) const = default;
};

struct ShippingMethodEntity {
  QString id;
  QString name;
  QString description;
  double cost = 0;
  QString currency;
  bool isDefault = false;
  qint64 estimatedDays = 0;
  bool status = false;

  bool operator==(const ShippingMethodEntity&) const = default;
};

struct AddressEntity {
  QString id;
  QString userId;
  QString firstName;
  QString lastName;
  QString company;
  QString address1;
  QString address2;
  QString city;
  QString state;
  QString postalCode;
  QString country;
  QString phone;
  bool isDefault = false;

  bool operator==(const AddressEntity&) const = default;
};

struct OrderEntity {
  QString id;
  QString userId;
  QString orderNumber;
  OrderStatus status = OrderStatus::pending;
  double totalAmount = 0;
  QString currency;
  WalletType walletType = WalletType::fiat;
  QList<OrderItemEntity> items;
  std::optional<ShippingMethodEntity> shipping;
  std::optional<AddressEntity> shippingAddress;
  QDateTime createdAt;
  QDateTime updatedAt;

  bool operator==(const OrderEntity&) const = default;
};

struct CartItemEntity {
  ProductEntity product;
  qint64 quantity = 1;
  double total = 0;  // amount of the line

  bool operator==(const CartItemEntity&) const = default;
};

// An amount in one currency.
struct CurrencyAmount {
  QString currency;
  double amount = 0;

  bool operator==(const CurrencyAmount&) const = default;
};

// Lines may be priced in different currencies, which are never added together:
// `total` is the amount of the lines in `currency` (the first line's), so the
// whole cart when it holds one currency; `totalsByCurrency` has every currency.
struct CartEntity {
  QList<CartItemEntity> items;
  double total = 0;
  QString currency = QStringLiteral("USD");

  // The line totals summed per currency, in the order the currencies first appear.
  QList<CurrencyAmount> totalsByCurrency() const;
  bool operator==(const CartEntity&) const = default;
};

}  // namespace qv::store

namespace qv::store {

// What placing an order sends: the lines (product id and quantity), the wallet
// that pays, the currency, and the optional shipping method and address.
struct OrderLineRequest {
  QString productId;
  qint64 quantity = 1;

  bool operator==(const OrderLineRequest&) const = default;
};

struct PlaceOrderParams {
  QList<OrderLineRequest> lines;
  WalletType walletType = WalletType::fiat;
  QString currency = QStringLiteral("USD");
  std::optional<ShippingMethodEntity> shippingMethod;
  std::optional<AddressEntity> shippingAddress;

  bool operator==(const PlaceOrderParams&) const = default;
  // The cart's lines, paid from `walletType` in the cart's currency.
  static PlaceOrderParams fromCart(const CartEntity& cart, WalletType walletType);
};

struct AddReviewParams {
  QString productId;
  int rating = 0;  // 1 to 5
  QString comment;

  bool operator==(const AddReviewParams&) const = default;
};

// A discount (coupon) code as the backend would confirm it.
struct DiscountEntity {
  QString code;
  double value = 0;
  bool isPercentage = false;

  bool operator==(const DiscountEntity&) const = default;
};

}  // namespace qv::store
