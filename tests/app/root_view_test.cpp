/*
 * Drives the whole app window through session check, sign-in, sign-out, settings, profile, theme,
 * maintenance and teardown, against a loopback backend. A typical test builds a RootView, adjusts
 * its routes or stores, calls open(), and then polls the view, the state holders and the server's
 * request counts. Network delays run in real time while settings, retry and snack bar timers run
 * on a manual clock, so a test can pass 22 s or 300 s at once and check the edge to the
 * millisecond. Routes and stored values needed at start-up must be in place before open().
 * ProfileService and AppThemeHost are shared by the whole process, so the profile is reset after
 * each test.
 */
#include "app/root_view_test.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "app/blocking_wait_screen.h"
#include "app/forex_session_startup.h"
#include "app/onboarding_gate.h"
#include "app/root_view_harness.h"
#include "app/settings_loading_wrapper.h"
#include "core/constants/app_constants.h"
#include "core/network/api_client.h"
#include "core/services/maintenance_service.h"
#include "core/storage/user_data_cleaner.h"
#include "core/theme/app_theme_host.h"
#include "core/widgets/back_app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/ink_surface.h"
#include "core/widgets/maintenance_aware_scaffold.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/auth/presentation/pages/login_page.h"
#include "features/auth/presentation/pages/welcome_page.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/services/forex_margin_alert_service.h"
#include "features/home/presentation/pages/home_page.h"
#include "features/profile/presentation/models/two_factor_setup_model.h"
#include "features/profile/presentation/pages/profile_page.h"
#include "features/profile/presentation/pages/two_factor_setup_page.h"
#include "features/profile/presentation/profile_bloc.h"
#include "features/profile/presentation/profile_service.h"
#include "features/profile/presentation/widgets/profile_menu.h"
#include "features/profile/presentation/widgets/profile_page_parts.h"
#include "features/profile/presentation/widgets/profile_switch_item.h"
#include "features/store/presentation/bloc/cart_bloc.h"
#include "features/store/presentation/bloc/wishlist_bloc.h"
#include "features/theme/data/theme_local_data_source.h"
#include "features/theme/presentation/theme_bloc.h"
#include "support/test_support.h"

using namespace qv;
using backend::Reply;
using test::RootView;
using View = AuthWrapper::View;

namespace {

// Gives an empty string when the current tree is not a wait screen, so a comparison with the
// expected text fails cleanly instead of dereferencing null.
QString waitText(const RootView& root) {
  auto* screen = qobject_cast<BlockingWaitScreen*>(root.wrapper()->currentTree());
  return screen ? screen->text() : QString();
}

// Non-null only when the wrapper's current tree is itself the scaffold. Signed in, the tree is a
// SettingsProvider with its scaffold further down, which signedInScaffold() looks up.
MaintenanceAwareScaffold* welcomeScaffold(const RootView& root) {
  return qobject_cast<MaintenanceAwareScaffold*>(root.wrapper()->currentTree());
}

// Call this only while signed in: settingsProvider() is null for the other trees and is
// dereferenced here without a check.
MaintenanceAwareScaffold* signedInScaffold(const RootView& root) {
  auto* wrapper = root.settingsProvider()->findChild<SettingsLoadingWrapper*>();
  return wrapper ? wrapper->scaffold() : nullptr;
}

// Also true for the fallback settings, which are a SettingsLoaded with isFallback set. Tests that
// care about the difference must read that flag. Needs the signed-in tree, like settingsState().
bool settingsLoaded(const RootView& root) {
  return std::holds_alternative<SettingsLoaded>(root.settingsState());
}

// Skips the login page and hands the request straight to the auth holder. The route is set first,
// so the answer is ready when the request arrives. Returns before sign-in is done; callers wait
// with reaches().
void signIn(RootView& root) {
  root.server().on("POST", test::kLoginPath, Reply::json({{"user", fixtures::userJson()}}));
  root.app->authBloc()->add(AuthLoginRequested{"ada@example.com", "secret1"});
}

// The answer is held for 300 ms of real time, which leaves a stretch where the window is in
// View::signingOut and can be inspected. Returns while the sign-out is still running.
void signOut(RootView& root) {
  root.server().on("POST", test::kLogoutPath, Reply::json({{"message", "Logged out"}}).after(300));
  root.app->authBloc()->add(AuthLogoutRequested{});
}

// The shell's profile tab, built on its first visit.
ProfilePage* profileTab(const RootView& root) {
  // The home page belongs to the signed-in tree and may not be there yet. Returning null lets
  // callers poll this function until the tab exists.
  auto* home = root.app->findChild<HomePage*>();
  if (!home) return nullptr;
  home->navigateToTab(QStringLiteral("profile"));
  return qobject_cast<ProfilePage*>(home->pageFor(QStringLiteral("profile")));
}

// Opens the window and polls until the tab is both built and visible, since a click needs a row
// that is laid out on screen. Each poll navigates to the tab again. Returns null when sign-in is
// not reached, so callers check the result before using it.
ProfilePage* signedInOnProfileTab(RootView& root) {
  root.open();
  if (!root.reaches(View::signedIn)) return nullptr;
  ProfilePage* tab = nullptr;
  test::waitUntil([&] { return (tab = profileTab(root)) != nullptr && tab->isVisible(); });
  return tab;
}

// Sends a real mouse click to the middle of the row rather than calling a handler, so the row's
// own event handling is tested along with the action.
void clickRow(ProfilePage* tab, ProfileMenuAction action) {
  Mt5ProfileRow* row = tab->menu()->row(action);
  QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
}

}  // namespace

// Qt Test runs this after each test function and each data row. The service is one instance for
// the whole process, so without the reset a profile loaded by one test would still be there when
// the next one starts.
void RootViewTest::cleanup() {
  ProfileService::instance()->reset();
}

// Holding the secure store's reads freezes the window in the session check, so the wait screen can
// be examined without racing the stored-session lookup.
void RootViewTest::startWithoutSessionWaitsThenWelcomes() {
  RootView root(RootView::Start::signedOut, true);
  root.open();
  QCOMPARE(root.app->windowTitle(), AppConstants::appName());
  QCOMPARE(root.view(), View::sessionCheck);
  QCOMPARE(waitText(root), "Please wait...");
  test::saveScreen(root.app.get(), "root_session_check");

  // Notes the view at each auth state change from here on. The expected list has a single entry,
  // so it catches both an extra state change and a view that has not yet switched when the signal
  // arrives.
  QList<View> shown;
  QObject::connect(root.app->authBloc(), &StateHolderBase::changed, root.app.get(), [&] { shown << root.view(); });
  root.secure->release();
  QVERIFY(root.reaches(View::signedOut));
  QCOMPARE(shown, QList<View>({View::signedOut}));
  auto* scaffold = welcomeScaffold(root);
  QVERIFY(scaffold);
  auto* gate = qobject_cast<OnboardingGate*>(scaffold->child());
  QVERIFY(gate);
  QVERIFY(gate->welcomePage()->isVisible());
  QVERIFY(!scaffold->isBannerShown());
  // A depth of 1 means the wrapper is alone on the page stack, with nothing left on top of the
  // welcome tree.
  QCOMPARE(root.app->pages()->depth(), 1);
  QCOMPARE(root.server().countTo(test::kSettingsPath), 0);  // settings are fetched only while signed in
  test::saveScreen(root.app.get(), "root_welcome");
}

// RootView seeds a token and a session id in the secure store and the user in the preferences.
// With the check held, the wait screen shows first, and releasing it must lead to the signed-in
// tree with no view in between.
void RootViewTest::storedSessionGoesStraightToTheSignedInTree() {
  RootView root(RootView::Start::storedSession, true);
  root.open();
  QCOMPARE(waitText(root), "Please wait...");
  QList<View> shown;
  QObject::connect(root.app->authBloc(), &StateHolderBase::changed, root.app.get(), [&] { shown << root.view(); });
  root.secure->release();
  QVERIFY(root.reaches(View::signedIn));
  QCOMPARE(shown, QList<View>({View::signedIn}));  // the welcome screen never showed
  QVERIFY(root.settingsProvider());
  QVERIFY(root.settingsProvider()->findChild<HomePage*>());

  QVERIFY(root.server().waitForRequests(1, 5000, test::kSettingsPath));
  QVERIFY(test::waitUntil([&] { return settingsLoaded(root); }));
  const auto& loaded = std::get<SettingsLoaded>(root.settingsState());
  // Settings from the backend and the built-in fallback share one state type, so this flag is what
  // proves that the served answer was used.
  QVERIFY(!loaded.isFallback);
  QCOMPARE(loaded.settings.extensions, QStringList({"forex", "p2p"}));
  // The stored copy is compared as text with the whole served body, so any reshaping of the JSON
  // on its way into the preferences fails here.
  QCOMPARE(root.prefs->getString("app_settings"), QString::fromStdString(test::settingsJson().dump()));
  // After the tree is built: the profile and the forex accounts are fetched.
  QVERIFY(root.server().waitForRequests(1, 5000, test::kProfilePath));
  QVERIFY(root.server().waitForRequests(1, 5000, test::kAccountsPath));
  QVERIFY(test::waitUntil([] { return ProfileService::instance()->currentProfile().has_value(); }));
  // The forex accounts answer 404 here; the window stays as it is.
  QTest::qWait(50);
  QCOMPARE(root.view(), View::signedIn);
  test::saveScreen(root.app.get(), "root_signed_in");
}

// A null QString stands for a user who has never chosen a theme; that case is expected to come out
// dark.
void RootViewTest::themeFollowsTheSavedChoice_data() {
  QTest::addColumn<QString>("saved");
  QTest::addColumn<bool>("dark");
  QTest::newRow("nothing saved") << QString() << true;
  QTest::newRow("light") << "light" << false;
  QTest::newRow("dark") << "dark" << true;
}

void RootViewTest::themeFollowsTheSavedChoice() {
  QFETCH(QString, saved);
  QFETCH(bool, dark);
  RootView root;
  // The test is for null, not empty: in the "nothing saved" row the key must be absent from the
  // store altogether, not present with an empty value.
  if (!saved.isNull()) root.prefs->setString("CACHED_THEME", saved);
  root.open();
  // The theme is read asynchronously. The host is shared by the whole process, so checking it
  // before the load is done could read the theme left by the previous row.
  QVERIFY(test::waitUntil([&] { return std::holds_alternative<ThemeLoaded>(root.app->themeBloc()->state()); }));
  QCOMPARE(AppThemeHost::instance().current().isDark(), dark);
}

void RootViewTest::signingInLeavesOnlyTheSignedInTree() {
  RootView root;
  root.open();
  QVERIFY(root.reaches(View::signedOut));
  // The 300 ms delay keeps the login under way long enough for the checks below to see the loading
  // state and the unchanged window.
  root.server().on("POST", test::kLoginPath, Reply::json({{"user", fixtures::userJson()}}).after(300));
  // Kept to compare by address later: the same pointer shows that the welcome tree was neither
  // replaced nor rebuilt while the login was running.
  QWidget* welcomeTree = root.wrapper()->currentTree();
  root.app->findChild<WelcomePage*>()->signInButton()->click();
  auto* login = qobject_cast<LoginPage*>(root.app->pages()->top());
  QVERIFY(login);
  login->emailField()->insert("ada@example.com");
  login->passwordField()->insert("secret1");
  login->submit();

  // Signing in does not block the window: the welcome tree and the page stay.
  QVERIFY(test::waitUntil([&] {
    // AuthLoading carries a phase, so the type alone is not enough; the phase must be login for
    // this to be the request just submitted.
    const auto* loading = std::get_if<AuthLoading>(&root.app->authBloc()->state());
    return loading && loading->phase == AuthLoadingPhase::login;
  }));
  QCOMPARE(root.view(), View::signedOut);
  QCOMPARE(root.wrapper()->currentTree(), welcomeTree);
  QCOMPARE(root.app->pages()->top(), login);
  test::saveScreen(root.app.get(), "root_signing_in");

  // A QPointer turns null when its object is destroyed. The page may leave the stack before it is
  // deleted, so its end is polled for after the depth has been checked.
  QPointer<LoginPage> page(login);
  QVERIFY(root.reaches(View::signedIn));
  QCOMPARE(root.app->pages()->depth(), 1);
  QCOMPARE(root.app->pages()->top(), root.wrapper());
  QVERIFY(test::waitUntil([&] { return page.isNull(); }));
  QVERIFY(root.server().waitForRequests(1, 5000, test::kSettingsPath));
  QVERIFY(root.server().waitForRequests(1, 5000, test::kProfilePath));
  QVERIFY(root.server().waitForRequests(1, 5000, test::kAccountsPath));
}

void RootViewTest::signingOutClearsTheWindowAndTheProfile() {
  RootView root(RootView::Start::storedSession);
  root.open();
  QVERIFY(root.reaches(View::signedIn));
  // The cached profile has to be in the store before signing out; otherwise the later check that
  // it is gone would pass without anything having been removed.
  QVERIFY(test::waitUntil([&] { return root.secure->values().contains("cached_profile_data"); }));
  QVERIFY(test::waitUntil([] { return ProfileService::instance()->currentProfile().has_value(); }));

  auto* snackBars = SnackBarHost::of(root.app.get());
  snackBars->show({.message = "Order placed"});
  snackBars->show({.message = "Position closed"});
  // Two messages were shown: the first is on screen and the second waits, so the queue counts 1.
  // Sign-out has to clear both places.
  QCOMPARE(snackBars->queuedCount(), 1);

  signOut(root);
  // Checked without waiting: the window must switch to the wait screen as soon as the request is
  // added, not when the backend answers.
  QCOMPARE(root.view(), View::signingOut);
  QCOMPARE(waitText(root), "Signing out...");
  test::saveScreen(root.app.get(), "root_signing_out");
  // Pages pushed while sign-out is still running, making the stack 3 deep. Reaching the signed-out
  // view must take it back to 1, so that no page of the old session covers the welcome screen.
  root.app->pages()->push(new QLabel("Ledger entry"));
  root.app->pages()->push(new QLabel("Ledger detail"));

  QVERIFY(root.reaches(View::signedOut));
  QCOMPARE(root.app->pages()->depth(), 1);
  QVERIFY(!snackBars->currentMessage());
  QCOMPARE(snackBars->queuedCount(), 0);
  QVERIFY(!ProfileService::instance()->currentProfile());
  // Removal from the secure store may finish after the view has changed, so it is polled for
  // rather than checked once.
  QVERIFY(test::waitUntil([&] { return !root.secure->values().contains("cached_profile_data"); }));
  QVERIFY(!root.secure->values().contains("access_token"));
  QVERIFY(welcomeScaffold(root));
}

void RootViewTest::signingOutRemovesTheUsersCaches() {
  RootView root(RootView::Start::storedSession);
  // The registry is ready as soon as RootView is constructed, so keys can be added to the cleaner
  // and the stores filled before the window opens.
  auto cleaner = root.registry.get<UserDataCleaner>();
  cleaner->addPreferenceKey("ECOMMERCE_CART");
  cleaner->addPreferencePrefix("p2p_offers_");
  cleaner->addSecureKey("cached_wallets");
  cleaner->addSecurePrefix("wallet_");
  int resets = 0;
  cleaner->addResetAction([&resets] { ++resets; });
  // "p2p_offersx" lacks the final underscore of the prefix "p2p_offers_", so it must survive, as
  // must "theme_mode", which belongs to no user. The three forex keys are not added to the cleaner
  // by this test; their removal has to come from the app's own set-up.
  for (const char* key : {"ECOMMERCE_CART", "p2p_offers_1", "p2p_offers_2", "p2p_offersx", "theme_mode",
                          "forex_active_account_id", "forex_cached_accounts_v1", "forex_cached_open_positions_v1"})
    root.prefs->setString(key, "[]");
  // The same edge for secure keys: "wallet_a" and "wallet_b" match the prefix "wallet_", while
  // "walletx" does not and must stay.
  for (const char* key : {"cached_wallets", "wallet_a", "wallet_b", "walletx"}) root.secure->values().insert(key, "{}");
  root.open();
  QVERIFY(root.reaches(View::signedIn));
  // Signing in must not run the reset actions, so the count of 1 after sign-out belongs to the
  // sign-out alone.
  QCOMPARE(resets, 0);

  signOut(root);
  QVERIFY(root.reaches(View::signedOut));
  // Only this key is polled for. The checks that follow do not wait, so they rely on the rest of
  // the clean-up being done by the time it is gone.
  QVERIFY(test::waitUntil([&] { return !root.secure->values().contains("wallet_b"); }));
  QCOMPARE(resets, 1);
  for (const char* gone : {"ECOMMERCE_CART", "p2p_offers_1", "p2p_offers_2", "forex_active_account_id",
                           "forex_cached_accounts_v1", "forex_cached_open_positions_v1"})
    QVERIFY2(!root.prefs->containsKey(gone), gone);
  for (const char* kept : {"p2p_offersx", "theme_mode"}) QVERIFY2(root.prefs->containsKey(kept), kept);
  QVERIFY(!root.secure->values().contains("cached_wallets") && !root.secure->values().contains("wallet_a"));
  QVERIFY(root.secure->values().contains("walletx"));
}

// One user's cart and wishlist (holders and stored lists) never reach the next session.
void RootViewTest::signingOutDropsTheStoresCartAndWishlist() {
  RootView root(RootView::Start::storedSession);
  root.open();
  QVERIFY(root.reaches(View::signedIn));
  // QPointers show later whether the holders themselves were destroyed, not merely emptied.
  QPointer<store::CartBloc> cart = root.app->cartBloc();
  QPointer<store::WishlistBloc> wishlist = root.app->wishlistBloc();
  // Asking a second time must return the same holder, so that all users of the cart within one
  // session share its state.
  QVERIFY(cart && root.app->cartBloc() == cart.data());
  QVERIFY(wishlist && root.app->wishlistBloc() == wishlist.data());
  store::ProductEntity product;
  product.id = "p1";
  wishlist->add(store::AddToWishlistRequested{product});
  cart->add(store::AddToCartRequested{product, 1});
  // The wishlist request was added before the cart's. Once the cart is stored, the wishlist is
  // expected to be there as well and is checked without a wait.
  QVERIFY(test::waitUntil([&] { return root.prefs->containsKey("ECOMMERCE_CART"); }));
  QVERIFY(root.prefs->containsKey("ecommerce_wishlist"));

  signOut(root);
  QVERIFY(root.reaches(View::signedOut));
  QVERIFY(test::waitUntil([&] { return cart.isNull() && wishlist.isNull(); }));
  QVERIFY(test::waitUntil([&] { return !root.prefs->containsKey("ecommerce_wishlist"); }));
  QVERIFY(!root.prefs->containsKey("ECOMMERCE_CART"));
  // Asking after sign-out yields new holders. Their initial states show that nothing of the old
  // user's lists was read back.
  store::WishlistBloc* fresh = root.app->wishlistBloc();
  QVERIFY(std::holds_alternative<store::WishlistInitial>(fresh->state()));
  QVERIFY(std::holds_alternative<store::CartInitial>(root.app->cartBloc()->state()));
}

// A forced sign-out's reason outlives the clean-up and stays on the welcome screen
// for the snack bar's whole duration.
void RootViewTest::forcedSignOutReasonShowsOnTheWelcomeScreen() {
  RootView root(RootView::Start::storedSession);
  root.open();
  QVERIFY(root.reaches(View::signedIn));
  QVERIFY(test::waitUntil([&] { return root.app->findChild<HomePage*>() != nullptr; }));
  auto* snackBars = SnackBarHost::of(root.app.get());
  // Puts the snack bar's timer on the manual clock, so the notice cannot run out during the
  // real-time waits and its duration can be measured exactly.
  snackBars->setClock(root.backend.clock);
  snackBars->show({.message = "Order placed"});
  root.server().on("POST", test::kLogoutPath, Reply::json({{"message", "Logged out"}}).after(300));

  // Emits the service's signal by hand, which gives the app the forced sign-out without a web
  // socket connection.
  emit root.registry.get<ForexWebSocketService>()->forceLogoutStream(QStringLiteral("Signed in on another device"));
  QVERIFY(root.reaches(View::signedOut));
  QVERIFY(welcomeScaffold(root));
  const QString notice = QStringLiteral("Session ended: Signed in on another device");
  // The notice must be the message on show and the queue must be empty: "Order placed" belonged to
  // the old session and may neither stay in front of the notice nor come back after it.
  QCOMPARE(snackBars->currentMessage(), std::optional<QString>(notice));
  QCOMPARE(snackBars->queuedCount(), 0);
  test::saveScreen(root.app.get(), "root_forced_sign_out");
  // One millisecond short of the full duration the notice is still there; the next single
  // millisecond ends it.
  root.backend.clock.advance(SnackBarSpec::kDefaultDurationMs - 1);
  QCOMPARE(snackBars->currentMessage(), std::optional<QString>(notice));
  root.backend.clock.advance(1);
  QVERIFY(!snackBars->currentMessage());
}

void RootViewTest::profileResetWhileSignedInFetchesAgain() {
  RootView root(RootView::Start::storedSession);
  root.open();
  QVERIFY(root.reaches(View::signedIn));
  QVERIFY(test::waitUntil([] { return ProfileService::instance()->currentProfile().has_value(); }));
  ProfileService::instance()->reset();
  // The reset clears the profile at once, while the new fetch needs the event loop to run. This
  // check comes before any wait and so sees the gap between the two.
  QVERIFY(!ProfileService::instance()->currentProfile());
  // Back to the initial profile state while signed in: fetched again at once.
  QVERIFY(test::waitUntil([] { return ProfileService::instance()->currentProfile().has_value(); }));
  QVERIFY(std::holds_alternative<ProfileLoaded>(root.app->profileBloc()->state()));
}

// The profile and the server settings fail at sign-in: both are asked for again
// after 1 s, then 2 s, as the trading accounts are, until they load; the profile
// tab asks for the profile again each time it opens; sign-out ends the tries.
void RootViewTest::failedProfileAndSettingsAreTriedAgain() {
  RootView root(RootView::Start::storedSession);
  bool refusing = true;
  // Builds a route that reads `refusing` at each request, so flipping the flag changes the answers
  // without setting the route again. The body is copied into the handler, as the argument is gone
  // when requests arrive.
  const auto refusable = [&](Json body) {
    return [&refusing, body](const backend::RecordedRequest&) {
      return refusing ? Reply::json({{"message", "down"}}, 500) : Reply::json(body);
    };
  };
  root.server().on("GET", test::kProfilePath, refusable(fixtures::profileJson()));
  root.server().on("GET", test::kSettingsPath, refusable(test::settingsJson()));
  root.open();
  QVERIFY(root.reaches(View::signedIn));
  const auto profiles = [&] { return root.server().countTo(test::kProfilePath); };
  const auto settings = [&] { return root.server().countTo(test::kSettingsPath); };
  QVERIFY(test::waitUntil([&] {
    return std::holds_alternative<ProfileError>(root.app->profileBloc()->state()) &&
           std::holds_alternative<SettingsError>(root.settingsState());
  }));
  // One request each so far: the failure has been handled, and no retry may go out until the
  // manual clock moves.
  QCOMPARE(profiles(), 1);
  QCOMPARE(settings(), 1);

  // 1 s later both are asked again and fail again; the next try waits 2 s.
  root.backend.clock.advance(999);
  // Real time for a request sent too early to reach the server and be counted. Without this pause
  // the unchanged count would prove little.
  QTest::qWait(50);
  QCOMPARE(profiles(), 1);
  root.backend.clock.advance(1);
  QVERIFY(test::waitUntil([&] { return profiles() == 2 && settings() == 2; }));
  // The 2 s pause can only start once the second failure has been handled. Moving the clock before
  // both holders are idle would spend time that the new timer has not begun to count.
  QVERIFY(test::waitUntil([&] { return root.app->profileBloc()->runningHandlers() == 0; }));
  QVERIFY(test::waitUntil([&] { return root.settingsProvider()->bloc()->runningHandlers() == 0; }));
  root.backend.clock.advance(1'999);
  QTest::qWait(50);
  QCOMPARE(profiles(), 2);
  QCOMPARE(settings(), 2);

  // The backend is well again: the next try loads both, and nothing more is asked.
  refusing = false;
  // Completes the 2 s: 1,999 ms had passed with no request, and this last millisecond sets off the
  // third one for both.
  root.backend.clock.advance(1);
  QVERIFY(test::waitUntil([&] { return ProfileService::instance()->currentProfile().has_value(); }));
  QVERIFY(test::waitUntil([&] { return settingsLoaded(root); }));
  QCOMPARE(profiles(), 3);
  QCOMPARE(settings(), 3);
  // Two minutes is far beyond any retry pause seen here but short of the 300 s settings refresh,
  // so neither count may change.
  root.backend.clock.advance(120'000);
  QTest::qWait(50);
  QCOMPARE(profiles(), 3);
  QCOMPARE(settings(), 3);

  // The profile tab asks for the profile each time it opens (from the cache while fresh).
  ProfileService::instance()->clearCache();
  // With the cache cleared just before, opening the tab has to go to the server, which makes the
  // request visible in the count.
  QVERIFY(profileTab(root));
  QVERIFY(test::waitUntil([&] { return profiles() == 4; }));
  auto* home = root.app->findChild<HomePage*>();
  // The tab must be left before it can be opened again; the cache is cleared in between so that
  // the second opening is counted too.
  home->navigateToTab(QStringLiteral("quotes"));
  ProfileService::instance()->clearCache();
  home->navigateToTab(QStringLiteral("profile"));
  QVERIFY(test::waitUntil([&] { return profiles() == 5; }));

  // Failing again, then signed out: no more tries.
  refusing = true;
  // Brings the profile back into its error state, the one that leads to retries, so that sign-out
  // has a pending try to end.
  ProfileService::instance()->refreshProfile();
  QVERIFY(test::waitUntil([&] { return std::holds_alternative<ProfileError>(root.app->profileBloc()->state()); }));
  signOut(root);
  QVERIFY(root.reaches(View::signedOut));
  // The count is taken after sign-out, so requests made before it do not matter; only a later one
  // would break the comparison.
  const int asked = profiles();
  root.backend.clock.advance(120'000);
  QTest::qWait(50);
  QCOMPARE(profiles(), asked);
}

void RootViewTest::slowSettingsFallBackAfter22s() {
  RootView root(RootView::Start::storedSession);
  // The 1,500 ms delay is real time, while the 22 s limit is on the manual clock. The limit can
  // therefore be passed while the answer is still on its way.
  root.server().enqueue("GET", test::kSettingsPath, Reply::json(test::settingsJson()).after(1500));
  root.open();
  QVERIFY(root.reaches(View::signedIn));
  QVERIFY(root.server().waitForRequests(1, 5000, test::kSettingsPath));
  QCOMPARE(root.settingsState(), SettingsState(SettingsLoading{"Loading settings..."}));
  root.backend.clock.advance(21'999);
  QVERIFY(!settingsLoaded(root));
  root.backend.clock.advance(1);
  // Read straight after the clock moves, with no wait: the switch to the fallback must happen
  // within advance() itself.
  const auto fallback = std::get<SettingsLoaded>(root.settingsState());
  QVERIFY(fallback.isFallback);
  QVERIFY(fallback.settings.settings.isEmpty());
  // The fallback has "forex" alone while the server sends "forex" and "p2p", so the list also
  // tells which of the two is in use.
  QCOMPARE(fallback.settings.extensions, QStringList({"forex"}));
  // The fallback must not be written to the preferences, where a later start could take it for
  // settings the server had sent.
  QVERIFY(!root.prefs->containsKey("app_settings"));

  // The late answer is stored and leaves the state alone.
  QVERIFY(test::waitUntil([&] { return root.prefs->containsKey("app_settings"); }));
  QCOMPARE(root.prefs->getString("app_settings"), QString::fromStdString(test::settingsJson().dump()));
  // The answer is stored while its handler may still be running. Waiting for the handler to end
  // makes sure that a late change of state would be seen by the next check.
  QVERIFY(test::waitUntil([&] { return root.settingsProvider()->bloc()->runningHandlers() == 0; }));
  QVERIFY(std::get<SettingsLoaded>(root.settingsState()).isFallback);
}

// A first load that fails only after the 22 s limit (the shell already opened on
// the fallback) is asked for again with the pauses of a fast failure, 1 s then
// 2 s, until the settings load; the 300 s refresh is not waited for.
void RootViewTest::settingsFailingAfterTheFallbackAreTriedAgain() {
  RootView root(RootView::Start::storedSession);
  bool refusing = true;
  root.server().on("GET", test::kSettingsPath, [&refusing](const backend::RecordedRequest&) {
    return refusing ? Reply::json({{"message", "down"}}, 500) : Reply::json(test::settingsJson());
  });
  // Queued for the first request, so the first load gets a slow 502. Later requests fall to the
  // standing route above, which answers according to `refusing`.
  root.server().enqueue("GET", test::kSettingsPath, Reply::json({{"message", "Bad gateway"}}, 502).after(1500));
  root.open();
  QVERIFY(root.reaches(View::signedIn));
  const auto settings = [&] { return root.server().countTo(test::kSettingsPath); };
  const auto idle = [&] { return root.settingsProvider()->bloc()->runningHandlers() == 0; };
  QVERIFY(root.server().waitForRequests(1, 5000, test::kSettingsPath));
  // Passes the whole first-load limit in one step while the 502 is still being held back, so the
  // fallback opens the shell first and the failure arrives afterwards.
  root.backend.clock.advance(SettingsBloc::kFirstLoadLimitMs);
  QVERIFY(std::get<SettingsLoaded>(root.settingsState()).isFallback);
  // The slow answer fails, with no stored copy to fall back on.
  QVERIFY(test::waitUntil(idle));
  QVERIFY(!root.prefs->containsKey("app_settings"));

  // The 1 s pause counts from the handled failure, not from the moment the fallback was shown,
  // which is why the test waited for the holder to be idle first.
  root.backend.clock.advance(999);
  QTest::qWait(50);
  QCOMPARE(settings(), 1);
  root.backend.clock.advance(1);
  QVERIFY(test::waitUntil([&] { return settings() == 2; }));
  QVERIFY(test::waitUntil(idle));
  // A failed retry must leave the fallback in place; an error state here would take the settings
  // away from a shell that is already open.
  QVERIFY(std::get<SettingsLoaded>(root.settingsState()).isFallback);
  root.backend.clock.advance(1'999);
  QTest::qWait(50);
  QCOMPARE(settings(), 2);

  // The backend is well again: the next try replaces the fallback, and nothing more is asked.
  refusing = false;
  root.backend.clock.advance(1);
  // settingsLoaded() would already be true because of the fallback, so the wait has to look at
  // isFallback to notice the real settings arriving.
  QVERIFY(test::waitUntil([&] {
    const auto* loaded = std::get_if<SettingsLoaded>(&root.settingsState());
    return loaded && !loaded->isFallback;
  }));
  QCOMPARE(std::get<SettingsLoaded>(root.settingsState()).settings.extensions, QStringList({"forex", "p2p"}));
  QCOMPARE(settings(), 3);
  root.backend.clock.advance(120'000);
  QTest::qWait(50);
  QCOMPARE(settings(), 3);
}

void RootViewTest::settingsRefreshRunsOnlyWhileSignedIn() {
  RootView root(RootView::Start::storedSession);
  root.open();
  QVERIFY(root.reaches(View::signedIn));
  QVERIFY(test::waitUntil([&] { return settingsLoaded(root); }));
  // Queued only after the first load has succeeded, so the failure meets the periodic refresh and
  // a stored copy already exists.
  root.server().enqueue("GET", test::kSettingsPath, Reply::json({{"message", "down"}}, 500));
  // A copy, not a reference: the holder's state may be replaced by the refresh and is compared
  // with this one afterwards.
  const SettingsState before = root.settingsState();
  root.backend.clock.advance(300'000);
  QVERIFY(root.server().waitForRequests(2, 5000, test::kSettingsPath));
  QVERIFY(test::waitUntil([&] { return root.settingsProvider()->bloc()->runningHandlers() == 0; }));
  // A failed refresh falls back on the stored copy here, the same settings.
  QCOMPARE(std::get<SettingsLoaded>(root.settingsState()).settings.extensions,
           std::get<SettingsLoaded>(before).settings.extensions);

  // Watches the old tree's provider, which gives access to the settings holder. The clock is moved
  // only after it has been destroyed, so the check below covers a finished teardown.
  QPointer<SettingsProvider> provider(root.settingsProvider());
  signOut(root);
  QVERIFY(root.reaches(View::signedOut));
  QVERIFY(test::waitUntil([&] {
    // The old tree goes at the next turn of the event loop; the test's loops are nested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return provider.isNull();
  }));
  // Two full refresh periods. The count stays at 2, the first load and the failed refresh, because
  // no timer may outlive the signed-in tree.
  root.backend.clock.advance(600'000);
  QTest::qWait(100);
  QCOMPARE(root.server().countTo(test::kSettingsPath), 2);

  // The next sign-in starts over with a new load.
  signIn(root);
  QVERIFY(root.reaches(View::signedIn));
  QVERIFY(root.server().waitForRequests(3, 5000, test::kSettingsPath));
}

void RootViewTest::maintenanceBannerAboveBothTrees() {
  RootView root;
  root.open();
  QVERIFY(root.reaches(View::signedOut));
  auto maintenance = root.registry.get<MaintenanceService>();
  auto* scaffold = welcomeScaffold(root);
  QVERIFY(!scaffold->isBannerShown());
  // The status 503 in the error text is what turns maintenance on. The banner is checked without
  // waiting, so the scaffold must react within this call.
  maintenance->handleServiceError("Request failed with status 503", "MarketService");
  QVERIFY(scaffold->isBannerShown());
  test::saveScreen(root.app.get(), "root_welcome_maintenance");

  signIn(root);
  QVERIFY(root.reaches(View::signedIn));
  QVERIFY(signedInScaffold(root));
  // Maintenance was switched on before this tree existed. The new scaffold must therefore read the
  // service's current state when it is built, not only listen for later changes.
  QVERIFY(signedInScaffold(root)->isBannerShown());
  test::saveScreen(root.app.get(), "root_signed_in_maintenance");

  maintenance->clearMaintenanceMode();
  QVERIFY(!signedInScaffold(root)->isBannerShown());
  // The mode can also be set directly, without an error message; the same scaffold has to follow
  // it both ways.
  maintenance->setMaintenanceMode(true);
  QVERIFY(signedInScaffold(root)->isBannerShown());
  maintenance->setMaintenanceMode(false);
  QVERIFY(!signedInScaffold(root)->isBannerShown());
}

void RootViewTest::profileMenuRowsOpenTheirPages_data() {
  // The action travels through the data table as a plain int and is cast back to ProfileMenuAction
  // at the click.
  QTest::addColumn<int>("action");
  QTest::addColumn<QString>("page");
  using A = ProfileMenuAction;
  QTest::addRow("personal information") << int(A::editProfile) << "qv::EditProfilePage";
  QTest::addRow("identity verification") << int(A::kyc) << "qv::KycPage";
  QTest::addRow("trading accounts") << int(A::wallet) << "qv::ForexWalletPage";
  QTest::addRow("security") << int(A::security) << "qv::SecurityPage";
  QTest::addRow("two-factor") << int(A::twoFactor) << "qv::TwoFactorSetupPage";
  QTest::addRow("notifications") << int(A::notifications) << "qv::NotificationsPage";
  QTest::addRow("news") << int(A::news) << "qv::NewsPage";
  QTest::addRow("support") << int(A::support) << "qv::SupportTicketsPage";
}

void RootViewTest::profileMenuRowsOpenTheirPages() {
  QFETCH(int, action);
  QFETCH(QString, page);
  // The pages come from start-up's registry, pushed on the window's own stack.
  RootView root(RootView::Start::storedSession);
  ProfilePage* tab = signedInOnProfileTab(root);
  QVERIFY(tab);
  PageStack* pages = root.app->pages();
  QCOMPARE(pages->depth(), 1);
  clickRow(tab, ProfileMenuAction(action));
  // Checked right after the click with no wait, so the row must push its page while the click is
  // being handled.
  QCOMPARE(pages->depth(), 2);
  // Compares the exact class name from the meta-object, namespace included. A base class or
  // another page derived from it would not match, and the page headers are not needed.
  QCOMPARE(QString::fromLatin1(pages->top()->metaObject()->className()), page);
  QVERIFY(pages->pop());
  QVERIFY(tab->isVisible());
}

// The menu's two-factor row after a set-up it opened, against a server whose
// profile reports two-factor on once a code was verified: the wizard leaves the
// profile alone, so its opener loads the profile anew when it closes (however it
// closes) and the row wears "ENABLED" at once and after a change of tabs.
void RootViewTest::profileTwoFactorRowFollowsASetUp() {
  RootView root(RootView::Start::storedSession);
  bool enabled = false;
  // Replaces the route set by RootView and reads `enabled` at each request, so the profile changes
  // as soon as the verify route has been called.
  root.server().on("GET", test::kProfilePath, [&enabled](const backend::RecordedRequest&) {
    Json profile = fixtures::profileJson();
    // While two-factor is off, the type is a JSON null rather than a missing field; once on, it is
    // "APP".
    profile["twoFactor"] = Json{{"type", enabled ? Json("APP") : Json()}, {"enabled", enabled}};
    return Reply::json(profile);
  });
  root.server().on("POST", "/api/user/profile/otp/secret", Reply::json({{"secret", "JBFHX9CSUMMI2IFV"}}));
  // Accepts any code: the test is about what the profile row does afterwards, not about checking
  // codes.
  root.server().on("POST", "/api/user/profile/otp/verify", [&enabled](const backend::RecordedRequest&) {
    enabled = true;
    return Reply::json({{"message", "Two-factor authentication enabled"}});
  });
  ProfilePage* tab = signedInOnProfileTab(root);
  QVERIFY(tab);
  // The digits below are sent to the widget with keyboard focus, and QApplication::focusWidget()
  // is null unless a window of the app is active.
  root.app->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(root.app.get()));
  QVERIFY(test::waitUntil([] { return ProfileService::instance()->currentProfile().has_value(); }));
  // The same row pointer is used to the end of the test, so the menu must update this row rather
  // than build a new one when the profile changes.
  Mt5ProfileRow* row = tab->menu()->row(ProfileMenuAction::twoFactor);
  QCOMPARE(row->badgeText(), QString());
  const auto profiles = [&] { return root.server().countTo(test::kProfilePath); };

  clickRow(tab, ProfileMenuAction::twoFactor);
  auto* wizard = qobject_cast<TwoFactorSetupPage*>(root.app->pages()->top());
  QVERIFY(wizard);
  QTest::mouseClick(wizard->methodCard(0), Qt::LeftButton);
  QTest::mouseClick(wizard->continueButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return wizard->model()->step() == TwoFactorSetupModel::setUp; }));
  QTest::mouseClick(wizard->setUpButton(), Qt::LeftButton);
  // The focus widget is looked up anew for each digit, so typing still works if the focus moves on
  // from one field to another.
  for (const char digit : QByteArray("123456")) QTest::keyClick(QApplication::focusWidget(), digit);
  QTest::mouseClick(wizard->verifyButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return wizard->model()->step() == TwoFactorSetupModel::done; }));
  QVERIFY(enabled);
  // Taken after the code is verified and before the wizard closes. The count must then grow by
  // exactly one, so the load belongs to the closing and happens once.
  const int before = profiles();
  QTest::mouseClick(wizard->completeButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return root.app->pages()->depth() == 1; }));

  QVERIFY(test::waitUntil([&] { return row->badgeText() == QStringLiteral("ENABLED"); }));
  QCOMPARE(row->badgeColor(), std::optional<QColor>(kProfileMenuGreen));
  QCOMPARE(profiles(), before + 1);
  auto* home = root.app->findChild<HomePage*>();
  home->navigateToTab(QStringLiteral("quotes"));
  home->navigateToTab(QStringLiteral("profile"));
  QTest::qWait(50);
  QCOMPARE(row->badgeText(), QStringLiteral("ENABLED"));
  test::saveScreen(root.app.get(), "root_profile_two_factor_enabled");

  // Leaving the wizard by its back arrow loads the profile anew too.
  clickRow(tab, ProfileMenuAction::twoFactor);
  wizard = qobject_cast<TwoFactorSetupPage*>(root.app->pages()->top());
  QVERIFY(wizard);
  const int reopened = profiles();
  wizard->appBar()->backButton()->click();
  QVERIFY(test::waitUntil([&] { return root.app->pages()->depth() == 1 && profiles() == reopened + 1; }));
  // The request has been counted, but its answer may still be on the way. The badge is read once
  // the profile holder is idle, so it reflects the new answer.
  QVERIFY(test::waitUntil([&] { return root.app->profileBloc()->runningHandlers() == 0; }));
  QCOMPARE(row->badgeText(), QStringLiteral("ENABLED"));
}

void RootViewTest::profileThemeRowSwitchesTheWindowTheme() {
  RootView root(RootView::Start::storedSession);
  ProfilePage* tab = signedInOnProfileTab(root);
  QVERIFY(tab);
  // Waits for the stored theme to load before reading the starting value, so that a late load
  // cannot be mistaken for the effect of the click.
  QVERIFY(test::waitUntil([&] { return std::holds_alternative<ThemeLoaded>(root.app->themeBloc()->state()); }));
  // The start is read, not assumed. If it is dark, the first click must give a light window, store
  // "light" and leave the switch unchecked; the second click must bring dark back.
  const bool dark = AppThemeHost::instance().current().isDark();
  clickRow(tab, ProfileMenuAction::theme);
  // The window's own holder turns, so the whole window follows and the choice is kept.
  QVERIFY(test::waitUntil([&] { return AppThemeHost::instance().current().isDark() != dark; }));
  QCOMPARE(ThemeBloc::themeFor(root.app->themeBloc()->state()).isDark(), !dark);
  QVERIFY(test::waitUntil(
      [&] { return root.prefs->getString(ThemeLocalDataSource::kCachedThemeKey) == (dark ? "light" : "dark"); }));
  QCOMPARE(tab->menu()->row(ProfileMenuAction::theme)->toggle()->isChecked(), !dark);
  clickRow(tab, ProfileMenuAction::theme);
  QVERIFY(test::waitUntil([&] { return AppThemeHost::instance().current().isDark() == dark; }));
}

void RootViewTest::profileSignOutEndsTheSessionAtOnce() {
  RootView root(RootView::Start::storedSession);
  // The delayed answer lets the test tell a window that switches at once from one that waits for
  // the backend.
  root.server().on("POST", test::kLogoutPath, Reply::json({{"message", "Logged out"}}).after(300));
  // The tab may be destroyed during sign-out; the QPointer makes it possible to ask about it
  // afterwards without touching a deleted object.
  QPointer<ProfilePage> tab = signedInOnProfileTab(root);
  QVERIFY(tab);
  // A closed dialog can remain a child of the window until it is deleted, so only a visible one
  // counts as open.
  const auto dialog = [&]() -> ConfirmDialog* {
    ConfirmDialog* shown = root.app->findChild<ConfirmDialog*>();
    return shown && shown->isVisible() ? shown : nullptr;
  };
  // "Cancel" keeps the session.
  clickRow(tab, ProfileMenuAction::signOut);
  QVERIFY(test::waitUntil([&] { return dialog() != nullptr; }));
  dialog()->cancelButton()->click();
  QVERIFY(test::waitUntil([&] { return dialog() == nullptr; }));
  // Gives a logout request sent by mistake time to arrive before the count is checked.
  QTest::qWait(50);
  QCOMPARE(root.server().countTo(test::kLogoutPath), 0);
  QCOMPARE(root.view(), View::signedIn);
  // "Sign Out": the tab goes at once, before the backend answers, then the welcome screen.
  clickRow(tab, ProfileMenuAction::signOut);
  QVERIFY(test::waitUntil([&] { return dialog() != nullptr; }));
  dialog()->confirmButton()->click();
  // The 200 ms limit is shorter than the 300 ms the backend takes, so a window that switched only
  // on the answer would fail here.
  QVERIFY(test::waitUntil([&] { return root.view() == View::signingOut; }, 200));
  // Both outcomes are accepted: the tab is already deleted, or it still exists but is hidden.
  QVERIFY(!tab || !tab->isVisible());
  QCOMPARE(waitText(root), "Signing out...");
  QVERIFY(root.reaches(View::signedOut));
  QCOMPARE(root.server().countTo(test::kLogoutPath), 1);
  QVERIFY(welcomeScaffold(root));
}

void RootViewTest::forexSessionStartsWithTheFirstSignIn_data() {
  QTest::addColumn<bool>("storedSession");
  QTest::newRow("signed out, then signing in") << false;
  QTest::newRow("a stored session") << true;
}

// Signed out nothing of the terminal runs; the first signed-in user starts it once,
// before the signed-in tree is built, however often users sign in and out.
void RootViewTest::forexSessionStartsWithTheFirstSignIn() {
  QFETCH(bool, storedSession);
  RootView root(storedSession ? RootView::Start::storedSession : RootView::Start::signedOut);
  int sessionsBuilt = 0;
  bool builtBeforeTheShell = true;
  // Installed before the session can be built, so no build goes uncounted. At that moment it also
  // looks through all widgets for a HomePage; finding one would mean that the shell came before
  // the session.
  root.registry.setBuildObserver([&](std::type_index key, ServiceRegistry::Lifetime) {
    if (key != std::type_index(typeid(ForexSession))) return;
    ++sessionsBuilt;
    for (QWidget* w : QApplication::allWidgets()) {
      if (qobject_cast<HomePage*>(w)) builtBeforeTheShell = false;
    }
  });
  // Must come before open(), so that the start-up hook is in place when a stored session signs the
  // user in.
  startForexSessionOnSignIn(root.registry);
  root.open();

  if (!storedSession) {
    QVERIFY(root.reaches(View::signedOut));
    QCOMPARE(sessionsBuilt, 0);
    // No account request may go out before somebody has signed in; the session's absence alone
    // would not show that.
    QCOMPARE(root.server().countTo(test::kAccountsPath), 0);
    signIn(root);
  }
  QVERIFY(root.reaches(View::signedIn));
  QCOMPARE(sessionsBuilt, 1);
  QVERIFY(builtBeforeTheShell);
  auto session = root.registry.get<ForexSession>();
  QVERIFY(root.server().waitForRequests(1, 5000, test::kAccountsPath));

  // Signing out and in again keeps the one session and its one margin alert service.
  signOut(root);
  QVERIFY(root.reaches(View::signedOut));
  signIn(root);
  QVERIFY(root.reaches(View::signedIn));
  QCOMPARE(sessionsBuilt, 1);
  // Counts the services among the session's children: a second sign-in that added another one
  // would leave two reacting to the same margin events.
  QCOMPARE(session->findChildren<ForexMarginAlertService*>().size(), 1);
}

// The window and the registry go while the profile, the accounts and the settings
// wait for their answers, as at the program's exit. Nothing may keep the connection
// object: one left alive keeps its network thread past the application object, and
// a late event of that thread reaches an object already destroyed.
void RootViewTest::teardownWithRequestsInFlightLetsTheConnectionGo() {
  // Builds and tears down the whole window three times, giving a leak that depends on thread
  // timing more than one chance to show.
  for (int round = 0; round < 3; ++round) {
    auto root = std::make_unique<RootView>(RootView::Start::storedSession);
    // A 60 s delay is far longer than a round needs, so both requests are still unanswered when
    // the window goes.
    for (const QString& path : {test::kProfilePath, test::kAccountsPath}) {
      root->server().on("GET", path, Reply::json(Json::object()).after(60'000));
    }
    startForexSessionOnSignIn(root->registry);
    root->open();
    QVERIFY(root->reaches(View::signedIn));
    QVERIFY(root->server().waitForRequests(1, 5000, test::kProfilePath));
    QVERIFY(root->server().waitForRequests(1, 5000, test::kAccountsPath));
    // Weak pointers, because a shared one held by the test would itself keep the object alive and
    // spoil the check.
    const std::weak_ptr<QNetworkAccessManager> connection = root->backend.connection;
    const std::weak_ptr<ApiClient> client = root->registry.get<ApiClient>();
    const std::weak_ptr<ProfileBloc> profile = root->registry.get<ProfileBloc>();
    // The profile and the accounts are surely still waiting, hence at least 2. The settings route
    // has no added delay, so its request may already be finished.
    QVERIFY(client.lock()->requestsInFlight() >= 2);

    // Runs ~RootView, which closes the window and releases the registry, then destroys the
    // members, the backend fixture and its connection pointer included. After that a live object
    // can only be held by something that outlasted them, such as a suspended request.
    root.reset();
    QVERIFY2(profile.expired(), "the profile state holder outlived the registry");
    QVERIFY2(client.expired(), "the client outlived the registry");
    QVERIFY2(connection.expired(), "the connection object outlived the registry");
  }
}
