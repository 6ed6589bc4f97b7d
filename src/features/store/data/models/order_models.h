#pragma once
// Wire forms of the store's orders. Reading is lenient: missing keys take
// defaults and any JSON value is taken as text where text is wanted (42 reads
// "42"). A number, array or object of the wrong kind still fails, and each
// line's product is read strictly by ProductModel. Unreadable dates read as the
// clock's now.

#include "core/json/json_reader.h"
#include "features/store/domain/entities/store_entities.h"

namespace qv {
class Clock;
}

namespace qv::store {

struct ShippingMethodModel : ShippingMethodEntity {
  static ShippingMethodModel fromJson(const Json& json);
  static Json toJson(const ShippingMethodEntity& method);
  Json toJson() const { return toJson(*this); }
};

struct AddressModel : AddressEntity {
  static AddressModel fromJson(const Json& json);
  static Json toJson(const AddressEntity& address);
  Json toJson() const { return toJson(*this); }
};

struct OrderItemModel : OrderItemEntity {
  // A line object: "id", "orderId", "productId", "product", "quantity", "price",
  // "key", "filePath".
  static OrderItemModel fromJson(const Json& json);
  // The product is written in full, as ProductModel writes it.
  static Json toJson(const OrderItemEntity& item);
  Json toJson() const { return toJson(*this); }
};

struct OrderModel : OrderEntity {
  // The lines come as "products", each a product object carrying its line data
  // under "ecommerceOrderItems".
  static OrderModel fromJson(const Json& json, const Clock& clock);
  // The lines are written under "items", the status and wallet type as value names.
  static Json toJson(const OrderEntity& order);
  Json toJson() const { return toJson(*this); }
};

// The orders of an answer: a JSON array of orders, or an object whose first of
// "data", "orders", "result", "items" holding an array holds them. Throws
// ServerException "Error mapping order data: " + the error's text when an order
// does not read, and "Expected List or Map with orders array, got: " + the
// body's JSON kind when no list is found.
QList<OrderModel> ordersOfAnswer(const Json& body, const Clock& clock);

// Lower-cased "pending" ... "closed"; anything else, a number or none gives pending.
OrderStatus orderStatusOf(const Json* value);
// Lower-cased "spot", "eco", "futures"; anything else or none gives fiat.
WalletType orderWalletTypeOf(const Json* value);

}  // namespace qv::store
