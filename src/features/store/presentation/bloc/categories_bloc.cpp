/*
 * Answers the category pages' events: a load passes through a loading state and asks a use case,
 * while a search works on the categories already held in the state and asks nothing of the
 * repository. A failed load ends in an error state carrying the failure's message.
 */
#include "features/store/presentation/bloc/categories_bloc.h"

#include "features/store/domain/usecases/product_usecases.h"

namespace qv::store {

CategoriesBloc::CategoriesBloc(std::shared_ptr<GetCategoriesUseCase> getCategories)
    : Bloc(CategoriesInitial{}), getCategories_(std::move(getCategories)) {}

QCoro::Task<void> CategoriesBloc::handle(CategoriesEvent event) {
  if (const auto* search = std::get_if<SearchCategoriesRequested>(&event)) {
    // A search before the list is loaded, or after an error, changes nothing.
    const auto* loaded = std::get_if<categories::CategoriesLoaded>(&state());
    if (!loaded) co_return;
    categories::CategoriesLoaded next = *loaded;
    next.searchQuery = search->query;
    next.filteredCategories.clear();
    // Matching ignores outer spaces and case, while searchQuery keeps the text as typed: " art "
    // finds "Smart Home".
    const QString query = search->query.trimmed();
    if (!query.isEmpty())
      for (const CategoryEntity& category : next.categories)
        if (category.name.contains(query, Qt::CaseInsensitive)) next.filteredCategories.append(category);
    emitState(std::move(next));
    co_return;
  }
  emitState(CategoriesLoading{});
  auto task = getCategories_->call(NoParams{});
  const auto loaded = co_await std::move(task);
  // A load starts without a search: the earlier query and its matches are dropped.
  if (loaded)
    emitState(categories::CategoriesLoaded{*loaded, {}, {}});
  else
    emitState(categories::CategoriesError{loaded.error().message()});
}

CategoryProductsBloc::CategoryProductsBloc(std::shared_ptr<GetProductsByCategoryUseCase> getProductsByCategory)
    : Bloc(CategoryProductsInitial{}), getProductsByCategory_(std::move(getProductsByCategory)) {}

QCoro::Task<void> CategoryProductsBloc::handle(CategoryProductsEvent event) {
  // The event variant has a single alternative, so std::get needs no check; a second one would
  // need a branch here.
  const QString categoryId = std::get<LoadCategoryProductsRequested>(event).categoryId;
  emitState(CategoryProductsLoading{});
  auto task = getProductsByCategory_->call(categoryId);
  const auto products = co_await std::move(task);
  if (products)
    emitState(CategoryProductsLoaded{*products});
  else
    emitState(CategoryProductsError{products.error().message()});
}

}  // namespace qv::store
