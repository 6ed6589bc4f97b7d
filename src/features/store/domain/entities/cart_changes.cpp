/*
 * Changes a cart given by value and returns the new one, leaving the caller's cart alone. Each
 * change finds the product's line by id, edits it and ends in recomputed, which restores the line
 * totals, currency and cart total together.
 */
#include "features/store/domain/entities/cart_changes.h"

#include <algorithm>

namespace qv::store::cart {

namespace {
qsizetype lineOf(const CartEntity& cart, const QString& productId) {
  const auto it = std::find_if(cart.items.cbegin(), cart.items.cend(),
                               [&](const CartItemEntity& item) { return item.product.id == productId; });
  return it == cart.items.cend() ? -1 : it - cart.items.cbegin();
}
}  // namespace

CartEntity recomputed(CartEntity cart) {
  for (CartItemEntity& item : cart.items) item.total = item.product.price * static_cast<double>(item.quantity);
  cart.total = 0;
  // An emptied cart keeps its last currency; first() below needs a line.
  if (cart.items.isEmpty()) return cart;
  cart.currency = cart.items.first().product.currency;
  // The first entry belongs to the first line's currency: lines of 20 USD, 5 EUR and 10 USD give
  // 30 USD.
  cart.total = cart.totalsByCurrency().first().amount;
  return cart;
}

Result<CartEntity> withProductAdded(CartEntity cart, const ProductEntity& product, qint64 quantity) {
  if (quantity < 1) return fail(ValidationFailure(QStringLiteral("Quantity must be at least 1")));
  const qsizetype line = lineOf(cart, product.id);
  if (line < 0) {
    cart.items.append(CartItemEntity{product, quantity, 0});
    return recomputed(std::move(cart));
  }
  CartItemEntity& item = cart.items[line];
  qint64 sum = 0;
  // Tested before the line is touched, since signed overflow is undefined.
  if (__builtin_add_overflow(item.quantity, quantity, &sum))
    return fail(ValidationFailure(QStringLiteral("Quantity is too large")));
  item.product = product;
  item.quantity = sum;
  return recomputed(std::move(cart));
}

CartEntity withQuantity(CartEntity cart, const QString& productId, qint64 quantity) {
  const qsizetype line = lineOf(cart, productId);
  if (line < 0) return cart;
  // Comes after the lookup, so an unknown id changes nothing here either.
  if (quantity <= 0) return withoutProduct(std::move(cart), productId);
  cart.items[line].quantity = quantity;
  return recomputed(std::move(cart));
}

CartEntity withoutProduct(CartEntity cart, const QString& productId) {
  const qsizetype line = lineOf(cart, productId);
  if (line < 0) return cart;
  cart.items.removeAt(line);
  return recomputed(std::move(cart));
}

}  // namespace qv::store::cart
