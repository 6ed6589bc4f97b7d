/*
 * Carries products and categories between JSON, models and entities. On the way in, fromJson fills
 * a model that keeps type and wallet type as text, and toEntity maps those texts to values through
 * two name tables; on the way out, fromEntity makes the texts again and toJson writes them. The
 * mapping loses information: a name missing from the tables becomes physical or fiat, and the text
 * that was sent is gone once the model is an entity.
 */
#include "features/store/data/models/product_models.h"

#include <QStringList>

#include "features/store/data/models/store_json.h"

namespace qv::store {

namespace {

// Physical needs no row because it is the fallback in productTypeOf. A new product type does need
// one, or it reads as physical.
constexpr auto kProductTypes =
    json::enumTable<ProductType>("ProductType", {{ProductType::downloadable, "DOWNLOADABLE"}});
// FUTURES is left out on purpose: the product records pay futures items from fiat.
constexpr auto kProductWalletTypes = json::enumTable<WalletType>(
    "WalletType", {{WalletType::fiat, "FIAT"}, {WalletType::spot, "SPOT"}, {WalletType::eco, "ECO"}});

// The overloads give toString one text for each kind of optional field. An absent value and the
// text "null" look the same in the result.
QString shown(const std::optional<QString>& value) {
  return value.value_or(QStringLiteral("null"));
}
QString shown(const std::optional<double>& value) {
  // QString::number keeps six significant digits by default, so 1234.567 shows as 1234.57. The
  // result is for reading, not for storing.
  return value ? QString::number(*value) : QStringLiteral("null");
}
QString shown(const std::optional<qint64>& value) {
  return value ? QString::number(*value) : QStringLiteral("null");
}
QString shown(const std::optional<QDateTime>& value) {
  return value ? QString::fromStdString(json::isoAsHeld(*value)) : QStringLiteral("null");
}

}  // namespace

ProductType productTypeOf(const QString& text) {
  return kProductTypes.parse(text, json::NameMatch::upperCase, ProductType::physical);
}

// A futures entity is written by fromEntity as "FUTURES" and therefore comes back from toEntity as
// fiat.
WalletType productWalletTypeOf(const QString& text) {
  return kProductWalletTypes.parse(text, json::NameMatch::upperCase, WalletType::fiat);
}

CategoryModel CategoryModel::fromJson(const Json& json) {
  CategoryModel c;
  c.id = json::requiredString(json, "id");
  c.name = json::requiredString(json, "name");
  c.slug = json::requiredString(json, "slug");
  c.description = json::nullableString(json, "description");
  c.image = json::nullableString(json, "image");
  return c;
}

CategoryModel CategoryModel::fromEntity(const CategoryEntity& e) {
  // The values are matched to members by position, so their order must follow the declaration in
  // CategoryModel. Swapping two texts would still compile and would mix up the fields; toEntity
  // depends on order in the same way.
  return CategoryModel{e.id, e.name, e.slug, e.description, e.image};
}

Json CategoryModel::toJson() const {
  return Json{{"id", json::toStd(id)},
              {"name", json::toStd(name)},
              {"slug", json::toStd(slug)},
              {"description", json::orNull(description)},
              {"image", json::orNull(image)}};
}

CategoryEntity CategoryModel::toEntity() const {
  return CategoryEntity{id, name, slug, description, image};
}

QString CategoryModel::toString() const {
  // All five texts go into a single arg call, which fills the markers in one pass. With chained
  // calls, a name containing "%3" would itself be taken for a marker.
  return QStringLiteral("CategoryModel(id: %1, name: %2, slug: %3, description: %4, image: %5)")
      .arg(id, name, slug, shown(description), shown(image));
}

ProductModel ProductModel::fromJson(const Json& json) {
  ProductModel p;
  p.id = json::requiredString(json, "id");
  p.name = json::requiredString(json, "name");
  p.slug = json::requiredString(json, "slug");
  p.description = json::requiredString(json, "description");
  p.shortDescription = json::requiredString(json, "shortDescription");
  // Any text is accepted here, so an unknown type does not fail the read and toJson gives it back
  // as it was sent.
  p.type = json::requiredString(json, "type");
  p.price = json::requiredNumber(json, "price");
  p.currency = json::requiredString(json, "currency");
  p.walletType = json::requiredString(json, "walletType");
  p.inventoryQuantity = requiredTruncated(json, "inventoryQuantity");
  p.status = json::requiredBool(json, "status");
  p.image = json::nullableString(json, "image");
  p.categoryId = json::nullableString(json, "categoryId");
  // The category may be absent, but one that is present must have its id, name and slug, or the
  // whole product fails.
  if (const Json* category = json::nullableObject(json, "category")) p.category = CategoryModel::fromJson(*category);
  p.rating = json::nullableNumber(json, "rating");
  p.reviewsCount = nullableTruncated(json, "reviewsCount");
  p.createdAt = json::nullableIsoDate(json, "createdAt");
  p.updatedAt = json::nullableIsoDate(json, "updatedAt");
  return p;
}

ProductModel ProductModel::fromEntity(const ProductEntity& e) {
  ProductModel p;
  p.id = e.id;
  p.name = e.name;
  p.slug = e.slug;
  p.description = e.description;
  p.shortDescription = e.shortDescription;
  // Upper case is the spelling the name tables use, so downloadable becomes "DOWNLOADABLE" here
  // and toEntity finds it again.
  p.type = productTypeName(e.type).toUpper();
  p.price = e.price;
  p.currency = e.currency;
  p.walletType = walletTypeName(e.walletType).toUpper();
  p.inventoryQuantity = e.inventoryQuantity;
  p.status = e.status;
  p.image = e.image;
  p.categoryId = e.categoryId;
  if (e.category) p.category = CategoryModel::fromEntity(*e.category);
  p.rating = e.rating;
  p.reviewsCount = e.reviewsCount;
  p.createdAt = e.createdAt;
  p.updatedAt = e.updatedAt;
  return p;
}

// Absent optional fields are written as null, which the nullable readers in fromJson accept, so
// the keys are the same for every product.
Json ProductModel::toJson() const {
  return Json{{"id", json::toStd(id)},
              {"name", json::toStd(name)},
              {"slug", json::toStd(slug)},
              {"description", json::toStd(description)},
              {"shortDescription", json::toStd(shortDescription)},
              {"type", json::toStd(type)},
              {"price", price},
              {"currency", json::toStd(currency)},
              {"walletType", json::toStd(walletType)},
              {"inventoryQuantity", inventoryQuantity},
              {"status", status},
              {"image", json::orNull(image)},
              {"categoryId", json::orNull(categoryId)},
              {"category", category ? category->toJson() : Json(nullptr)},
              {"rating", json::orNull(rating)},
              {"reviewsCount", json::orNull(reviewsCount)},
              {"createdAt", json::orNull(createdAt)},
              {"updatedAt", json::orNull(updatedAt)}};
}

// Copies field by field, as fromEntity does. A new field has to be added in both, and in fromJson,
// toJson and toString, because a forgotten copy still compiles and leaves the field at its
// default.
ProductEntity ProductModel::toEntity() const {
  ProductEntity e;
  e.id = id;
  e.name = name;
  e.slug = slug;
  e.description = description;
  e.shortDescription = shortDescription;
  e.type = productTypeOf(type);
  e.price = price;
  e.currency = currency;
  e.walletType = productWalletTypeOf(walletType);
  e.inventoryQuantity = inventoryQuantity;
  e.status = status;
  e.image = image;
  e.categoryId = categoryId;
  if (category) e.category = category->toEntity();
  e.rating = rating;
  e.reviewsCount = reviewsCount;
  e.createdAt = createdAt;
  e.updatedAt = updatedAt;
  return e;
}

QString ProductModel::toString() const {
  // The texts are not escaped, so a name with a comma in it looks like two fields; do not parse
  // this form.
  const QStringList fields{
      "id: " + id,
      "name: " + name,
      "slug: " + slug,
      "description: " + description,
      "shortDescription: " + shortDescription,
      "type: " + type,
      "price: " + QString::number(price),
      "currency: " + currency,
      "walletType: " + walletType,
      "inventoryQuantity: " + QString::number(inventoryQuantity),
      QStringLiteral("status: ") + (status ? "true" : "false"),
      "image: " + shown(image),
      "categoryId: " + shown(categoryId),
      "category: " + (category ? category->toString() : QStringLiteral("null")),
      "rating: " + shown(rating),
      "reviewsCount: " + shown(reviewsCount),
      "createdAt: " + shown(createdAt),
      "updatedAt: " + shown(updatedAt),
  };
  return "ProductModel(" + fields.join(QStringLiteral(", ")) + ")";
}

}  // namespace qv::store
