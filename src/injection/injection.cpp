#include "injection/injection.h"

#include "core/network/api_client.h"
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
#include "features/forex/forex_registrations.h"
#include "features/kyc/kyc_registrations.h"
#include "features/news/news_registrations.h"
#include "features/notification/notification_registrations.h"
#include "features/profile/presentation/profile_service.h"
#include "features/profile/profile_registrations.h"
#include "features/settings/settings_registrations.h"
#include "features/support/support_registrations.h"
#include "features/theme/theme_registrations.h"
#include "injection/platform_registrations.h"

namespace qv {

namespace {

// Core services, which belong to no feature; the eager ones are built here in
// this order: StripeService, MaintenanceService, ApiClient.
void registerCoreServices(ServiceRegistry& r) {
  r.registerEagerSingleton<StripeService>([] { return std::make_shared<StripeService>(); });
  r.registerEagerSingleton<MaintenanceService>([] { return std::make_shared<MaintenanceService>(); });
  r.registerFactory<NetworkInfo>([] { return std::make_shared<NetworkInfoImpl>(); });
  r.registerLazySingleton<NavigationService>([] { return std::make_shared<NavigationService>(); });
  r.registerLazySingleton<WebSocketService>([] { return std::make_shared<WebSocketService>(); });
  r.registerFactory<ScreenshotService>([] { return std::make_shared<ScreenshotService>(); });
  // A factory over the process-wide instance: every lookup yields the same object.
  r.registerFactory<NotificationService>([] { return NotificationService::sharedInstance(); });
  // Each feature names here what sign-out must remove.
  r.registerLazySingleton<UserDataCleaner>(
      [&r] { return std::make_shared<UserDataCleaner>(r.get<PreferencesStore>(), r.get<SecureStore>()); });
  registerApiClient(r);
}

}  // namespace

void configureDependencies(ServiceRegistry& r, const std::function<void(ServiceRegistry&)>& registerPlatform) {
  if (!r.isEmpty()) r.reset();
  (registerPlatform ? registerPlatform : registerPlatformObjects)(r);
  registerCoreServices(r);
  // Each feature's own registrations, in start-up order. The profile's come
  // first among those that build anything: its state holder and service are
  // bound at once, and the notification feed follows the profile service.
  registerTheme(r);
  registerSettings(r);
  // The blog's keys come before the profile's: the profile service is bound with
  // a blog author lookup.
  registerBlog(r);
  registerProfile(r, [&r] { return blogAuthorLookup(r); });
  // After a sign-in the sign-in state machine asks the profile service for the profile.
  registerAuth(r, [&r] { return r.get<ProfileService>(); });
  registerNotification(r);
  registerKyc(r);
  registerForex(r);
  registerNews(r);
  registerSupportFeature(r);
}

}  // namespace qv
