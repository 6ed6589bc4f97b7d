/*
 * Tells the service registry how to build the store's parts, from data sources through
 * repositories and use cases to the state holders. The factories look up what they need when they
 * run, so their order here matters little. Shared services such as ApiClient, PreferencesStore and
 * NetworkInfo are looked up but not registered here, so they must be registered elsewhere before a
 * factory that needs them runs. The last step runs at once and ties the cart and wishlist to the
 * sign-out cleanup.
 */
#include "features/store/store_registrations.h"

#include "core/config/app_config.h"
#include "core/network/api_client.h"
#include "core/network/network_info.h"
#include "core/network/plain_http_client.h"
#include "core/storage/preferences_store.h"
#include "core/storage/user_data_cleaner.h"
#include "features/store/data/datasources/discount_remote_data_source.h"
#include "features/store/data/datasources/ecommerce_local_data_source.h"
#include "features/store/data/datasources/ecommerce_remote_data_source.h"
#include "features/store/data/datasources/ecommerce_remote_datasource.h"
#include "features/store/data/datasources/wishlist_storage.h"
#include "features/store/data/repositories/discount_repository_impl.h"
#include "features/store/data/repositories/ecommerce_repository_impl.h"
#include "features/store/domain/usecases/cart_usecases.h"
#include "features/store/domain/usecases/discount_usecases.h"
#include "features/store/domain/usecases/order_usecases.h"
#include "features/store/domain/usecases/product_usecases.h"
#include "features/store/domain/usecases/wishlist_usecases.h"
#include "features/store/presentation/bloc/cart_bloc.h"
#include "features/store/presentation/bloc/categories_bloc.h"
#include "features/store/presentation/bloc/checkout_bloc.h"
#include "features/store/presentation/bloc/orders_bloc.h"
#include "features/store/presentation/bloc/products_bloc.h"
#include "features/store/presentation/bloc/shop_bloc.h"
#include "features/store/presentation/bloc/wishlist_bloc.h"
#include "injection/service_registry.h"

namespace qv {

namespace {

// Fits use cases whose constructor takes the EcommerceRepository and nothing else. The factory
// captures the registry by reference, so the registry must outlive it; the same holds for the
// other capturing factories here.
template <class UseCaseType>
void registerStoreUseCase(ServiceRegistry& r) {
  r.registerFactory<UseCaseType>([&r] { return std::make_shared<UseCaseType>(r.get<store::EcommerceRepository>()); });
}

// Each holder gets its use cases through its constructor. A new constructor parameter needs a
// matching lookup here, and its type a registration in registerStore().
void registerStoreStateHolders(ServiceRegistry& r) {
  using namespace store;
  r.registerFactory<ShopBloc>([&r] {
    return makeStateHolder<ShopBloc>(r.get<GetProductsUseCase>(), r.get<GetCategoriesUseCase>(),
                                     r.get<GetProductsByCategoryUseCase>());
  });
  r.registerFactory<ProductsBloc>(
      [&r] { return makeStateHolder<ProductsBloc>(r.get<GetProductsUseCase>(), r.get<GetCategoriesUseCase>()); });
  r.registerFactory<CategoriesBloc>([&r] { return makeStateHolder<CategoriesBloc>(r.get<GetCategoriesUseCase>()); });
  r.registerFactory<CategoryProductsBloc>(
      [&r] { return makeStateHolder<CategoryProductsBloc>(r.get<GetProductsByCategoryUseCase>()); });
  r.registerFactory<CartBloc>([&r] {
    return makeStateHolder<CartBloc>(r.get<GetCartUseCase>(), r.get<AddToCartUseCase>(),
                                     r.get<UpdateCartItemQuantityUseCase>(), r.get<RemoveFromCartUseCase>(),
                                     r.get<ClearCartUseCase>());
  });
  // The wishlist holder works on the preferences store directly and does not go through the
  // repository or the wishlist use cases.
  r.registerFactory<WishlistBloc>([&r] { return makeStateHolder<WishlistBloc>(r.get<PreferencesStore>()); });
  r.registerFactory<OrdersBloc>([&r] { return makeStateHolder<OrdersBloc>(r.get<GetOrdersUseCase>()); });
  r.registerFactory<OrderDetailBloc>([&r] { return makeStateHolder<OrderDetailBloc>(r.get<GetOrderByIdUseCase>()); });
  r.registerFactory<CheckoutBloc>([&r] {
    // Filled by position, so the lookups must follow the order in which CheckoutUseCases declares
    // its members.
    CheckoutUseCases useCases{r.get<GetCartUseCase>(), r.get<PlaceOrderUseCase>(), r.get<ClearCartUseCase>(),
                              r.get<RemoveFromCartUseCase>()};
    return makeStateHolder<CheckoutBloc>(std::move(useCases));
  });
  // Has no dependencies, so the factory captures nothing.
  r.registerFactory<AddReviewCubit>([] { return makeStateHolder<AddReviewCubit>(); });
}

}  // namespace

void registerStore(ServiceRegistry& r) {
  using namespace store;
  // Registered and never looked up: it has no operation and keeps nothing.
  r.registerFactory<data_source::EcommerceRemoteDataSource>([&r] {
    // The client is looked up but not handed on; the implementation is built without arguments.
    r.get<ApiClient>();
    return std::make_shared<data_source::EcommerceRemoteDataSourceImpl>();
  });
  // The store's backend access. Building it before the configuration is loaded
  // fails as reading AppConfig does.
  r.registerFactory<datasource::EcommerceRemoteDataSource>([&r] {
    AppConfig::baseUrl();
    // Looked up for the call alone: the data source receives only the ApiClient.
    r.get<PlainHttpClient>();
    return std::make_shared<datasource::EcommerceRemoteDataSourceImpl>(r.get<ApiClient>());
  });
  r.registerFactory<EcommerceLocalDataSource>(
      [&r] { return std::make_shared<EcommerceLocalDataSourceImpl>(r.get<PreferencesStore>()); });
  // Joins the remote and local data sources with the network check. The use cases registered
  // through registerStoreUseCase() all reach their data through this interface.
  r.registerFactory<EcommerceRepository>([&r] {
    return std::make_shared<EcommerceRepositoryImpl>(r.get<datasource::EcommerceRemoteDataSource>(),
                                                     r.get<EcommerceLocalDataSource>(), r.get<NetworkInfo>());
  });
  // A use case that a state holder asks for has to appear in this list or be registered
  // separately, as ValidateDiscountUseCase is below.
  registerStoreUseCase<GetProductsUseCase>(r);
  registerStoreUseCase<GetCategoriesUseCase>(r);
  registerStoreUseCase<GetOrdersUseCase>(r);
  registerStoreUseCase<GetCartUseCase>(r);
  registerStoreUseCase<ClearCartUseCase>(r);
  registerStoreUseCase<AddToCartUseCase>(r);
  registerStoreUseCase<UpdateCartItemQuantityUseCase>(r);
  registerStoreUseCase<RemoveFromCartUseCase>(r);
  registerStoreUseCase<GetProductsByCategoryUseCase>(r);
  registerStoreUseCase<GetOrderByIdUseCase>(r);
  registerStoreUseCase<TrackOrderUseCase>(r);
  registerStoreUseCase<PlaceOrderUseCase>(r);
  registerStoreUseCase<DownloadDigitalProductUseCase>(r);
  registerStoreUseCase<AddReviewUseCase>(r);
  registerStoreUseCase<GetWishlistUseCase>(r);
  registerStoreUseCase<AddToWishlistUseCase>(r);
  registerStoreUseCase<RemoveFromWishlistUseCase>(r);

  // Discounts have their own chain of data source, repository and use case. The use case takes a
  // DiscountRepository, so the helper above does not fit it.
  r.registerFactory<DiscountRemoteDataSource>([&r] {
    r.get<ApiClient>();
    return std::make_shared<DiscountRemoteDataSourceImpl>();
  });
  r.registerFactory<DiscountRepository>(
      [&r] { return std::make_shared<DiscountRepositoryImpl>(r.get<DiscountRemoteDataSource>()); });
  r.registerFactory<ValidateDiscountUseCase>(
      [&r] { return std::make_shared<ValidateDiscountUseCase>(r.get<DiscountRepository>()); });

  // The holders' lookups sit inside factories, so this call builds none of them yet.
  registerStoreStateHolders(r);

  // The cart and the wishlist are the signed-in user's: sign-out removes them,
  // so the next user starts empty.
  if (auto cleaner = r.getIfRegistered<UserDataCleaner>()) {
    cleaner->addPreferenceKey(kCartKey);
    cleaner->addPreferenceKey(kWishlistKey);
  }
}

}  // namespace qv
