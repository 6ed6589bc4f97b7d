#pragma once
// Wire forms of the store's products and categories. Reading is strict: every
// required key must be present with its JSON kind, and a mistyped value or a date
// that is not ISO-8601 fails the whole record with json::TypeError. A product
// keeps its "type" and "walletType" as sent; toEntity turns them into values.

#include "core/json/json_reader.h"
#include "features/store/domain/entities/store_entities.h"

namespace qv::store {

struct CategoryModel {
  QString id;
  QString name;
  QString slug;
  std::optional<QString> description;
  std::optional<QString> image;

  bool operator==(const CategoryModel&) const = default;

  static CategoryModel fromJson(const Json& json);
  static CategoryModel fromEntity(const CategoryEntity& category);
  // Every key in order, absent values as null.
  Json toJson() const;
  CategoryEntity toEntity() const;
  // "CategoryModel(id: c1, name: ..., ...)".
  QString toString() const;
};

struct ProductModel {
  QString id;
  QString name;
  QString slug;
  QString description;
  QString shortDescription;
  QString type;  // as sent
  double price = 0;
  QString currency;
  QString walletType;  // as sent
  qint64 inventoryQuantity = 0;
  bool status = false;
  std::optional<QString> image;
  std::optional<QString> categoryId;
  std::optional<CategoryModel> category;
  std::optional<double> rating;
  std::optional<qint64> reviewsCount;
  std::optional<QDateTime> createdAt;
  std::optional<QDateTime> updatedAt;

  bool operator==(const ProductModel&) const = default;

  static ProductModel fromJson(const Json& json);
  // The type and wallet type as upper-cased value names ("DOWNLOADABLE", "FUTURES").
  static ProductModel fromEntity(const ProductEntity& product);
  Json toJson() const;
  ProductEntity toEntity() const;
  QString toString() const;
};

// Upper-cased "DOWNLOADABLE" gives downloadable, anything else physical.
ProductType productTypeOf(const QString& text);
// Upper-cased "FIAT", "SPOT", "ECO" give their values; anything else, "FUTURES"
// included, gives fiat.
WalletType productWalletTypeOf(const QString& text);

}  // namespace qv::store
