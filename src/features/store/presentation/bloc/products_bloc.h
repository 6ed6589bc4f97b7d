#pragma once
// The store's product list: the products, the categories loaded into the same
// state, and the list's category filter, search and sort, all on this machine.

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/state/state_holder.h"
#include "features/store/domain/entities/store_entities.h"

namespace qv::store {

class GetProductsUseCase;
class GetCategoriesUseCase;

enum class SortOption { newest, priceLowToHigh, priceHighToLow, name };

// `products` in the order of `option` (stable): newest by creation date first
// (undated last), price both ways, name without regard to case.
QList<ProductEntity> sortedBy(QList<ProductEntity> products, SortOption option);

// The product list's own event and states; the category pages have namesakes.
namespace products {

struct LoadCategoriesRequested {
  bool operator==(const LoadCategoriesRequested&) const = default;
};
struct CategoriesLoaded {
  QList<CategoryEntity> categories;
  bool operator==(const CategoriesLoaded&) const = default;
};
struct CategoriesError {
  QString message;
  bool operator==(const CategoriesError&) const = default;
};

}  // namespace products

struct LoadProductsRequested {
  bool operator==(const LoadProductsRequested&) const = default;
};
// A category id; "all" shows every category.
struct FilterProductsByCategory {
  QString categoryId;
  bool operator==(const FilterProductsByCategory&) const = default;
};
struct SearchProducts {
  QString query;
  bool operator==(const SearchProducts&) const = default;
};
struct SortProducts {
  SortOption option = SortOption::newest;
  bool operator==(const SortProducts&) const = default;
};
using ProductsEvent = std::variant<LoadProductsRequested, products::LoadCategoriesRequested, FilterProductsByCategory,
                                   SearchProducts, SortProducts>;

struct ProductsInitial {
  bool operator==(const ProductsInitial&) const = default;
};
struct ProductsLoading {
  bool operator==(const ProductsLoading&) const = default;
};
struct ProductsLoaded {
  QList<ProductEntity> products;
  QList<ProductEntity> filteredProducts;  // empty: no filter applied
  QList<CategoryEntity> categories;
  QString activeCategory = QStringLiteral("all");
  QString searchQuery;
  SortOption sortOption = SortOption::newest;

  ProductsLoaded copyWith(std::optional<QList<ProductEntity>> filteredProducts = std::nullopt,
                          std::optional<QList<CategoryEntity>> categories = std::nullopt,
                          std::optional<QString> activeCategory = std::nullopt) const;
  bool operator==(const ProductsLoaded&) const = default;
};
struct ProductsError {
  QString message;
  bool operator==(const ProductsError&) const = default;
};
using ProductsState = std::variant<ProductsInitial, ProductsLoading, ProductsLoaded, ProductsError,
                                   products::CategoriesLoaded, products::CategoriesError>;

class ProductsBloc : public Bloc<ProductsEvent, ProductsState> {
  Q_OBJECT
 public:
  ProductsBloc(std::shared_ptr<GetProductsUseCase> getProducts, std::shared_ptr<GetCategoriesUseCase> getCategories);

 protected:
  QCoro::Task<void> handle(ProductsEvent event) override;

 private:
  QCoro::Task<void> loadProducts();
  QCoro::Task<void> loadCategories();
  // The loaded state narrowed to its category and search.
  static ProductsLoaded narrowed(ProductsLoaded state);

  std::shared_ptr<GetProductsUseCase> getProducts_;
  std::shared_ptr<GetCategoriesUseCase> getCategories_;
};

}  // namespace qv::store
