/*
 * Runs the product list: loads products and categories through their use cases, then filters,
 * searches and sorts in memory. Filter and search change one field of a copied state and pass it
 * through narrowed(), which works out the visible subset from the full list. The two loads can
 * overlap, so loadCategories() looks at the state again after its wait before it decides what to
 * merge into.
 */
#include "features/store/presentation/bloc/products_bloc.h"

#include <algorithm>

#include "core/json/json_reader.h"
#include "features/store/domain/usecases/product_usecases.h"

namespace qv::store {

namespace {

// Either link is enough: the product's own category id, or the id of the nested category when
// there is one.
bool inCategory(const ProductEntity& product, const QString& categoryId) {
  return product.categoryId == categoryId || (product.category && product.category->id == categoryId);
}

// Folds only the product's texts, so the caller must pass the query already in lower case, as
// narrowed() does.
bool matchesSearch(const ProductEntity& product, const QString& lowerQuery) {
  return product.name.toLower().contains(lowerQuery) || product.description.toLower().contains(lowerQuery);
}

}  // namespace

QList<ProductEntity> sortedBy(QList<ProductEntity> products, SortOption option) {
  auto byPrice = [](const ProductEntity& a, const ProductEntity& b) { return json::numberLess(a.price, b.price); };
  switch (option) {
    case SortOption::newest:
      std::stable_sort(products.begin(), products.end(), [](const ProductEntity& a, const ProductEntity& b) {
        // With a date missing, the dated product goes first, and two undated ones compare as
        // equal, which leaves them in their incoming order. The check also guards the dereferences
        // below.
        if (!a.createdAt || !b.createdAt) return a.createdAt.has_value() && !b.createdAt.has_value();
        return *a.createdAt > *b.createdAt;
      });
      break;
    case SortOption::priceLowToHigh:
      std::stable_sort(products.begin(), products.end(), byPrice);
      break;
    case SortOption::priceHighToLow:
      // Swaps the arguments instead of negating the result: equal prices must compare false both
      // ways for a valid ordering, and so they keep their incoming order in this direction too.
      std::stable_sort(products.begin(), products.end(),
                       [&](const ProductEntity& a, const ProductEntity& b) { return byPrice(b, a); });
      break;
    case SortOption::name:
      std::stable_sort(products.begin(), products.end(), [](const ProductEntity& a, const ProductEntity& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
      });
      break;
  }
  return products;
}

ProductsLoaded ProductsLoaded::copyWith(std::optional<QList<ProductEntity>> newFiltered,
                                        std::optional<QList<CategoryEntity>> newCategories,
                                        std::optional<QString> newActiveCategory) const {
  // An argument left out keeps the current value. The search query and the sort have no parameter
  // and are carried over by the copy.
  ProductsLoaded copy = *this;
  if (newFiltered) copy.filteredProducts = std::move(*newFiltered);
  if (newCategories) copy.categories = std::move(*newCategories);
  if (newActiveCategory) copy.activeCategory = std::move(*newActiveCategory);
  return copy;
}

ProductsBloc::ProductsBloc(std::shared_ptr<GetProductsUseCase> getProducts,
                           std::shared_ptr<GetCategoriesUseCase> getCategories)
    : Bloc(ProductsInitial{}), getProducts_(std::move(getProducts)), getCategories_(std::move(getCategories)) {}

// A product must pass both the category and the search. With category "c1" and query "  Mug ", the
// query becomes "mug", so "Blue Mug" in c1 is kept and the same name in c2 is not. With "all" and
// a blank query the loop is skipped and filteredProducts is left empty.
ProductsLoaded ProductsBloc::narrowed(ProductsLoaded state) {
  const bool byCategory = state.activeCategory != QLatin1String("all");
  const QString query = state.searchQuery.trimmed().toLower();
  QList<ProductEntity> kept;
  if (byCategory || !query.isEmpty()) {
    for (const ProductEntity& product : state.products)
      if ((!byCategory || inCategory(product, state.activeCategory)) &&
          (query.isEmpty() || matchesSearch(product, query)))
        kept.append(product);
  }
  state.filteredProducts = std::move(kept);
  return state;
}

QCoro::Task<void> ProductsBloc::handle(ProductsEvent event) {
  if (std::holds_alternative<LoadProductsRequested>(event)) {
    co_await loadProducts();
    co_return;
  }
  if (std::holds_alternative<products::LoadCategoriesRequested>(event)) {
    co_await loadCategories();
    co_return;
  }
  // Points into the held state, so each branch below finishes its own copy before emitting.
  // Without a loaded list, the filter, search and sort events are dropped.
  const auto* loaded = std::get_if<ProductsLoaded>(&state());
  if (!loaded) co_return;
  if (auto* filter = std::get_if<FilterProductsByCategory>(&event)) {
    emitState(narrowed(loaded->copyWith(std::nullopt, std::nullopt, filter->categoryId)));
  } else if (auto* search = std::get_if<SearchProducts>(&event)) {
    ProductsLoaded next = *loaded;
    next.searchQuery = search->query;
    emitState(narrowed(std::move(next)));
  } else if (auto* sort = std::get_if<SortProducts>(&event)) {
    ProductsLoaded next = *loaded;
    next.sortOption = sort->option;
    if (!next.filteredProducts.isEmpty())
      next.filteredProducts = sortedBy(next.filteredProducts, sort->option);
    else
      next.products = sortedBy(next.products, sort->option);
    emitState(std::move(next));
  }
}

QCoro::Task<void> ProductsBloc::loadProducts() {
  emitState(ProductsLoading{});
  const GetProductsParams params;
  auto task = getProducts_->call(params);
  const auto products = co_await std::move(task);
  if (products) {
    // Starts from the defaults, so a fresh load also resets the category, search, sort and
    // categories.
    ProductsLoaded loaded;
    loaded.products = *products;
    emitState(std::move(loaded));
  } else {
    emitState(ProductsError{products.error().message()});
  }
}

QCoro::Task<void> ProductsBloc::loadCategories() {
  // The product list shown before the categories were asked for comes back with
  // them, so loading the categories never drops the products.
  std::optional<ProductsLoaded> before;
  if (const auto* loaded = std::get_if<ProductsLoaded>(&state())) {
    // Copied before the emit below, which replaces the state that the pointer refers to.
    before = *loaded;
    emitState(ProductsLoading{});
  }
  auto task = getCategories_->call(NoParams{});
  const auto categories = co_await std::move(task);
  if (!categories) {
    emitState(products::CategoriesError{categories.error().message()});
  } else if (const auto* loaded = std::get_if<ProductsLoaded>(&state())) {
    // Products are loaded after the wait, so the categories join that current list rather than the
    // older copy.
    emitState(loaded->copyWith(std::nullopt, *categories));
  } else if (before && std::holds_alternative<ProductsLoading>(state())) {
    // The state is still loading, so the saved list returns with its filter, search and sort, now
    // with categories.
    emitState(before->copyWith(std::nullopt, *categories));
  } else {
    // There is no product list to attach them to, so the categories are emitted on their own.
    emitState(products::CategoriesLoaded{*categories});
  }
}

}  // namespace qv::store
