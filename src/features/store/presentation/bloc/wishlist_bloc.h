#pragma once
// The store's wishlist, kept on this machine under "ecommerce_wishlist".

#include <QList>
#include <QString>
#include <memory>
#include <variant>

#include "core/state/state_holder.h"
#include "features/store/domain/entities/store_entities.h"

namespace qv {
class PreferencesStore;
}

namespace qv::store {

class WishlistStorage;

struct LoadWishlistRequested {
  bool operator==(const LoadWishlistRequested&) const = default;
};
struct AddToWishlistRequested {
  ProductEntity product;
  bool operator==(const AddToWishlistRequested&) const = default;
};
struct RemoveFromWishlistRequested {
  ProductEntity product;
  bool operator==(const RemoveFromWishlistRequested&) const = default;
};
struct ClearWishlistRequested {
  bool operator==(const ClearWishlistRequested&) const = default;
};
using WishlistEvent =
    std::variant<LoadWishlistRequested, AddToWishlistRequested, RemoveFromWishlistRequested, ClearWishlistRequested>;

struct WishlistInitial {
  bool operator==(const WishlistInitial&) const = default;
};
struct WishlistLoading {
  bool operator==(const WishlistLoading&) const = default;
};
struct WishlistLoaded {
  QList<ProductEntity> products;
  bool operator==(const WishlistLoaded&) const = default;
};
struct WishlistError {
  QString message;
  QList<ProductEntity> products;  // shown beside the message
  bool operator==(const WishlistError&) const = default;
};
using WishlistState = std::variant<WishlistInitial, WishlistLoading, WishlistLoaded, WishlistError>;

// Products match by id. Each event reads the stored list anew and stores its own
// result. A stored list that does not read loads as empty, but an add or remove
// over it ends in WishlistError and leaves it stored as it is.
class WishlistBloc : public Bloc<WishlistEvent, WishlistState> {
  Q_OBJECT
 public:
  explicit WishlistBloc(std::shared_ptr<PreferencesStore> preferences);
  ~WishlistBloc() override;

 protected:
  QCoro::Task<void> handle(WishlistEvent event) override;

 private:
  void change(const WishlistEvent& event);

  std::unique_ptr<WishlistStorage> storage_;
};

}  // namespace qv::store
