/*
 * Reads orders out of an answer body and writes order entities as JSON. ordersOfAnswer finds the
 * list and has OrderModel::fromJson read each order, which reshapes every product element into a
 * line object with lineOf for OrderItemModel::fromJson to read. Lines are read from "products" but
 * written under "items", so the two directions of OrderModel do not share one layout. The clock
 * passed down supplies the time for a date that is missing or does not parse.
 */
#include "features/store/data/models/order_models.h"

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/time/clock.h"
#include "features/store/data/models/product_models.h"
#include "features/store/data/models/store_json.h"

namespace qv::store {

namespace {

// The names must stay lower case, because orderStatusOf lower-cases the text before it looks it up
// here.
constexpr auto kOrderStatuses = json::enumTable<OrderStatus>("OrderStatus", {
                                                                                {OrderStatus::pending, "pending"},
                                                                                {OrderStatus::processing, "processing"},
                                                                                {OrderStatus::shipped, "shipped"},
                                                                                {OrderStatus::delivered, "delivered"},
                                                                                {OrderStatus::cancelled, "cancelled"},
                                                                                {OrderStatus::refunded, "refunded"},
                                                                                {OrderStatus::closed, "closed"},
                                                                            });
// Fiat has no row because it is the fallback: the text "fiat" matches nothing here and so still
// gives fiat.
constexpr auto kOrderWalletTypes = json::enumTable<WalletType>(
    "WalletType", {{WalletType::spot, "spot"}, {WalletType::eco, "eco"}, {WalletType::futures, "futures"}});

// The text of a value: none for a missing key or null, else its text form.
std::optional<QString> textOf(const Json& json, std::string_view key) {
  return json::textOrNull(json::find(json, key));
}
QString textOr(const Json& json, std::string_view key, const QString& fallback = {}) {
  return textOf(json, key).value_or(fallback);
}

// Only the JSON literal true counts. The number 1, the text "true", null and a missing key all
// give false, and none of them fails the read.
bool isJsonTrue(const Json& json, std::string_view key) {
  const Json* v = json::find(json, key);
  return v && v->is_boolean() && v->get<bool>();
}

// The date text of the value, or the clock's now when there is none or it is no ISO-8601 date.
QDateTime dateOrNow(const Json& json, std::string_view key, const Clock& clock) {
  if (auto text = textOf(json, key))
    if (auto date = json::parseIsoDateTime(*text)) return *date;
  return clock.now();
}

// One order line built from a product element of the order's "products".
Json lineOf(const Json& product, const Json& orderId) {
  // The quantity, key and file path come from this nested record, while the id, the price and the
  // product come from the element around it. For example, an element with id "p1", price 5 and a
  // nested quantity of 2 gives a line with id "p1", productId "p1", quantity 2 and price 5.
  const Json* line = json::find(product, "ecommerceOrderItems");
  const Json* id = json::find(product, "id");
  auto fromLine = [line](std::string_view key) -> Json {
    // Without a nested record every lookup gives null, so the line still gets quantity 1 and has
    // no key or file path.
    const Json* v = line ? json::find(*line, key) : nullptr;
    return v ? *v : Json(nullptr);
  };
  const Json quantity = fromLine("quantity");
  // The product's id serves as the line's own id as well, so the same product in two orders gives
  // two lines with equal ids; only orderId tells them apart.
  return Json{{"id", id ? *id : Json("")},
              {"orderId", orderId},
              {"productId", id ? *id : Json("")},
              {"product", product},
              {"quantity", quantity.is_null() ? Json(1) : quantity},
              {"price", json::numberOr(product, "price", 0)},
              {"key", fromLine("key")},
              {"filePath", fromLine("filePath")}};
}

}  // namespace

// The value is turned into text before the lookup, so "SHIPPED" is lower-cased and found, while
// the number 3 becomes "3", matches no row and gives pending.
OrderStatus orderStatusOf(const Json* value) {
  if (!value) return OrderStatus::pending;
  return kOrderStatuses.parse(json::text(value), json::NameMatch::lowerCase, OrderStatus::pending);
}

// Futures is a known name here, unlike in productWalletTypeOf, so an order can hold futures while
// the products in its lines read as fiat.
WalletType orderWalletTypeOf(const Json* value) {
  if (!value) return WalletType::fiat;
  return kOrderWalletTypes.parse(json::text(value), json::NameMatch::lowerCase, WalletType::fiat);
}

ShippingMethodModel ShippingMethodModel::fromJson(const Json& json) {
  json::requireObject(json, "shipping");
  ShippingMethodModel m;
  m.id = textOr(json, "id");
  m.name = textOr(json, "name");
  m.description = textOr(json, "description");
  m.cost = json::numberOr(json, "cost", 0);
  m.currency = textOr(json, "currency", QStringLiteral("USD"));
  m.isDefault = isJsonTrue(json, "isDefault");
  // A fraction is cut toward zero, so 2.9 reads as 2.
  m.estimatedDays = truncatedOr(json, "estimatedDays", 0);
  m.status = isJsonTrue(json, "status");
  return m;
}

Json ShippingMethodModel::toJson(const ShippingMethodEntity& m) {
  return Json{{"id", json::toStd(m.id)},
              {"name", json::toStd(m.name)},
              {"description", json::toStd(m.description)},
              {"cost", m.cost},
              {"currency", json::toStd(m.currency)},
              {"isDefault", m.isDefault},
              {"estimatedDays", m.estimatedDays},
              {"status", m.status}};
}

// No key is required: an empty object gives an address whose texts are all empty and which is not
// the default one.
AddressModel AddressModel::fromJson(const Json& json) {
  json::requireObject(json, "shippingAddress");
  AddressModel a;
  a.id = textOr(json, "id");
  a.userId = textOr(json, "userId");
  a.firstName = textOr(json, "firstName");
  a.lastName = textOr(json, "lastName");
  a.company = textOr(json, "company");
  a.address1 = textOr(json, "address1");
  a.address2 = textOr(json, "address2");
  a.city = textOr(json, "city");
  a.state = textOr(json, "state");
  a.postalCode = textOr(json, "postalCode");
  a.country = textOr(json, "country");
  a.phone = textOr(json, "phone");
  a.isDefault = isJsonTrue(json, "isDefault");
  return a;
}

Json AddressModel::toJson(const AddressEntity& a) {
  return Json{{"id", json::toStd(a.id)},
              {"userId", json::toStd(a.userId)},
              {"firstName", json::toStd(a.firstName)},
              {"lastName", json::toStd(a.lastName)},
              {"company", json::toStd(a.company)},
              {"address1", json::toStd(a.address1)},
              {"address2", json::toStd(a.address2)},
              {"city", json::toStd(a.city)},
              {"state", json::toStd(a.state)},
              {"postalCode", json::toStd(a.postalCode)},
              {"country", json::toStd(a.country)},
              {"phone", json::toStd(a.phone)},
              {"isDefault", a.isDefault}};
}

OrderItemModel OrderItemModel::fromJson(const Json& json) {
  json::requireObject(json, "line");
  // Takes the place of a missing product so that the lookups below need no null checks. Such a
  // line still fails, because ProductModel::fromJson throws when its required keys are absent. It
  // is static because productJson refers to it.
  static const Json noProduct = Json::object();
  const Json* product = json::find(json, "product");
  const Json& productJson = product ? *product : noProduct;
  OrderItemModel item;
  item.id = textOr(json, "id");
  item.orderId = textOr(json, "orderId");
  item.product = ProductModel::fromJson(productJson).toEntity();
  // The fallback is evaluated even when productId is present. It can rely on the product having an
  // "id", since ProductModel::fromJson above has already required one, so keep this after the
  // product is read.
  item.productId = textOf(json, "productId").value_or(json::text(json::find(productJson, "id")));
  item.quantity = truncatedOr(json, "quantity", 1);
  // The line's own price wins over the product's. Lines made by lineOf carry a price in every
  // case, 0 when the product has none, so the product's price matters only for line objects from
  // elsewhere.
  item.price = json::find(json, "price") ? json::numberOr(json, "price", 0) : json::numberOr(productJson, "price", 0);
  item.key = textOf(json, "key");
  item.filePath = textOf(json, "filePath");
  return item;
}

// The product passes through ProductModel::fromEntity first, which turns its type and wallet type
// into upper-case names.
Json OrderItemModel::toJson(const OrderItemEntity& item) {
  return Json{{"id", json::toStd(item.id)},
              {"orderId", json::toStd(item.orderId)},
              {"productId", json::toStd(item.productId)},
              {"product", ProductModel::fromEntity(item.product).toJson()},
              {"quantity", item.quantity},
              {"price", item.price},
              {"key", json::orNull(item.key)},
              {"filePath", json::orNull(item.filePath)}};
}

OrderModel OrderModel::fromJson(const Json& json, const Clock& clock) {
  json::requireObject(json, "order");
  OrderModel o;
  o.id = textOr(json, "id");
  o.userId = textOr(json, "userId");
  o.orderNumber = textOr(json, "orderNumber");
  o.status = orderStatusOf(json::find(json, "status"));
  o.totalAmount = json::numberOr(json, "totalAmount", 0);
  o.currency = textOr(json, "currency", QStringLiteral("USD"));
  o.walletType = orderWalletTypeOf(json::find(json, "walletType"));
  // The raw id goes into each line and becomes text there, so an id of 42 gives "42" both in the
  // order and in its lines.
  const Json* orderId = json::find(json, "id");
  for (const Json& product : json::arrayOrEmpty(json, "products")) {
    // A product that lacks a required key throws here and fails the whole order, not just its own
    // line.
    o.items.append(OrderItemModel::fromJson(lineOf(product, orderId ? *orderId : Json(""))));
  }
  // A missing or null value leaves the optional field unset, which toJson later writes as null; a
  // value that is present but is no object fails the order.
  if (const Json* shipping = json::nullableObject(json, "shipping"))
    o.shipping = ShippingMethodModel::fromJson(*shipping);
  if (const Json* address = json::nullableObject(json, "shippingAddress"))
    o.shippingAddress = AddressModel::fromJson(*address);
  // The clock is asked separately for each date, so when both are missing the two times may differ
  // slightly.
  o.createdAt = dateOrNow(json, "createdAt", clock);
  o.updatedAt = dateOrNow(json, "updatedAt", clock);
  return o;
}

Json OrderModel::toJson(const OrderEntity& o) {
  Json items = Json::array();
  for (const OrderItemEntity& item : o.items) items.push_back(OrderItemModel::toJson(item));
  return Json{{"id", json::toStd(o.id)},
              {"userId", json::toStd(o.userId)},
              {"orderNumber", json::toStd(o.orderNumber)},
              {"status", json::toStd(orderStatusName(o.status))},
              {"totalAmount", o.totalAmount},
              {"currency", json::toStd(o.currency)},
              {"walletType", json::toStd(walletTypeName(o.walletType))},
              {"items", std::move(items)},
              {"shipping", o.shipping ? ShippingMethodModel::toJson(*o.shipping) : Json(nullptr)},
              {"shippingAddress", o.shippingAddress ? AddressModel::toJson(*o.shippingAddress) : Json(nullptr)},
              {"createdAt", json::isoAsHeld(o.createdAt)},
              {"updatedAt", json::isoAsHeld(o.updatedAt)}};
}

}  // namespace qv::store

namespace qv::store {

QList<OrderModel> ordersOfAnswer(const Json& body, const Clock& clock) {
  if (body.is_array()) {
    // One order that does not read fails the whole answer; no partial list is returned. The
    // exception is rethrown as ServerException so that callers meet one type for both kinds of
    // failure here.
    try {
      return json::recordArray(body, [&clock](const Json& item) { return OrderModel::fromJson(item, clock); });
    } catch (const std::exception& e) {
      throw ServerException(QStringLiteral("Error mapping order data: ") + errorMessageText(e));
    }
  }
  // A key that holds something other than an array is passed over, so an object "data" beside an
  // array "orders" gives the orders. The call below receives an array and takes the branch above,
  // so the recursion ends after one step.
  if (const Json* list = json::firstArrayOf(body, {"data", "orders", "result", "items"}))
    return ordersOfAnswer(*list, clock);
  throw ServerException(QStringLiteral("Expected List or Map with orders array, got: ") +
                        QString::fromLatin1(body.type_name()));
}

}  // namespace qv::store
