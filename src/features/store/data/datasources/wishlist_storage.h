#pragma once
// The wishlist kept on this machine: one JSON array of products under
// "ecommerce_wishlist" in the preferences store, twelve keys a product.

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/json/json_reader.h"
#include "features/store/domain/entities/store_entities.h"

namespace qv {
class PreferencesStore;
}

namespace qv::store {

inline const QString kWishlistKey = QStringLiteral("ecommerce_wishlist");

namespace wishlist {

// One stored product: id, name, slug, price, currency, image, inventoryQuantity,
// status, description, shortDescription, type, walletType, in that order.
Json productJson(const ProductEntity& product);
// Reads one stored product; throws json::TypeError when a required key is
// missing or mistyped. "type" and "walletType" match the lower-case value names
// exactly, else downloadable and spot.
ProductEntity productFromJson(const Json& value);
// `product` as it reads back once stored: the twelve stored fields, the others absent.
ProductEntity storedForm(const ProductEntity& product);
// The stored text as a list; throws when it is not a JSON array of readable products.
QList<ProductEntity> listFromText(const QString& text);

}  // namespace wishlist

class WishlistStorage {
 public:
  explicit WishlistStorage(std::shared_ptr<PreferencesStore> preferences);

  // The stored list; nothing stored or anything unreadable gives the empty list,
  // and the stored text stays as it is. Never fails.
  QList<ProductEntity> read() const;
  // The stored list, empty when nothing is stored; throws when something is
  // stored that does not read, so a change never overwrites it unread.
  QList<ProductEntity> readForChange() const;
  // Stores the list in full. Throws PlainException
  // "Failed to save wishlist to storage: " + the cause when the store refuses.
  void save(const QList<ProductEntity>& products);

 private:
  std::shared_ptr<PreferencesStore> preferences_;
};

}  // namespace qv::store
