#include "app/configure_dependencies.h"

#include <QCoreApplication>

#include "app/platform_registrations.h"
#include "core/network/api_client.h"
#include "core/network/end_exchanges.h"
#include "core/network/network_info.h"
#include "core/services/maintenance_service.h"
#include "core/services/navigation_service.h"
#include "core/services/notification_service.h"
#include "core/services/screenshot_service.h"
#include "core/services/stripe_service.h"
#include "core/services/websocket_service.h"
#include "core/storage/preferences_store.h"
#include "core/storage/secure_store.h"
#include "core/storage/user_data_cleaner.h"
#include "features/auth/auth_registrations.h"
#include "features/blog/blog_registrations.h"
#include "features/exchange/exchange_registrations.h"
#include "features/forex/forex_registrations.h"
#include "features/ico/ico_registrations.h"
#include "features/kyc/kyc_registrations.h"
#include "features/mlm/mlm_registrations.h"
#include "features/news/news_registrations.h"
#include "features/notification/notification_registrations.h"
#include "features/p2p/p2p_registrations.h"
#include "features/profile/presentation/profile_service.h"
#include "features/profile/profile_registrations.h"
#include "features/settings/settings_registrations.h"
#include "features/staking/staking_registrations.h"
#include "features/store/store_registrations.h"
#include "features/support/support_registrations.h"
#include "features/theme/theme_registrations.h"
#include "features/wallet/wallet_registrations.h"

namespace qv {

namespace {

// The core's first eager single instances, built at once in this order.
void registerCoreStartServices(ServiceRegistry& r) {
  r.registerEagerSingleton<StripeService>([] { return std::make_shared<StripeService>(); });
  r.registerEagerSingleton<MaintenanceService>([] { return std::make_shared<MaintenanceService>(); });
}

// The core services built at their lookup; they belong to no feature.
void registerCoreServices(ServiceRegistry& r) {
  r.registerFactory<NetworkInfo>([] { return std::make_shared<NetworkInfoImpl>(); });
  r.registerLazySingleton<NavigationService>([] { return std::make_shared<NavigationService>(); });
  r.registerLazySingleton<WebSocketService>([] { return std::make_shared<WebSocketService>(); });
  r.registerFactory<ScreenshotService>([] { return std::make_shared<ScreenshotService>(); });
  // A factory over the process-wide instance: every lookup yields the same object.
  r.registerFactory<NotificationService>([] { return NotificationService::sharedInstance(); });
  // Each feature names here what sign-out must remove.
  r.registerLazySingleton<UserDataCleaner>(
      [&r] { return std::make_shared<UserDataCleaner>(r.get<PreferencesStore>(), r.get<SecureStore>()); });
}

}  // namespace

// The eager single instances are built in this order, each after every key its
// construction needs: StripeService, MaintenanceService, FuturesWebSocketService,
// TradingWebSocketService, MarketService, PriceAnimationService, ApiClient,
// ChartService, StakingBloc, GlobalNotificationService (then its replacement),
// PositionBloc, StatsBloc.
void configureDependencies(ServiceRegistry& r, const std::function<void(ServiceRegistry&)>& registerPlatform) {
  if (!r.isEmpty()) r.reset();
  (registerPlatform ? registerPlatform : registerPlatformObjects)(r);
  registerCoreStartServices(r);
  exchange::registerExchangeStartServices(r);
  registerApiClient(r);
  registerCoreServices(r);
  registerTheme(r);
  registerSettings(r);
  // The blog's keys come before the profile's: the profile service is bound with
  // a blog author lookup. The profile's state holder and service are bound at once.
  registerBlog(r);
  registerProfile(r, [&r] { return blogAuthorLookup(r); });
  // After a sign-in the sign-in state machine asks the profile service for the profile.
  registerAuth(r, [&r] { return r.get<ProfileService>(); });
  exchange::registerExchangeFeature(r);
  // The staking pools' holder comes before the notification feed, the position and
  // statistics holders after it. The notification feed follows the profile service.
  staking::registerStakingBloc(r);
  registerNotification(r);
  staking::registerStakingHolders(r);
  registerKyc(r);
  registerForex(r);
  registerNews(r);
  registerSupportFeature(r);
  // Place 4: the features without eager keys (wallet, P2P, store, ICO, affiliate network).
  wallet::registerWallet(r);
  p2p::registerP2P(r);
  registerStore(r);
  registerIco(r);
  registerMlm(r);
}

void releaseDependencies(ServiceRegistry& registry) {
  http::closeExchanges();
  ProfileService::instance()->initialize(nullptr);
  registry.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  http::reopenExchanges();
}

}  // namespace qv
