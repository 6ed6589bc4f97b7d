/*
 * Stands up everything a shell test needs, so that a test only drives the window. The constructor
 * scripts the backend's replies first, then builds the sign-in and profile stacks and registers
 * them. signIn() moves the auth state forward, open() builds a page from dependencies() and shows
 * it, and ready() waits until that page has finished preparing. Requests, stored values and time
 * go through the client, stores and clock of the one `fx` member, so the stacks see the same
 * state.
 */
#pragma once
// A signed-in shell over one loopback backend: the forex session and socket of
// the forex tests, the real sign-in and profile stacks on the same client, the
// server settings behind a settings provider, and a registry holding them all.

#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "app/home_dependencies.h"
#include "core/network/network_info.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/auth_fixtures.h"
#include "features/auth/data/datasources/auth_local_data_source_impl.h"
#include "features/auth/data/datasources/auth_remote_data_source.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/forex/forex_session_harness.h"
#include "features/home/presentation/pages/home_page.h"
#include "features/profile/data/datasources/profile_cache_manager.h"
#include "features/profile/data/datasources/profile_remote_data_source.h"
#include "features/profile/data/repositories/profile_repository_impl.h"
#include "features/profile/presentation/profile_bloc.h"
#include "features/profile/presentation/profile_service.h"
#include "features/profile/profile_fixtures.h"
#include "features/settings/data/datasources/settings_local_data_source.h"
#include "features/settings/data/datasources/settings_remote_data_source.h"
#include "features/settings/data/repositories/settings_repository_impl.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "features/settings/presentation/widgets/settings_provider.h"
#include "injection/service_registry.h"

namespace qv::test {

inline const QString kLoginPath = QStringLiteral("/api/auth/login/flutter");
inline const QString kLogoutPath = QStringLiteral("/api/auth/logout");
inline const QString kUserProfilePath = QStringLiteral("/api/user/profile");
inline const QString kSettingsPath = QStringLiteral("/api/settings");

// A registry entry that hands out an object the harness owns.
template <class T>
std::shared_ptr<T> borrowed(T* object) {
  // The deleter does nothing, so dropping the last copy leaves the object alone; a default deleter
  // would free it a second time. The owner must outlive every copy handed out.
  return std::shared_ptr<T>(object, [](T*) {});
}

struct HomeHarness {
  ForexSessionHarness fx;
  std::shared_ptr<AuthBloc> auth;
  std::shared_ptr<ProfileBloc> profileBloc;
  std::shared_ptr<ProfileService> profileService = std::make_shared<ProfileService>();
  ServiceRegistry registry;
  // Counts calls to the updatePrompt hook that dependencies() installs.
  int updatePrompts = 0;

  // Members are destroyed in reverse order, so the window and any widgets still in it go before
  // the registry, the state holders and `fx`. Keep it declared after them.
  QWidget window;
  SettingsProvider* provider = nullptr;
  HomePage* home = nullptr;

  HomeHarness() {
    fx.accounts = Json::array({account("a1", "A-1", "LIVE")});
    fx.server.on("POST", kLoginPath, backend::Reply::json({{"user", fixtures::userJson()}}));
    fx.server.on("POST", kLogoutPath, backend::Reply::json({{"message", "Logged out"}}));
    fx.server.on("GET", kUserProfilePath, backend::Reply::json(fixtures::profileJson()));
    fx.server.on("GET", kSettingsPath, backend::Reply::json({{"settings", Json::array()}, {"extensions", {"forex"}}}));

    auto authRepository =
        std::make_shared<AuthRepositoryImpl>(std::make_shared<AuthRemoteDataSourceImpl>(fx.client, fx.clock),
                                             std::make_shared<AuthLocalDataSourceImpl>(fx.secure, fx.prefs));
    auth = makeStateHolder<AuthBloc>(
        std::make_shared<LoginUseCase>(authRepository), std::make_shared<RegisterUseCase>(authRepository),
        std::make_shared<LogoutUseCase>(authRepository), std::make_shared<GetCachedUserUseCase>(authRepository),
        std::make_shared<CheckAuthStatusUseCase>(authRepository),
        std::make_shared<ForgotPasswordUseCase>(authRepository), profileService);
    auto profileRepository =
        std::make_shared<ProfileRepositoryImpl>(std::make_shared<ProfileRemoteDataSourceImpl>(fx.client, fx.clock));
    profileBloc = makeStateHolder<ProfileBloc>(std::make_shared<GetProfileUseCase>(profileRepository),
                                               std::make_shared<UpdateProfileUseCase>(profileRepository),
                                               std::make_shared<ToggleTwoFactorUseCase>(profileRepository),
                                               std::make_shared<ProfileCacheManager>(fx.secure, fx.clock), fx.clock);
    // The service was handed to AuthBloc above, before the profile state holder existed; this call
    // joins the two and has to come before a sign-in asks for the profile.
    profileService->initialize(profileBloc);

    // The factories capture `this` and read the members when they run, so the registry must not be
    // used beyond the harness's lifetime.
    registry.registerLazySingleton<AuthBloc>([this] { return auth; });
    registry.registerLazySingleton<ProfileBloc>([this] { return profileBloc; });
    registry.registerLazySingleton<ProfileService>([this] { return profileService; });
    // The session stays owned by `fx`, hence the borrowed pointer; the other entries share
    // ownership.
    registry.registerLazySingleton<ForexSession>([this] { return borrowed(fx.session.get()); });
    registry.registerLazySingleton<ForexWebSocketService>([this] { return fx.socket; });
    registry.registerLazySingleton<ForexService>([this] { return fx.service; });
    registry.registerLazySingleton<PreferencesStore>([this] { return std::shared_ptr<PreferencesStore>(fx.prefs); });
    window.resize(1000, 760);
  }

  ~HomeHarness() {
    // This body runs before any member is destroyed, so the snack bars and the provider go while
    // the window, clock and state holders still exist. If open() was never called, provider is
    // null and the delete does nothing.
    SnackBarHost::of(&window)->removeAll();
    delete provider;
  }

  // Signs in through the sign-in state machine and waits for the profile.
  void signIn() {
    auth->add(AuthLoginRequested{QStringLiteral("ada@example.com"), QStringLiteral("secret-pass")});
    waitUntil([&] { return std::holds_alternative<AuthAuthenticated>(auth->state()); });
    // The sign-in asks for the profile; let that answer land while this harness
    // (and the clock the request reads) is still alive.
    waitUntil([&] { return profileService->currentProfile().has_value(); });
  }

  HomeDependencies dependencies() {
    HomeDependencies deps = homeDependenciesFrom(registry);
    // Replaces the clock with the one the harness's stacks read, so page and data agree on the
    // time. It is a plain pointer into the harness, which must outlive the page.
    deps.clock = &fx.clock;
    // Counts the request instead of showing a prompt, so a test can assert on updatePrompts.
    deps.updatePrompt = [this](QWidget*) { ++updatePrompts; };
    return deps;
  }

  std::shared_ptr<SettingsBloc> makeSettingsBloc() {
    // Each call builds a fresh repository and state holder, but over the same client, preferences
    // and clock, so separate providers still work against one backend and one store.
    auto repository = std::make_shared<SettingsRepositoryImpl>(
        std::make_shared<SettingsRemoteDataSourceImpl>(fx.client),
        std::make_shared<SettingsLocalDataSourceImpl>(fx.prefs, fx.clock), std::make_shared<NetworkInfoImpl>());
    return makeStateHolder<SettingsBloc>(std::make_shared<GetSettingsUseCase>(repository), fx.clock);
  }

  // The shell inside a settings provider in a window `width` wide, shown.
  HomePage* open(int width, HomePage* shell = nullptr) {
    provider = new SettingsProvider([this] { return makeSettingsBloc(); }, fx.clock);
    // Passing a shell lets a test open a page built from altered dependencies; otherwise one is
    // made from dependencies(). Both `home` and `provider` then refer to the latest call only.
    home = shell ? shell : new HomePage(dependencies());
    provider->setChild(home);
    // A second shell (after a sign-out) goes where the first was.
    auto* column = qobject_cast<QVBoxLayout*>(window.layout());
    // A widget holds one layout, so it is created on the first call and reused afterwards. The
    // zero margins give the content the full window width, which keeps `width` exact for layout
    // checks.
    if (!column) {
      column = new QVBoxLayout(&window);
      column->setContentsMargins(0, 0, 0, 0);
    }
    column->addWidget(provider);
    // Only the width changes: after the constructor's 1000 by 760, open(400) asks for 400 by 760.
    window.resize(width, window.height());
    window.show();
    QApplication::setActiveWindow(&window);
    return home;
  }

  bool ready() {
    // The lambda reads `home` afresh on each check, and the null test keeps the condition false,
    // rather than crashing, when no page has been opened. The result goes back to the caller, who
    // should assert on it.
    return waitUntil([&] { return home && !home->isPreparing(); });
  }

  void resize(int width) {
    window.resize(width, window.height());
    // Delivers the pending resize and layout events before returning, so a test can inspect the
    // new arrangement straight away.
    QCoreApplication::processEvents();
  }

  std::optional<QString> snack() { return SnackBarHost::of(&window)->currentMessage(); }
};

}  // namespace qv::test
