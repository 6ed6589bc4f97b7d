#pragma once
// Wire forms of the locally kept cart, stored as JSON text under "ECOMMERCE_CART".
// A stored line keeps its product in full (ProductModel's JSON), so the cart
// reads back strictly; a plain entity line is written as a flat summary instead.

#include "core/json/json_reader.h"
#include "features/store/domain/entities/store_entities.h"

namespace qv::store {

struct CartItemModel : CartItemEntity {
  // "product" (required, read strictly), "quantity" (cut toward zero, 1 when
  // missing or null), "total" (0 when missing or null).
  static CartItemModel fromJson(const Json& json);
  // "product" in full with upper-cased type and wallet type, "quantity", "total".
  static Json toJson(const CartItemEntity& item);
  Json toJson() const { return toJson(*this); }
  // The flat summary of a line: "productId", "productName", "productPrice",
  // "productCurrency", "productImage", "quantity", "total".
  static Json summaryJson(const CartItemEntity& item);
};

struct CartModel : CartEntity {
  CartModel() = default;
  explicit CartModel(CartEntity cart) : CartEntity(std::move(cart)) {}

  // "items" (an array of lines, or null), "total" (a number, or null), "currency"
  // (any value's text, "USD" when missing or null).
  static CartModel fromJson(const Json& json);
  // The stored form: every line in full.
  static Json toJson(const CartEntity& cart);
  Json toJson() const { return toJson(*this); }
  // The entity's own form: every line as its flat summary.
  static Json summaryJson(const CartEntity& cart);

  // No items, total 0, "USD".
  static CartModel empty() { return CartModel(); }
};

}  // namespace qv::store
