/*
 * Turns each cart event into one use case call and shows the answer as a state. The handler picks
 * a branch by the event's type, awaits the call and passes its Result to a shared helper, which
 * emits either the cart or the error. An exception takes another way out: its text is kept until
 * after the try block and emitted there.
 */
#include "features/store/presentation/bloc/cart_bloc.h"

#include "core/errors/exception_text.h"
#include "features/store/domain/usecases/cart_usecases.h"

namespace qv::store {

CartBloc::CartBloc(std::shared_ptr<GetCartUseCase> getCart, std::shared_ptr<AddToCartUseCase> addToCart,
                   std::shared_ptr<UpdateCartItemQuantityUseCase> updateQuantity,
                   std::shared_ptr<RemoveFromCartUseCase> removeFromCart, std::shared_ptr<ClearCartUseCase> clearCart)
    : Bloc(CartInitial{}),
      getCart_(std::move(getCart)),
      addToCart_(std::move(addToCart)),
      updateQuantity_(std::move(updateQuantity)),
      removeFromCart_(std::move(removeFromCart)),
      clearCart_(std::move(clearCart)) {}

// Every use case called here answers with the whole cart, so one helper serves all branches and
// the state is replaced, not patched.
void CartBloc::show(const Result<CartEntity>& result) {
  if (result)
    emitState(CartLoaded{*result});
  else
    emitState(CartError{result.error().message()});
}

// The event is taken by value: the pointers from get_if stay valid across co_await because they
// point into the coroutine's own copy.
QCoro::Task<void> CartBloc::handle(CartEvent event) {
  // The prefix names the step when a call raises an error instead of answering.
  QString prefix;
  std::optional<QString> raised;
  try {
    if (std::holds_alternative<LoadCartRequested>(event)) {
      prefix = QStringLiteral("Failed to load cart: ");
      emitState(CartLoading{});
      auto task = getCart_->call(NoParams{});
      show(co_await std::move(task));
    } else if (auto* add = std::get_if<AddToCartRequested>(&event)) {
      // No CartLoading here: the state shown before stays until the answer arrives.
      prefix = QStringLiteral("Failed to add to cart: ");
      AddToCartParams params{add->product, add->quantity};
      auto task = addToCart_->call(std::move(params));
      show(co_await std::move(task));
    } else if (auto* update = std::get_if<UpdateCartItemQuantityRequested>(&event)) {
      prefix = QStringLiteral("Failed to update cart: ");
      emitState(CartLoading{});
      // The quantity inside the event's item is not used; the requested one goes on with the
      // product id.
      UpdateCartItemQuantityParams params{update->item.product.id, update->quantity};
      auto task = updateQuantity_->call(std::move(params));
      show(co_await std::move(task));
    } else if (auto* remove = std::get_if<RemoveFromCartRequested>(&event)) {
      prefix = QStringLiteral("Failed to remove from cart: ");
      emitState(CartLoading{});
      auto task = removeFromCart_->call(remove->item.product.id);
      show(co_await std::move(task));
    } else {
      // A store that cannot remove the cart ends in CartError, never in a lasting CartLoading.
      prefix = QStringLiteral("Failed to clear cart: ");
      emitState(CartLoading{});
      auto task = clearCart_->call(NoParams{});
      show(co_await std::move(task));
    }
  } catch (const std::exception& e) {
    raised = errorMessageText(e);
  }
  // Only exceptions get the prefix; a failure answered as a Result went through show with its bare
  // message.
  if (raised) emitState(CartError{prefix + *raised});
}

}  // namespace qv::store
