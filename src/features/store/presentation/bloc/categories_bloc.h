/*
 * Declares two independent state holders with the events they accept and the states they emit.
 * Each takes its use case in the constructor and does its work in handle, where a load goes from
 * loading to either loaded or error. Events and states are closed variants, so a new kind must be
 * added both to the variant and to the code that tells the alternatives apart.
 */
#pragma once
// The category pages: the category list with its search, and one category's products.

#include <QList>
#include <QString>
#include <memory>
#include <variant>

#include "core/state/state_holder.h"
#include "features/store/domain/entities/store_entities.h"

namespace qv::store {

// Forward declarations suffice for the shared_ptr members; the source file includes the full types
// before calling them.
class GetCategoriesUseCase;
class GetProductsByCategoryUseCase;

// The category list's own event and states; the product list has namesakes.
namespace categories {

struct LoadCategoriesRequested {
  bool operator==(const LoadCategoriesRequested&) const = default;
};
// The full list stays beside the matches, so each new search starts from all categories, not from
// the last result.
struct CategoriesLoaded {
  QList<CategoryEntity> categories;
  QList<CategoryEntity> filteredCategories;  // empty: no search applied
  // As typed, spaces included. When filteredCategories is empty, a non-blank text here means that
  // nothing matched.
  QString searchQuery;
  bool operator==(const CategoriesLoaded&) const = default;
};
struct CategoriesError {
  QString message;
  bool operator==(const CategoriesError&) const = default;
};

}  // namespace categories

struct SearchCategoriesRequested {
  QString query;
  bool operator==(const SearchCategoriesRequested&) const = default;
};
using CategoriesEvent = std::variant<categories::LoadCategoriesRequested, SearchCategoriesRequested>;

struct CategoriesInitial {
  bool operator==(const CategoriesInitial&) const = default;
};
// Emitted by a load only; a search goes straight to the next CategoriesLoaded.
struct CategoriesLoading {
  bool operator==(const CategoriesLoading&) const = default;
};
using CategoriesState =
    std::variant<CategoriesInitial, CategoriesLoading, categories::CategoriesLoaded, categories::CategoriesError>;

// Loads the categories; a search narrows them to those whose name holds the
// text (case ignored).
class CategoriesBloc : public Bloc<CategoriesEvent, CategoriesState> {
  Q_OBJECT
 public:
  explicit CategoriesBloc(std::shared_ptr<GetCategoriesUseCase> getCategories);

 protected:
  QCoro::Task<void> handle(CategoriesEvent event) override;

 private:
  std::shared_ptr<GetCategoriesUseCase> getCategories_;
};

struct LoadCategoryProductsRequested {
  QString categoryId;
  bool operator==(const LoadCategoryProductsRequested&) const = default;
};
using CategoryProductsEvent = std::variant<LoadCategoryProductsRequested>;

struct CategoryProductsInitial {
  bool operator==(const CategoryProductsInitial&) const = default;
};
struct CategoryProductsLoading {
  bool operator==(const CategoryProductsLoading&) const = default;
};
// An id that no product carries gives an empty list here, not an error, since the use case only
// filters the products it got.
struct CategoryProductsLoaded {
  QList<ProductEntity> products;
  bool operator==(const CategoryProductsLoaded&) const = default;
};
struct CategoryProductsError {
  QString message;
  bool operator==(const CategoryProductsError&) const = default;
};
using CategoryProductsState =
    std::variant<CategoryProductsInitial, CategoryProductsLoading, CategoryProductsLoaded, CategoryProductsError>;

class CategoryProductsBloc : public Bloc<CategoryProductsEvent, CategoryProductsState> {
  Q_OBJECT
 public:
  explicit CategoryProductsBloc(std::shared_ptr<GetProductsByCategoryUseCase> getProductsByCategory);

 protected:
  QCoro::Task<void> handle(CategoryProductsEvent event) override;

 private:
  std::shared_ptr<GetProductsByCategoryUseCase> getProductsByCategory_;
};

}  // namespace qv::store
