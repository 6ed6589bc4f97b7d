#pragma once
// The store front: the first page of products with the categories, the
// featured products, and the product list's refresh, category, search and sort.
// A refresh reloads the view the state names: its category or search, in its sort.

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/errors/failures.h"
#include "core/state/state_holder.h"
#include "features/store/domain/entities/store_entities.h"

namespace qv::store {

class GetProductsUseCase;
class GetCategoriesUseCase;
class GetProductsByCategoryUseCase;

struct ShopLoadRequested {
  bool operator==(const ShopLoadRequested&) const = default;
};
struct ShopRefreshRequested {
  bool operator==(const ShopRefreshRequested&) const = default;
};
struct ShopCategorySelected {
  CategoryEntity category;
  bool operator==(const ShopCategorySelected&) const = default;
};
struct ShopSearchChanged {
  QString query;
  bool operator==(const ShopSearchChanged&) const = default;
};
// Sort keys: "featured" (the server's order), "newest", "price_asc",
// "price_desc", "name"; any other key keeps the server's order.
struct ShopSortChanged {
  QString sortBy;
  bool operator==(const ShopSortChanged&) const = default;
};
using ShopEvent =
    std::variant<ShopLoadRequested, ShopRefreshRequested, ShopCategorySelected, ShopSearchChanged, ShopSortChanged>;

struct ShopInitial {
  bool operator==(const ShopInitial&) const = default;
};
struct ShopLoading {
  bool operator==(const ShopLoading&) const = default;
};
struct ShopLoaded {
  QList<ProductEntity> products;
  QList<CategoryEntity> categories;
  QList<ProductEntity> featuredProducts;
  std::optional<CategoryEntity> selectedCategory;
  QString searchQuery;
  QString sortBy = QStringLiteral("featured");
  bool isRefreshing = false;
  bool isLoadingProducts = false;

  ShopLoaded copyWith(std::optional<QList<ProductEntity>> products = std::nullopt,
                      std::optional<QList<ProductEntity>> featuredProducts = std::nullopt,
                      std::optional<bool> isRefreshing = std::nullopt,
                      std::optional<bool> isLoadingProducts = std::nullopt) const;
  bool operator==(const ShopLoaded&) const = default;
};
struct ShopError {
  QString message;
  bool operator==(const ShopError&) const = default;
};
using ShopState = std::variant<ShopInitial, ShopLoading, ShopLoaded, ShopError>;

inline constexpr qsizetype kFeaturedProducts = 8;
// The first 8 products in the server's order, or all of them when fewer.
QList<ProductEntity> featuredOf(const QList<ProductEntity>& products);
// `products` ordered by a sort key of ShopSortChanged (stable).
QList<ProductEntity> sortedForShop(QList<ProductEntity> products, const QString& sortBy);

class ShopBloc : public Bloc<ShopEvent, ShopState> {
  Q_OBJECT
 public:
  ShopBloc(std::shared_ptr<GetProductsUseCase> getProducts, std::shared_ptr<GetCategoriesUseCase> getCategories,
           std::shared_ptr<GetProductsByCategoryUseCase> getProductsByCategory);

 protected:
  QCoro::Task<void> handle(ShopEvent event) override;

 private:
  QCoro::Task<void> load();
  // The products of the view `view` names: its category's, else those matching its search.
  QCoro::Task<Result<QList<ProductEntity>>> productsOf(const ShopLoaded& view);
  // Emits `next` (refreshing or loading products) and loads the products of its
  // view, shown in its sort; only the latest request applies.
  QCoro::Task<void> reloadProducts(ShopLoaded next);

  std::shared_ptr<GetProductsUseCase> getProducts_;
  std::shared_ptr<GetCategoriesUseCase> getCategories_;
  std::shared_ptr<GetProductsByCategoryUseCase> getProductsByCategory_;
  quint64 productRequest_ = 0;
};

}  // namespace qv::store
