#include "injection/injection.h"

#include "core/network/network_info.h"
#include "core/services/navigation_service.h"
#include "core/services/notification_service.h"
#include "core/services/screenshot_service.h"
#include "core/services/stripe_service.h"
#include "core/services/websocket_service.h"
#include "features/theme/theme_injection.h"
#include "injection/auth_registrations.h"
#include "injection/forex_registrations.h"
#include "injection/forex_session_registration.h"
#include "injection/forex_socket_registration.h"
#include "injection/notification_registrations.h"
#include "injection/platform_registrations.h"
#include "injection/profile_registrations.h"
#include "injection/settings_registrations.h"

namespace qv {

namespace {

// Core services without a feature of their own.
void registerCoreServices(ServiceRegistry& r) {
  r.registerFactory<NetworkInfo>([] { return std::make_shared<NetworkInfoImpl>(); });
  r.registerEagerSingleton<StripeService>([] { return std::make_shared<StripeService>(); });
  r.registerLazySingleton<NavigationService>([] { return std::make_shared<NavigationService>(); });
  r.registerLazySingleton<WebSocketService>([] { return std::make_shared<WebSocketService>(); });
  r.registerFactory<ScreenshotService>([] { return std::make_shared<ScreenshotService>(); });
  // A factory over the process-wide instance: every lookup yields the same object.
  r.registerFactory<NotificationService>([] { return NotificationService::sharedInstance(); });
}

}  // namespace

void configureDependencies(ServiceRegistry& r, const std::function<void(ServiceRegistry&)>& registerPlatform) {
  if (!r.isEmpty()) r.reset();
  // Platform objects first, then each subsystem's own registrations, in start-up order.
  (registerPlatform ? registerPlatform : registerPlatformObjects)(r);
  registerProfileFeature(r);
  registerCoreServices(r);
  registerApiClient(r);
  registerProfileFactories(r);
  registerNotificationDataSources(r);
  registerGlobalNotificationService(r);
  initializeProfileService(r);
  registerAuthFeature(r);
  registerNotificationFeature(r);
  registerThemeFeature(r);
  registerForexFeature(r);
  registerForexSocket(r);
  registerForexSession(r);
  registerSettingsFeature(r);
}

}  // namespace qv
