/*
 * Collects the home shell's collaborators from the registry and turns a profile-tab action into a
 * new page. The shell receives a callback that leads back to profileMenuPage, so a page and the
 * state holder it needs are looked up when the action is chosen, not while the shell is being
 * built. The lambdas keep a pointer to the registry and run later, so it must outlive the shell
 * and its pages.
 */
#include "app/home_dependencies.h"

#include "core/network/plain_http_client.h"
#include "core/storage/preferences_store.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/kyc/domain/repositories/kyc_repository.h"
#include "features/kyc/presentation/bloc/kyc_bloc.h"
#include "features/kyc/presentation/pages/kyc_page.h"
#include "features/news/presentation/bloc/news_bloc.h"
#include "features/news/presentation/pages/news_page.h"
#include "features/profile/presentation/notification_settings_cubit.h"
#include "features/profile/presentation/pages/notifications_page.h"
#include "features/profile/presentation/pages/security_page.h"
#include "features/profile/presentation/pages/two_factor_setup_page.h"
#include "features/profile/presentation/profile_bloc.h"
#include "features/profile/presentation/profile_service.h"
#include "features/profile/presentation/two_factor_setup_bloc.h"
#include "features/support/presentation/bloc/support_tickets_bloc.h"
#include "features/support/presentation/pages/support_tickets_page.h"
#include "features/support/support_registrations.h"
#include "injection/service_registry.h"

namespace qv {

HomeDependencies homeDependenciesFrom(ServiceRegistry& r, ThemeBloc* theme) {
  HomeDependencies deps;
  deps.authBloc = r.get<AuthBloc>();
  deps.profileBloc = r.get<ProfileBloc>();
  deps.profileService = r.get<ProfileService>();
  // The forex objects and the preferences may be absent, so they are looked up conditionally; the
  // three lookups above take their registration for granted.
  deps.session = r.getIfRegistered<ForexSession>();
  deps.socket = r.getIfRegistered<ForexWebSocketService>();
  deps.service = r.getIfRegistered<ForexService>();
  deps.preferences = r.getIfRegistered<PreferencesStore>();
  deps.theme = theme;
  // The registry outlives every shell it builds.
  ServiceRegistry* registry = &r;
  // Each call runs profileMenuPage afresh, so choosing one action twice makes two pages, and its
  // null result reaches the caller unchanged.
  deps.makeProfilePage = [registry](ProfileMenuAction action) { return profileMenuPage(*registry, action); };
  return deps;
}

// The page is created without a parent, so the caller must put it in a widget tree or delete it.
QWidget* profileMenuPage(ServiceRegistry& r, ProfileMenuAction action) {
  ServiceRegistry* registry = &r;
  switch (action) {
    case ProfileMenuAction::kyc:
      // Both types are checked up front because the page's callbacks fetch them with plain lookups
      // later.
      if (!r.isRegistered<KycBloc>() || !r.isRegistered<KycRepository>()) return nullptr;
      return new KycPage({.bloc = [registry] { return registry->get<KycBloc>(); },
                          .repository = [registry] { return registry->get<KycRepository>(); }});
    case ProfileMenuAction::security:
      return new SecurityPage({.profileService = r.get<ProfileService>(),
                               .profileBloc = r.get<ProfileBloc>(),
                               .authBloc = r.get<AuthBloc>(),
                               .twoFactorSetupBloc = [registry] { return registry->get<TwoFactorSetupBloc>(); }});
    case ProfileMenuAction::twoFactor:
      return new TwoFactorSetupPage(r.get<TwoFactorSetupBloc>());
    case ProfileMenuAction::notifications:
      return new NotificationsPage(r.get<NotificationSettingsCubit>());
    case ProfileMenuAction::news:
      if (!r.isRegistered<NewsBloc>()) return nullptr;
      return new NewsPage(r.get<NewsBloc>(), r.get<PlainHttpClient>(), Clock::system());
    case ProfileMenuAction::support:
      if (!r.isRegistered<SupportTicketsBloc>()) return nullptr;
      return new SupportTicketsPage(supportDeskDependenciesFrom(r));
    default:
      return nullptr;
  }
}

}  // namespace qv
