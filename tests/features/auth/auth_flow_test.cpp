/*
 * Tests the sign-in pages from the outside: text is typed, buttons are clicked, and the effect is
 * read from the widgets, the state holder and the requests that reached the loopback server. A
 * Flow joins the real layers to a page stack that starts on the welcome page. The pages share one
 * holder, so a state caused by one page can show on another. Server replies are set before a form
 * is submitted; the tests then wait for a state with reached().
 */
#include "features/auth/auth_flow_test.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/services/app_update_service.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/auth_fixtures.h"
#include "features/auth/auth_paths.h"
#include "features/auth/backend_fixture.h"
#include "features/auth/data/datasources/auth_local_data_source_impl.h"
#include "features/auth/data/datasources/auth_remote_data_source.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/auth/presentation/pages/forgot_password_page.h"
#include "features/auth/presentation/pages/login_page.h"
#include "features/auth/presentation/pages/register_page.h"
#include "features/auth/presentation/pages/welcome_page.h"
#include "features/auth/presentation/widgets/auth_error_banner.h"
#include "features/auth/presentation/widgets/auth_footer_link.h"
#include "features/auth/presentation/widgets/auth_primary_button.h"
#include "features/auth/presentation/widgets/auth_shell.h"
#include "features/profile/presentation/profile_service.h"
#include "support/test_support.h"

using namespace qv;
using backend::Reply;

namespace {

const QString kResetPath = QStringLiteral("/api/auth/reset");

// The real sign-in stack over the loopback backend, and a window whose page
// stack starts on the welcome screen.
struct Flow {
  // The profile service gets no profile holder here, since these tests look at the pages and not
  // at the profile.
  Flow() {
    auto remote = std::make_shared<AuthRemoteDataSourceImpl>(backend.api, backend.clock);
    auto local =
        std::make_shared<AuthLocalDataSourceImpl>(backend.secure, std::make_shared<InMemoryPreferencesStore>());
    auto repository = std::make_shared<AuthRepositoryImpl>(remote, local);
    bloc = makeStateHolder<AuthBloc>(
        std::make_shared<LoginUseCase>(repository), std::make_shared<RegisterUseCase>(repository),
        std::make_shared<LogoutUseCase>(repository), std::make_shared<GetCachedUserUseCase>(repository),
        std::make_shared<CheckAuthStatusUseCase>(repository), std::make_shared<ForgotPasswordUseCase>(repository),
        std::make_shared<ProfileService>());
    window.resize(1280, 860);
    // The window is the parent and deletes the stack, so the raw pointer member owns nothing.
    stack = new PageStack(new WelcomePage(bloc), &window);
    // No layout ties the stack to the window, so its size is set by hand, and again after a later
    // resize.
    stack->resize(window.size());
    // Child widgets count as visible only once their window is shown, which the isVisible() checks
    // on the error banner rely on.
    window.show();
  }

  // Gives null when the top page is of another type, so a QVERIFY on the result also checks the
  // navigation.
  template <class Page>
  Page* top() const {
    return qobject_cast<Page*>(stack->top());
  }

  // Looks at the current state from time to time, not at a recorded list, so a state that passes
  // quickly can be missed. The tests that wait for AuthLoading delay the server's reply for this
  // reason.
  bool reached(const std::function<bool(const AuthState&)>& wanted) {
    return test::waitUntil([&] { return wanted(bloc->state()); }, 10'000);
  }

  // The window is declared after the holder and the backend, so it and its pages are destroyed
  // while both still exist.
  test::BackendFixture backend;
  std::shared_ptr<AuthBloc> bloc;
  QWidget window;
  PageStack* stack;
};

// An instance such as is<AuthError> can be passed to reached() as it stands.
template <class State>
bool is(const AuthState& s) {
  return std::holds_alternative<State>(s);
}

}  // namespace

// The update service is reset through a static call, so its state is shared by the whole process
// and would otherwise leak from one test into the next.
void AuthFlowTest::init() {
  AppUpdateService::resetForTesting();
}

void AuthFlowTest::cleanup() {
  AppUpdateService::resetForTesting();
}

void AuthFlowTest::signInWithBadThenGoodCredentials() {
  Flow flow;
  // The queued 401 is served first; after it the standing reply below answers.
  flow.backend.server.enqueue("POST", kLoginPath, Reply::json({{"message", "Invalid email or password"}}, 401));
  flow.backend.server.on("POST", kLoginPath, Reply::json({{"user", fixtures::userJson()}}));
  // The cast is valid because the Flow constructor puts a WelcomePage at the bottom of the stack.
  static_cast<WelcomePage*>(flow.stack->first())->signInButton()->click();
  LoginPage* login = flow.top<LoginPage>();
  QVERIFY(login);

  // The spaces are typed on purpose: the request must carry the trimmed address, and later "
  // right-pass " must arrive as "right-pass".
  test::type(login->emailField(), " ada@example.com ");
  test::type(login->passwordField(), "wrong-pass");
  login->submitButton()->click();
  // Checked with no wait in between, so the page has to become busy within the click itself.
  QVERIFY(login->isBusy());
  QVERIFY(flow.reached(is<AuthError>));
  QCOMPARE(login->errorBanner()->message(), "Invalid email or password");
  QVERIFY(login->errorBanner()->isVisible());
  QVERIFY(!login->isBusy());
  QVERIFY(flow.backend.server.requestsTo(kLoginPath).at(0).json() ==
          (Json{{"email", "ada@example.com"}, {"password", "wrong-pass"}}));
  test::saveScreen(&flow.window, "auth_login_error");

  // The address is not typed again. The second request below still contains it, so a failed
  // attempt leaves the field filled.
  test::type(login->passwordField(), " right-pass ");
  emit login->passwordField()->returnPressed();
  // The old error has to vanish as soon as the new attempt starts, not when its reply arrives.
  QVERIFY(!login->errorBanner()->isVisible());
  QVERIFY(flow.reached(is<AuthAuthenticated>));
  QCOMPARE(std::get<AuthAuthenticated>(flow.bloc->state()).user.id, "u1");
  QVERIFY(flow.backend.server.requestsTo(kLoginPath).at(1).json() ==
          (Json{{"email", "ada@example.com"}, {"password", "right-pass"}}));
  // The page stays; the root view takes over after a sign-in.
  QCOMPARE(flow.top<LoginPage>(), login);
}

void AuthFlowTest::secondSubmitWhileSigningInIsIgnored() {
  Flow flow;
  // The delay keeps the first request open while the test tries to submit again.
  flow.backend.server.on("POST", kLoginPath, Reply::json({{"user", fixtures::userJson()}}).after(300));
  auto* login = new LoginPage(flow.bloc);
  flow.stack->push(login);
  test::type(login->emailField(), "ada@example.com");
  test::type(login->passwordField(), "secret1");
  login->submit();
  QVERIFY(flow.reached([](const AuthState& s) { return is<AuthLoading>(s); }));
  QVERIFY(login->submitButton()->isLoading());
  // Tries both ways to submit, the method and the Return key, while the first attempt is loading.
  // The final count of one request shows that neither got through.
  login->submit();
  emit login->passwordField()->returnPressed();
  QVERIFY(flow.reached(is<AuthAuthenticated>));
  QCOMPARE(flow.backend.server.countTo(kLoginPath), 1);
}

void AuthFlowTest::registrationSendsTheNormalisedForm() {
  Flow flow;
  flow.backend.server.on("POST", kRegisterPath, Reply::json({{"user", fixtures::userJson()}}).after(200));
  static_cast<WelcomePage*>(flow.stack->first())->signUpButton()->click();
  RegisterPage* page = flow.top<RegisterPage>();
  QVERIFY(page);
  test::type(page->firstNameField(), " Ada ");
  test::type(page->lastNameField(), "Lovelace");
  test::type(page->emailField(), "ada@example.com");
  // Typed in national form. The space is dropped and the leading 0 gives way to +44, so "07911
  // 123456" is sent as "+447911123456".
  test::type(page->phoneField(), "07911 123456");
  test::type(page->passwordField(), "Abcdef1!");
  test::type(page->confirmationField(), "Abcdef1!");
  test::type(page->referralField(), " FRIEND ");
  page->termsBox()->setChecked(true);
  page->submitButton()->click();
  QVERIFY(flow.reached([](const AuthState& s) { return is<AuthLoading>(s); }));
  QVERIFY(page->submitButton()->isLoading());
  QCOMPARE(page->submitButton()->shownText(), "Creating account\u2026");
  test::saveScreen(&flow.window, "auth_register_busy");
  QVERIFY(flow.reached(is<AuthAuthenticated>));
  // The button must leave its loading look after a success too, as the page is still there.
  QVERIFY(!page->submitButton()->isLoading());
  const Json sent = flow.backend.server.requestsTo(kRegisterPath).at(0).json();
  QCOMPARE(json::text(json::find(sent, "firstName")), "Ada");
  QCOMPARE(json::text(json::find(sent, "phone")), "+447911123456");
  // Accepts the referral code under either key and fails only if both are empty, so it shows that
  // a code was sent but not its exact text.
  QCOMPARE(json::text(json::find(sent, "ref")).isEmpty() && json::text(json::find(sent, "referralCode")).isEmpty(),
           false);
}

// The registration page opens on top of the sign-in page, and both follow the same holder, so the
// covered page takes in the error as well.
void AuthFlowTest::registrationErrorShowsOnBothPages() {
  Flow flow;
  flow.backend.server.on("POST", kRegisterPath, Reply::json({{"message", "Email already registered"}}, 400));
  auto* login = new LoginPage(flow.bloc);
  flow.stack->push(login);
  login->registerLink()->click();
  RegisterPage* page = flow.top<RegisterPage>();
  QVERIFY(page);
  test::type(page->firstNameField(), "Ada");
  test::type(page->lastNameField(), "Lovelace");
  test::type(page->emailField(), "ada@example.com");
  // A number without the leading 0 passes the form too: the request goes out, and it is the server
  // that refuses it.
  test::type(page->phoneField(), "7911123456");
  test::type(page->passwordField(), "Abcdef1!");
  test::type(page->confirmationField(), "Abcdef1!");
  page->termsBox()->setChecked(true);
  page->submit();
  QVERIFY(flow.reached(is<AuthError>));
  QCOMPARE(page->errorBanner()->message(), "Email already registered");
  // A refused registration keeps what was typed, so the user can correct it and send it again.
  QCOMPARE(page->firstNameField()->text(), "Ada");
  // Back on the sign-in page, the same error shows in its banner.
  page->signInLink()->click();
  // Comparing pointers shows that the link went back to the existing page and did not open a new
  // one.
  QCOMPARE(flow.top<LoginPage>(), login);
  QCOMPARE(login->errorBanner()->message(), "Email already registered");
}

void AuthFlowTest::passwordResetShowsTheConfirmation() {
  Flow flow;
  // Delayed so that the loading look of the button can be checked before the confirmation replaces
  // it.
  flow.backend.server.on("POST", kResetPath, Reply::json({{"message", "sent"}}).after(200));
  auto* login = new LoginPage(flow.bloc);
  flow.stack->push(login);
  login->forgotButton()->click();
  ForgotPasswordPage* page = flow.top<ForgotPasswordPage>();
  QVERIFY(page);
  test::type(page->emailField(), "ada@example.com");
  emit page->emailField()->returnPressed();
  QVERIFY(flow.reached([](const AuthState& s) { return is<AuthLoading>(s); }));
  QVERIFY(page->submitButton()->isLoading());
  QVERIFY(flow.reached(is<AuthForgotPasswordSent>));
  QVERIFY(page->isSent());
  QCOMPARE(page->shell()->shownBrandText(), ForgotPasswordPage::kSentBrand);
  // The confirmation repeats the address that was typed, as the reply holds only a message.
  QCOMPARE(page->sentToText(), "ada@example.com");
  QVERIFY(flow.backend.server.requestsTo(kResetPath).at(0).json() == (Json{{"email", "ada@example.com"}}));
  test::saveScreen(&flow.window, "auth_reset_sent_wide");
  // Window and stack are resized together to get a picture of the narrow layout as well.
  flow.window.resize(420, 860);
  flow.stack->resize(flow.window.size());
  test::saveScreen(&flow.window, "auth_reset_sent_narrow");
  page->backToSignInButton()->click();
  QCOMPARE(flow.top<LoginPage>(), login);
}

void AuthFlowTest::passwordResetFailureShowsASnackBar() {
  Flow flow;
  // This message must not reach the user, unlike the one in the registration test above.
  flow.backend.server.on("POST", kResetPath, Reply::json({{"message", "No account for this e-mail"}}, 400));
  auto* page = new ForgotPasswordPage(flow.bloc);
  flow.stack->push(page);
  test::type(page->emailField(), "ada@example.com");
  page->submit();
  QVERIFY(flow.reached(is<AuthError>));
  QVERIFY(!page->isSent());
  // The repository turns a refused reset into its own text; the page shows what the state carries.
  QCOMPARE(SnackBarHost::of(page)->currentMessage(),
           std::optional<QString>("Unexpected error during password reset request"));
  // The form stays open with its address after a failure, ready for another attempt.
  QCOMPARE(page->emailField()->text(), "ada@example.com");
  // Takes the message down before the page and its window are destroyed at the end of the test.
  SnackBarHost::of(page)->removeAll();
}

void AuthFlowTest::welcomeOpensPagesWithTheSameStateHolder() {
  Flow flow;
  auto* welcome = static_cast<WelcomePage*>(flow.stack->first());
  welcome->signUpButton()->click();
  QVERIFY(flow.top<RegisterPage>());
  flow.top<RegisterPage>()->signInLink()->click();
  // The depth includes the welcome page. Opening the registration made it 2, and the sign-in link
  // went back to 1 instead of adding a sign-in page.
  QCOMPARE(flow.stack->depth(), 1);
  welcome->signInButton()->click();
  LoginPage* login = flow.top<LoginPage>();
  QVERIFY(login);
  login->registerLink()->click();
  QVERIFY(flow.top<RegisterPage>());
  // From the sign-in page the link adds a page: welcome, sign-in and registration make 3.
  QCOMPARE(flow.stack->depth(), 3);
}

// A loading state names its phase, and the reset form reacts only to its own. A sign-out in
// progress must leave it free to use.
void AuthFlowTest::otherPhasesDoNotBlockTheResetForm() {
  Flow flow;
  // Holds the sign-out in its loading state long enough to look at the form.
  flow.backend.server.on("POST", "/api/auth/logout", Reply::json({}).after(300));
  auto* page = new ForgotPasswordPage(flow.bloc);
  flow.stack->push(page);
  test::type(page->emailField(), "ada@example.com");
  flow.bloc->add(AuthLogoutRequested{});
  QVERIFY(flow.reached([](const AuthState& s) { return is<AuthLoading>(s); }));
  QVERIFY(!page->isBusy());
  QVERIFY(!page->submitButton()->isLoading());
  QVERIFY(flow.reached(is<AuthUnauthenticated>));
  // The end of the sign-out must not be taken for a sent reset either.
  QVERIFY(!page->isSent());
}
