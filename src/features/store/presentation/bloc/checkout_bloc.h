#pragma once
// The store's checkout: the cart's lines grouped by the wallet that pays them,
// a wallet chosen per group, the shipping address and method, and placing one
// order per group. An order has no way to carry a coupon, so none is taken. The
// review form's state beside it.

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/async/async_slots.h"
#include "core/errors/failures.h"
#include "core/state/state_holder.h"
#include "features/store/domain/entities/store_entities.h"

namespace qv::store {

class GetCartUseCase;
class PlaceOrderUseCase;
class ClearCartUseCase;
class RemoveFromCartUseCase;

// The key of a payment group: the wallet type, "-", the currency ("ECO-BTC").
QString walletGroupKey(const QString& walletType, const QString& currency);
// The key of the group that pays a product: its wallet type upper-cased and its currency.
QString walletGroupKey(const ProductEntity& product);

// A wallet of the user that can pay a group.
struct CheckoutWallet {
  QString id;
  double balance = 0;
  bool operator==(const CheckoutWallet&) const = default;
};

struct CartGroup {
  WalletType walletType = WalletType::fiat;
  QString currency;
  QList<CartItemEntity> items;
  double total = 0;
  QList<CheckoutWallet> wallets;  // what WalletsLoaded offered for this group
  std::optional<CheckoutWallet> selectedWallet;
  bool operator==(const CartGroup&) const = default;
};

// Groups the cart's lines by the products' wallet type and currency, keyed by walletGroupKey.
QMap<QString, CartGroup> groupByWallet(const CartEntity& cart);

struct CheckoutInitialized {
  bool operator==(const CheckoutInitialized&) const = default;
};
// The user's wallets of one wallet type ("ECO") and currency ("BTC").
struct WalletsLoaded {
  QString walletType;
  QString currency;
  QList<CheckoutWallet> wallets;
  bool operator==(const WalletsLoaded&) const = default;
};
struct WalletSelected {
  QString groupKey;
  CheckoutWallet wallet;
  bool operator==(const WalletSelected&) const = default;
};
struct ShippingAddressUpdated {
  AddressEntity address;
  bool operator==(const ShippingAddressUpdated&) const = default;
};
struct ShippingMethodSelected {
  ShippingMethodEntity method;
  bool operator==(const ShippingMethodSelected&) const = default;
};
struct CouponApplied {
  QString code;
  bool operator==(const CouponApplied&) const = default;
};
struct CouponRemoved {
  bool operator==(const CouponRemoved&) const = default;
};
struct OrderPlaced {
  bool operator==(const OrderPlaced&) const = default;
};
struct CheckoutReset {
  bool operator==(const CheckoutReset&) const = default;
};
using CheckoutEvent = std::variant<CheckoutInitialized, WalletsLoaded, WalletSelected, ShippingAddressUpdated,
                                   ShippingMethodSelected, CouponApplied, CouponRemoved, OrderPlaced, CheckoutReset>;

struct CheckoutInitial {
  bool operator==(const CheckoutInitial&) const = default;
};
struct CheckoutLoading {
  bool operator==(const CheckoutLoading&) const = default;
};
struct CheckoutLoaded {
  CartEntity cart;                        // as read
  QMap<QString, CartGroup> cartByWallet;  // what is left to pay
  std::optional<AddressEntity> shippingAddress;
  std::optional<ShippingMethodEntity> shippingMethod;
  std::optional<QString> couponError;  // why the last coupon was not taken
  std::optional<QString> error;        // why the last order could not be placed

  // Every group has its wallet chosen.
  bool isWalletSelectionComplete() const;
  bool operator==(const CheckoutLoaded&) const = default;
};
struct CheckoutProcessing {
  bool operator==(const CheckoutProcessing&) const = default;
};
struct CheckoutPlaced {
  QList<OrderEntity> orders;  // one per payment group, those of earlier attempts included
  bool operator==(const CheckoutPlaced&) const = default;
};
struct CheckoutError {
  Failure failure;
  bool operator==(const CheckoutError&) const = default;
};
using CheckoutState =
    std::variant<CheckoutInitial, CheckoutLoading, CheckoutLoaded, CheckoutProcessing, CheckoutPlaced, CheckoutError>;

struct CheckoutUseCases {
  std::shared_ptr<GetCartUseCase> getCart;
  std::shared_ptr<PlaceOrderUseCase> placeOrder;
  std::shared_ptr<ClearCartUseCase> clearCart;
  std::shared_ptr<RemoveFromCartUseCase> removeFromCart;
};

class CheckoutBloc : public Bloc<CheckoutEvent, CheckoutState> {
  Q_OBJECT
 public:
  static inline const QString kChooseWallets = QStringLiteral("Choose a wallet for every payment group");
  static inline const QString kEmptyCart = QStringLiteral("Your cart is empty");
  static inline const QString kNoCoupons =
      QStringLiteral("Coupon codes are not accepted here: orders are placed at full price");

  explicit CheckoutBloc(CheckoutUseCases useCases);

 protected:
  QCoro::Task<void> handle(CheckoutEvent event) override;

 private:
  QCoro::Task<void> initialize();
  QCoro::Task<void> place(CheckoutLoaded loaded);
  struct PlacingOutcome {
    std::optional<Failure> failure;
    bool stopped = false;  // the checkout was left before every group was placed
  };
  // Places one order per group for what is not paid yet; each paid group leaves
  // the cart. Stops before a group once the checkout is no longer processing.
  QCoro::Task<PlacingOutcome> placeGroups(const CheckoutLoaded& loaded);
  // `cart` without what this checkout has paid.
  CartEntity unpaid(CartEntity cart) const;
  // A failed cart change after payment, naming the orders placed.
  Failure withPlacedOrders(const Failure& failure) const;

  CheckoutUseCases useCases_;
  // What this checkout has placed, kept (a reset included) until it ends placed:
  // a retry never pays for a line twice, whatever the cart's store still holds.
  QList<OrderEntity> placed_;
  QHash<QString, qint64> paidQuantities_;  // by product id, of paid lines still in the cart's store
  // One placement at a time, and the cart is read only between placements: a
  // checkout read while one runs would offer what it is paying for.
  AsyncSlots placing_{1};
};

// The review form: a rating from 1 to 5 and a comment.
struct AddReviewInitial {
  bool operator==(const AddReviewInitial&) const = default;
};
struct AddReviewEditing {
  int rating = 0;  // 0 until chosen
  QString comment;
  bool operator==(const AddReviewEditing&) const = default;
};
using AddReviewState = std::variant<AddReviewInitial, AddReviewEditing>;

class AddReviewCubit : public Cubit<AddReviewState> {
  Q_OBJECT
 public:
  AddReviewCubit() : StateHolder(AddReviewInitial{}) {}

  // A rating outside 1 to 5 is ignored.
  void setRating(int rating);
  void setComment(const QString& comment);
  void reset() { emitState(AddReviewInitial{}); }
  // Both set: a rating chosen and a comment that is not blank.
  bool isComplete() const;

 private:
  AddReviewEditing editing() const;
};

}  // namespace qv::store
