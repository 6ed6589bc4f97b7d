/*
 * Drives the store front. The first load fetches products and categories and builds the loaded
 * state; each later event edits a copy of that state and hands it to reloadProducts(), which emits
 * it, fetches the matching products and merges them in. The counter productRequest_ ties the
 * reloads together: a result applies only if no newer load or reload has begun since its request.
 */
#include "features/store/presentation/bloc/shop_bloc.h"

#include <QHash>
#include <algorithm>

#include "features/store/domain/usecases/product_usecases.h"
#include "features/store/presentation/bloc/products_bloc.h"

namespace qv::store {

ShopLoaded ShopLoaded::copyWith(std::optional<QList<ProductEntity>> newProducts,
                                std::optional<QList<ProductEntity>> newFeatured, std::optional<bool> refreshing,
                                std::optional<bool> loadingProducts) const {
  // An argument left out keeps the current value. Category, query and sort key have no parameter,
  // so handle() sets them directly on the copy.
  ShopLoaded copy = *this;
  if (newProducts) copy.products = std::move(*newProducts);
  if (newFeatured) copy.featuredProducts = std::move(*newFeatured);
  if (refreshing) copy.isRefreshing = *refreshing;
  if (loadingProducts) copy.isLoadingProducts = *loadingProducts;
  return copy;
}

QList<ProductEntity> featuredOf(const QList<ProductEntity>& products) {
  return products.mid(0, std::min(products.size(), kFeaturedProducts));
}

// The key "featured" is not in the table on purpose of order: like an unknown key, it returns the
// list as it came.
QList<ProductEntity> sortedForShop(QList<ProductEntity> products, const QString& sortBy) {
  static const QHash<QString, SortOption> kOptions{{QStringLiteral("newest"), SortOption::newest},
                                                   {QStringLiteral("price_asc"), SortOption::priceLowToHigh},
                                                   {QStringLiteral("price_desc"), SortOption::priceHighToLow},
                                                   {QStringLiteral("name"), SortOption::name}};
  const auto option = kOptions.constFind(sortBy);
  return option == kOptions.constEnd() ? products : sortedBy(std::move(products), *option);
}

ShopBloc::ShopBloc(std::shared_ptr<GetProductsUseCase> getProducts, std::shared_ptr<GetCategoriesUseCase> getCategories,
                   std::shared_ptr<GetProductsByCategoryUseCase> getProductsByCategory)
    : Bloc(ShopInitial{}),
      getProducts_(std::move(getProducts)),
      getCategories_(std::move(getCategories)),
      getProductsByCategory_(std::move(getProductsByCategory)) {}

QCoro::Task<void> ShopBloc::handle(ShopEvent event) {
  if (std::holds_alternative<ShopLoadRequested>(event)) {
    co_await load();
    co_return;
  }
  const auto* loaded = std::get_if<ShopLoaded>(&state());
  // Until a first load has succeeded there is no view to change, so the other events are dropped.
  if (!loaded) co_return;
  if (std::holds_alternative<ShopRefreshRequested>(event)) {
    // Only the refreshing flag is raised; category, search and sort stay, so the same view is
    // fetched again.
    co_await reloadProducts(loaded->copyWith(std::nullopt, std::nullopt, true));
    co_return;
  }
  // A change of view takes over from a refresh still out.
  ShopLoaded next = loaded->copyWith(std::nullopt, std::nullopt, false, true);
  if (auto* selected = std::get_if<ShopCategorySelected>(&event)) {
    // The search query stays in the state, but productsOf() checks the category first and does not
    // send the query while one is selected.
    next.selectedCategory = selected->category;
  } else if (auto* search = std::get_if<ShopSearchChanged>(&event)) {
    // A search spans the whole store.
    next.searchQuery = search->query;
    next.selectedCategory.reset();
  } else if (auto* sort = std::get_if<ShopSortChanged>(&event)) {
    next.sortBy = sort->sortBy;
  }
  co_await reloadProducts(std::move(next));
}

QCoro::Task<void> ShopBloc::load() {
  ++productRequest_;  // a reload still out belongs to the list this load replaces
  emitState(ShopLoading{});
  const GetProductsParams params;
  auto productsTask = getProducts_->call(params);
  // The two requests run one after the other, and the categories are requested even when the
  // products failed. If both fail, the products' message is the one shown.
  const auto products = co_await std::move(productsTask);
  auto categoriesTask = getCategories_->call(NoParams{});
  const auto categories = co_await std::move(categoriesTask);
  if (!products) {
    emitState(ShopError{products.error().message()});
  } else if (!categories) {
    emitState(ShopError{categories.error().message()});
  } else {
    // A new state rather than a copy, so a load clears the category and search and returns the
    // sort to "featured".
    ShopLoaded loaded;
    loaded.products = *products;
    loaded.categories = *categories;
    loaded.featuredProducts = featuredOf(*products);
    emitState(std::move(loaded));
  }
}

// Takes the view by reference across a wait, so the caller must keep it alive; reloadProducts()
// does so by holding it in its own frame until the result is in.
QCoro::Task<Result<QList<ProductEntity>>> ShopBloc::productsOf(const ShopLoaded& view) {
  if (view.selectedCategory) {
    auto task = getProductsByCategory_->call(view.selectedCategory->id);
    co_return co_await std::move(task);
  }
  GetProductsParams params;
  // An empty query leaves the search parameter unset instead of sending an empty text.
  if (!view.searchQuery.isEmpty()) params.search = view.searchQuery;
  params.sortBy = view.sortBy;
  auto task = getProducts_->call(params);
  co_return co_await std::move(task);
}

QCoro::Task<void> ShopBloc::reloadProducts(ShopLoaded next) {
  // Marks this reload as the latest. If reload 4 is waiting when reload 5 starts, the answer to 4
  // finds the counter at 5 and is discarded, whichever answer arrives first.
  const quint64 request = ++productRequest_;
  emitState(next);
  auto task = productsOf(next);
  const Result<QList<ProductEntity>> products = co_await std::move(task);
  // A later change owns the list now; a reload started in between replaced the state.
  const auto* current = std::get_if<ShopLoaded>(&state());
  if (request != productRequest_ || !current) co_return;
  if (products) {
    // The featured products stay the server's first ones whatever the sort.
    QList<ProductEntity> featured = featuredOf(*products);
    QList<ProductEntity> sorted = sortedForShop(*products, current->sortBy);
    // Merges into the state as it is now, not into the copy emitted before the wait, and lowers
    // both flags together.
    emitState(current->copyWith(std::move(sorted), std::move(featured), false, false));
  } else {
    // The products shown before stay.
    emitState(current->copyWith(std::nullopt, std::nullopt, false, false));
  }
}

}  // namespace qv::store
