#include "features/store/presentation/bloc/checkout_bloc.h"

#include <algorithm>

#include "core/errors/exception_text.h"
#include "features/store/domain/entities/cart_changes.h"
#include "features/store/domain/usecases/cart_usecases.h"
#include "features/store/domain/usecases/order_usecases.h"

namespace qv::store {

QString walletGroupKey(const QString& walletType, const QString& currency) {
  return walletType + QLatin1Char('-') + currency;
}

QString walletGroupKey(const ProductEntity& product) {
  return walletGroupKey(walletTypeName(product.walletType).toUpper(), product.currency);
}

QMap<QString, CartGroup> groupByWallet(const CartEntity& cart) {
  QMap<QString, CartGroup> groups;
  for (const CartItemEntity& item : cart.items) {
    CartGroup& group = groups[walletGroupKey(item.product)];
    group.walletType = item.product.walletType;
    group.currency = item.product.currency;
    group.items.append(item);
    group.total += item.total;
  }
  return groups;
}

bool CheckoutLoaded::isWalletSelectionComplete() const {
  return std::all_of(cartByWallet.cbegin(), cartByWallet.cend(),
                     [](const CartGroup& group) { return group.selectedWallet.has_value(); });
}

CheckoutBloc::CheckoutBloc(CheckoutUseCases useCases) : Bloc(CheckoutInitial{}), useCases_(std::move(useCases)) {}

QCoro::Task<void> CheckoutBloc::handle(CheckoutEvent event) {
  if (std::holds_alternative<CheckoutInitialized>(event)) {
    co_await initialize();
    co_return;
  }
  if (std::holds_alternative<CheckoutReset>(event)) {
    emitState(CheckoutInitial{});
    co_return;
  }
  const auto* current = std::get_if<CheckoutLoaded>(&state());
  if (!current) co_return;
  CheckoutLoaded next = *current;
  if (const auto* loaded = std::get_if<WalletsLoaded>(&event)) {
    const auto group = next.cartByWallet.find(walletGroupKey(loaded->walletType, loaded->currency));
    if (group == next.cartByWallet.end()) co_return;
    group->wallets = loaded->wallets;
    // A chosen wallet the new list no longer holds is chosen again.
    if (group->selectedWallet && !group->wallets.contains(*group->selectedWallet)) group->selectedWallet.reset();
  } else if (const auto* selected = std::get_if<WalletSelected>(&event)) {
    const auto group = next.cartByWallet.find(selected->groupKey);
    if (group == next.cartByWallet.end()) co_return;
    group->selectedWallet = selected->wallet;
    next.error.reset();
  } else if (const auto* address = std::get_if<ShippingAddressUpdated>(&event)) {
    next.shippingAddress = address->address;
  } else if (const auto* method = std::get_if<ShippingMethodSelected>(&event)) {
    next.shippingMethod = method->method;
  } else if (std::holds_alternative<CouponApplied>(event)) {
    // The order sent to the backend has no place for a coupon: one held here
    // would promise a discount the order never gets.
    next.couponError = kNoCoupons;
  } else if (std::holds_alternative<CouponRemoved>(event)) {
    next.couponError.reset();
  } else if (std::holds_alternative<OrderPlaced>(event)) {
    co_await place(std::move(next));
    co_return;
  }
  emitState(std::move(next));
}

QCoro::Task<void> CheckoutBloc::initialize() {
  emitState(CheckoutLoading{});
  {
    // A placement under way (left by a reset) stops at its next group; the cart
    // is read after that, without what it paid.
    const AsyncSlots::Slot turn = co_await placing_.take();
    if (!turn) co_return;
  }
  std::optional<Failure> failure;
  try {
    auto task = useCases_.getCart->call(NoParams{});
    const auto cart = co_await std::move(task);
    if (cart) {
      CheckoutLoaded loaded;
      loaded.cart = *cart;
      loaded.cartByWallet = groupByWallet(unpaid(*cart));
      emitState(std::move(loaded));
    } else {
      failure = UnknownFailure(cart.error().message());
    }
  } catch (const std::exception& e) {
    failure = UnknownFailure(errorMessageText(e));
  }
  if (failure) emitState(CheckoutError{*failure});
}

QCoro::Task<void> CheckoutBloc::place(CheckoutLoaded loaded) {
  emitState(CheckoutProcessing{});
  // With everything paid before, what is left is emptying the cart.
  const bool nothingToPay = loaded.cartByWallet.isEmpty();
  if (!loaded.isWalletSelectionComplete() || (nothingToPay && placed_.isEmpty())) {
    loaded.error = nothingToPay ? kEmptyCart : kChooseWallets;
    emitState(std::move(loaded));
    co_return;
  }
  const AsyncSlots::Slot turn = co_await placing_.take();
  if (!turn) co_return;
  std::optional<Failure> failure;
  bool stopped = false;
  try {
    auto groups = placeGroups(loaded);
    const PlacingOutcome outcome = co_await std::move(groups);
    failure = outcome.failure;
    stopped = outcome.stopped;
    if (!failure && !stopped) {
      auto task = useCases_.clearCart->call(NoParams{});
      const auto cleared = co_await std::move(task);
      if (!cleared) failure = withPlacedOrders(cleared.error());
    }
  } catch (const std::exception& e) {
    failure = UnknownFailure(errorMessageText(e));
  }
  const QList<OrderEntity> placed = placed_;
  if (!failure && !stopped) {
    placed_.clear();
    paidQuantities_.clear();
  }
  // A reset while the order was under way has left the checkout.
  if (!std::holds_alternative<CheckoutProcessing>(state())) co_return;
  if (failure)
    emitState(CheckoutError{*failure});
  else
    emitState(CheckoutPlaced{placed});
}

QCoro::Task<CheckoutBloc::PlacingOutcome> CheckoutBloc::placeGroups(const CheckoutLoaded& loaded) {
  // Grouped again: what was paid since the checkout was read stays out.
  for (const CartGroup& group : groupByWallet(unpaid(loaded.cart))) {
    // Reset or read again: what is left is not paid.
    if (!std::holds_alternative<CheckoutProcessing>(state())) co_return PlacingOutcome{.stopped = true};
    PlaceOrderParams params;
    for (const CartItemEntity& item : group.items) params.lines.append({item.product.id, item.quantity});
    params.walletType = group.walletType;
    params.currency = group.currency;
    params.shippingMethod = loaded.shippingMethod;
    params.shippingAddress = loaded.shippingAddress;
    const QList<OrderLineRequest> lines = params.lines;
    auto task = useCases_.placeOrder->call(std::move(params));
    const auto order = co_await std::move(task);
    if (!order) co_return PlacingOutcome{order.error()};
    placed_.append(*order);
    for (const OrderLineRequest& line : lines) paidQuantities_[line.productId] += line.quantity;
    // A paid group leaves the cart at once; when it cannot, the checkout stops
    // here, and a retry leaves the paid lines out whatever the cart still holds.
    // A line that left is paid for good: the same product added again is a new purchase.
    for (const OrderLineRequest& line : lines) {
      auto removal = useCases_.removeFromCart->call(line.productId);
      const auto removed = co_await std::move(removal);
      if (!removed) co_return PlacingOutcome{withPlacedOrders(removed.error())};
      paidQuantities_.remove(line.productId);
    }
  }
  co_return PlacingOutcome{};
}

CartEntity CheckoutBloc::unpaid(CartEntity cart) const {
  for (auto paid = paidQuantities_.cbegin(); paid != paidQuantities_.cend(); ++paid) {
    const auto line = std::find_if(cart.items.cbegin(), cart.items.cend(),
                                   [&](const CartItemEntity& item) { return item.product.id == paid.key(); });
    if (line != cart.items.cend())
      cart = cart::withQuantity(std::move(cart), paid.key(), line->quantity - paid.value());
  }
  return cart;
}

Failure CheckoutBloc::withPlacedOrders(const Failure& failure) const {
  QStringList ids;
  for (const OrderEntity& order : placed_) ids << order.id;
  return Failure(
      failure.kind(),
      QStringLiteral("Orders placed: %1. The cart could not be updated: %2").arg(ids.join(", "), failure.message()));
}

void AddReviewCubit::setRating(int rating) {
  if (rating < 1 || rating > 5) return;
  AddReviewEditing next = editing();
  next.rating = rating;
  emitState(std::move(next));
}

void AddReviewCubit::setComment(const QString& comment) {
  AddReviewEditing next = editing();
  next.comment = comment;
  emitState(std::move(next));
}

bool AddReviewCubit::isComplete() const {
  const AddReviewEditing current = editing();
  return current.rating >= 1 && !current.comment.trimmed().isEmpty();
}

AddReviewEditing AddReviewCubit::editing() const {
  if (const auto* editing = std::get_if<AddReviewEditing>(&state())) return *editing;
  return {};
}

}  // namespace qv::store
