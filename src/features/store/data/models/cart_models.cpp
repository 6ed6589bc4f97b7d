/*
 * Converts the cart to JSON in two forms and reads one of them back. In the full form each line
 * nests its whole product; in the summary form a line carries a few flat product fields. CartModel
 * handles the cart's own keys and hands each line to CartItemModel, which hands the product to
 * ProductModel. Only the full form reads back, because fromJson needs the nested product that a
 * summary line lacks.
 */
#include "features/store/data/models/cart_models.h"

#include "features/store/data/models/product_models.h"
#include "features/store/data/models/store_json.h"

namespace qv::store {

CartItemModel CartItemModel::fromJson(const Json& json) {
  json::requireObject(json, "items[]");
  CartItemModel item;
  const Json* product = json::find(json, "product");
  // A line without a product fails the whole cart, while a missing quantity or total takes a
  // default.
  if (!product) throw json::TypeError("type error: \"product\" holds nothing, expected object");
  item.product = ProductModel::fromJson(*product).toEntity();
  item.quantity = truncatedOr(json, "quantity", 1);
  item.total = json::numberOr(json, "total", 0);
  return item;
}

Json CartItemModel::toJson(const CartItemEntity& item) {
  return Json{
      {"product", ProductModel::fromEntity(item.product).toJson()}, {"quantity", item.quantity}, {"total", item.total}};
}

Json CartItemModel::summaryJson(const CartItemEntity& item) {
  return Json{{"productId", json::toStd(item.product.id)},
              {"productName", json::toStd(item.product.name)},
              {"productPrice", item.product.price},
              {"productCurrency", json::toStd(item.product.currency)},
              {"productImage", json::orNull(item.product.image)},
              {"quantity", item.quantity},
              {"total", item.total}};
}

CartModel CartModel::fromJson(const Json& json) {
  json::requireObject(json, "cart");
  CartModel cart;
  for (const Json& line : json::arrayOrEmpty(json, "items")) cart.items.append(CartItemModel::fromJson(line));
  // The total is taken as stored and is not summed again from the lines.
  cart.total = json::numberOr(json, "total", 0);
  const Json* currency = json::find(json, "currency");
  cart.currency = currency ? json::displayText(currency) : QStringLiteral("USD");
  return cart;
}

Json CartModel::toJson(const CartEntity& cart) {
  Json items = Json::array();
  for (const CartItemEntity& item : cart.items) items.push_back(CartItemModel::toJson(item));
  return Json{{"items", std::move(items)}, {"total", cart.total}, {"currency", json::toStd(cart.currency)}};
}

Json CartModel::summaryJson(const CartEntity& cart) {
  Json items = Json::array();
  for (const CartItemEntity& item : cart.items) items.push_back(CartItemModel::summaryJson(item));
  return Json{{"items", std::move(items)}, {"total", cart.total}, {"currency", json::toStd(cart.currency)}};
}

}  // namespace qv::store
