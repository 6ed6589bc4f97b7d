/*
 * Turns wishlist products into twelve-key JSON objects and back, and keeps the whole list as one
 * text in the preferences store. Saving builds an array of every product and replaces what the key
 * held; reading fetches the text, parses it as an array and rebuilds each product. One product
 * that does not read fails the whole list, which read turns into an empty list and readForChange
 * passes on as an exception. Code that edits the list therefore has to start from readForChange,
 * or a save could replace stored products with nothing.
 */
#include "features/store/data/datasources/wishlist_storage.h"

#include "core/errors/exception_text.h"
#include "core/errors/plain_exception.h"
#include "core/storage/json_entries.h"
#include "core/storage/preferences_store.h"

namespace qv::store::wishlist {

namespace {

// The value names are compared exactly: a stored "PHYSICAL" is not a value name.
ProductType productTypeNamed(const Json& value) {
  if (value.is_string() && value.get<std::string>() == "physical") return ProductType::physical;
  // A missing key arrives as null and ends here too. Cart and order products fall back the other
  // way: productTypeOf gives physical.
  return ProductType::downloadable;
}

WalletType walletTypeNamed(const Json& value) {
  if (value.is_string()) {
    const QString name = QString::fromStdString(value.get<std::string>());
    // The names come from walletTypeName, which productJson also writes with, so both directions
    // share one spelling.
    for (WalletType type : {WalletType::fiat, WalletType::spot, WalletType::eco, WalletType::futures})
      if (walletTypeName(type) == name) return type;
  }
  return WalletType::spot;
}

// Returns a reference into obj, or to one shared null when the key is missing, so obj must outlive
// the result.
const Json& member(const Json& obj, const char* key) {
  static const Json kNull;
  auto it = obj.find(key);
  return it == obj.end() ? kNull : *it;
}

}  // namespace

Json productJson(const ProductEntity& product) {
  Json j = Json::object();
  j["id"] = product.id.toStdString();
  j["name"] = product.name.toStdString();
  j["slug"] = product.slug.toStdString();
  j["price"] = product.price;
  j["currency"] = product.currency.toStdString();
  j["image"] = product.image ? Json(product.image->toStdString()) : Json(nullptr);
  j["inventoryQuantity"] = product.inventoryQuantity;
  j["status"] = product.status;
  j["description"] = product.description.toStdString();
  j["shortDescription"] = product.shortDescription.toStdString();
  j["type"] = productTypeName(product.type).toStdString();
  j["walletType"] = walletTypeName(product.walletType).toStdString();
  return j;
}

ProductEntity productFromJson(const Json& value) {
  const Json& obj = json::requireObject(value, "wishlist product");
  ProductEntity p;
  p.id = json::requiredString(obj, "id");
  p.name = json::requiredString(obj, "name");
  p.slug = json::requiredString(obj, "slug");
  p.price = json::requiredNumber(obj, "price");
  p.currency = json::requiredString(obj, "currency");
  p.image = json::nullableString(obj, "image");
  p.inventoryQuantity = json::requiredInteger(obj, "inventoryQuantity");
  p.status = json::requiredBool(obj, "status");
  p.description = json::requiredString(obj, "description");
  p.shortDescription = json::requiredString(obj, "shortDescription");
  p.type = productTypeNamed(member(obj, "type"));
  p.walletType = walletTypeNamed(member(obj, "walletType"));
  return p;
}

// Runs the real writer and reader without touching the store, so the result stays in step with
// both.
ProductEntity storedForm(const ProductEntity& product) {
  return productFromJson(productJson(product));
}

QList<ProductEntity> listFromText(const QString& text) {
  const Json list = jsonEntry::fromText(text, jsonEntry::Shape::array, kWishlistKey);
  QList<ProductEntity> products;
  products.reserve(qsizetype(list.size()));
  for (const Json& element : list) products.append(productFromJson(element));
  return products;
}

}  // namespace qv::store::wishlist

namespace qv::store {

WishlistStorage::WishlistStorage(std::shared_ptr<PreferencesStore> preferences)
    : preferences_(std::move(preferences)) {}

QList<ProductEntity> WishlistStorage::read() const {
  try {
    return readForChange();
  } catch (const std::exception&) {
    return {};
  }
}

QList<ProductEntity> WishlistStorage::readForChange() const {
  const auto stored = preferences_->value(kWishlistKey);
  if (!stored) return {};
  const QString* text = std::get_if<QString>(&*stored);
  // A value of another kind under the key is an error here, not an empty list.
  if (!text) throw json::TypeError("the stored wishlist is not text");
  return wishlist::listFromText(*text);
}

void WishlistStorage::save(const QList<ProductEntity>& products) {
  Json list = Json::array();
  for (const ProductEntity& product : products) list.push_back(wishlist::productJson(product));
  // The array is built before the try, so only a failed write gets this message.
  try {
    jsonEntry::write(*preferences_, kWishlistKey, list);
  } catch (const std::exception& e) {
    throw PlainException(QStringLiteral("Failed to save wishlist to storage: ") + errorMessageText(e));
  }
}

}  // namespace qv::store
