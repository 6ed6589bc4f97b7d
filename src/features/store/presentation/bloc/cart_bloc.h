#pragma once
// The store's cart, kept on this machine: load, add, change a line's quantity,
// remove a line, clear.

#include <QString>
#include <memory>
#include <variant>

#include "core/errors/failures.h"
#include "core/state/state_holder.h"
#include "features/store/domain/entities/store_entities.h"

namespace qv::store {

class GetCartUseCase;
class AddToCartUseCase;
class UpdateCartItemQuantityUseCase;
class RemoveFromCartUseCase;
class ClearCartUseCase;

struct LoadCartRequested {
  bool operator==(const LoadCartRequested&) const = default;
};
struct AddToCartRequested {
  ProductEntity product;
  qint64 quantity = 1;
  bool operator==(const AddToCartRequested&) const = default;
};
// A quantity of 0 or less removes the line.
struct UpdateCartItemQuantityRequested {
  CartItemEntity item;
  qint64 quantity = 1;
  bool operator==(const UpdateCartItemQuantityRequested&) const = default;
};
struct RemoveFromCartRequested {
  CartItemEntity item;
  bool operator==(const RemoveFromCartRequested&) const = default;
};
struct ClearCartRequested {
  bool operator==(const ClearCartRequested&) const = default;
};
using CartEvent = std::variant<LoadCartRequested, AddToCartRequested, UpdateCartItemQuantityRequested,
                               RemoveFromCartRequested, ClearCartRequested>;

struct CartInitial {
  bool operator==(const CartInitial&) const = default;
};
struct CartLoading {
  bool operator==(const CartLoading&) const = default;
};
struct CartLoaded {
  CartEntity cart;
  bool operator==(const CartLoaded&) const = default;
};
struct CartError {
  QString message;
  bool operator==(const CartError&) const = default;
};
using CartState = std::variant<CartInitial, CartLoading, CartLoaded, CartError>;

// Every change ends in CartLoaded with the stored cart, or CartError with the
// failure's message; update, remove and clear pass through CartLoading first.
class CartBloc : public Bloc<CartEvent, CartState> {
  Q_OBJECT
 public:
  CartBloc(std::shared_ptr<GetCartUseCase> getCart, std::shared_ptr<AddToCartUseCase> addToCart,
           std::shared_ptr<UpdateCartItemQuantityUseCase> updateQuantity,
           std::shared_ptr<RemoveFromCartUseCase> removeFromCart, std::shared_ptr<ClearCartUseCase> clearCart);

 protected:
  QCoro::Task<void> handle(CartEvent event) override;

 private:
  void show(const Result<CartEntity>& result);

  std::shared_ptr<GetCartUseCase> getCart_;
  std::shared_ptr<AddToCartUseCase> addToCart_;
  std::shared_ptr<UpdateCartItemQuantityUseCase> updateQuantity_;
  std::shared_ptr<RemoveFromCartUseCase> removeFromCart_;
  std::shared_ptr<ClearCartUseCase> clearCart_;
};

}  // namespace qv::store
