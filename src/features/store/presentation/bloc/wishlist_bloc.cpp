/*
 * Keeps the wishlist in step with its stored copy. Each event goes through change(), which reads
 * or writes the storage and emits the outcome, so no list is held between events except the one in
 * the state. An add or remove saves before it emits, so the loaded state appears only after the
 * save has succeeded.
 */
#include "features/store/presentation/bloc/wishlist_bloc.h"

#include <algorithm>

#include "core/errors/exception_text.h"
#include "features/store/data/datasources/wishlist_storage.h"

namespace qv::store {

namespace {

bool sameProduct(const ProductEntity& a, const ProductEntity& b) {
  return a.id == b.id;
}

}  // namespace

WishlistBloc::WishlistBloc(std::shared_ptr<PreferencesStore> preferences)
    : Bloc(WishlistInitial{}), storage_(std::make_unique<WishlistStorage>(std::move(preferences))) {}

// Defined here because the header only forward-declares WishlistStorage, and unique_ptr needs the
// complete type to delete it.
WishlistBloc::~WishlistBloc() = default;

QCoro::Task<void> WishlistBloc::handle(WishlistEvent event) {
  // The preferences store answers at once, so every handler runs to its end here.
  change(event);
  co_return;
}

void WishlistBloc::change(const WishlistEvent& event) {
  if (std::holds_alternative<LoadWishlistRequested>(event)) {
    emitState(WishlistLoading{});
    emitState(WishlistLoaded{storage_->read()});
    return;
  }
  if (std::holds_alternative<ClearWishlistRequested>(event)) {
    try {
      // Saves an empty list without reading the old one first, so clearing also works over a
      // stored list that does not read.
      storage_->save({});
      emitState(WishlistLoaded{});
    } catch (const std::exception& e) {
      emitState(WishlistError{QStringLiteral("Failed to clear wishlist: ") + errorMessageText(e), {}});
    }
    return;
  }
  // Load and clear have returned by now, so an event that is not an add is a remove.
  const bool adding = std::holds_alternative<AddToWishlistRequested>(event);
  const QString prefix =
      adding ? QStringLiteral("Failed to add to wishlist: ") : QStringLiteral("Failed to remove from wishlist: ");
  QList<ProductEntity> list;
  try {
    list = storage_->readForChange();
  } catch (const std::exception& e) {
    // An unreadable stored list is never overwritten by a change.
    emitState(WishlistError{prefix + errorMessageText(e), {}});
    return;
  }
  try {
    if (adding) {
      const ProductEntity& product = std::get<AddToWishlistRequested>(event).product;
      if (std::any_of(list.cbegin(), list.cend(), [&](const ProductEntity& p) { return sameProduct(p, product); })) {
        // Adding a product already listed counts as success: the list is shown as it is and
        // nothing is saved.
        emitState(WishlistLoaded{list});
        return;
      }
      // Held as it is stored, so the state equals what the next load shows.
      list.append(wishlist::storedForm(product));
    } else {
      const ProductEntity& product = std::get<RemoveFromWishlistRequested>(event).product;
      // Removing a product that is not listed leaves the list unchanged and still ends in the
      // loaded state.
      list.removeIf([&](const ProductEntity& p) { return sameProduct(p, product); });
    }
    storage_->save(list);
    emitState(WishlistLoaded{list});
  } catch (const std::exception& e) {
    // The local list already contains the change that failed to save, so the products shown come
    // from storage instead.
    emitState(WishlistError{prefix + errorMessageText(e), storage_->read()});
  }
}

}  // namespace qv::store
