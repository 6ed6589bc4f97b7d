#pragma once
// How the cart's lines change. Each line's total is its product's price times its
// quantity; the cart's currency is the first line's and its total the sum of the
// lines in that currency, worked out again after every change.

#include "core/errors/failures.h"
#include "features/store/domain/entities/store_entities.h"

namespace qv::store::cart {

// Adds `quantity` (at least 1) of the product: to its line, with the product's
// newest record, or as a new line. An empty cart takes the product's currency.
Result<CartEntity> withProductAdded(CartEntity cart, const ProductEntity& product, qint64 quantity);
// Sets the line's quantity; 0 or less removes the line. An unknown id changes nothing.
CartEntity withQuantity(CartEntity cart, const QString& productId, qint64 quantity);
// Removes the line; an unknown id changes nothing.
CartEntity withoutProduct(CartEntity cart, const QString& productId);
// The line totals and the cart total worked out from prices and quantities.
CartEntity recomputed(CartEntity cart);

}  // namespace qv::store::cart
