/*
 * Drives "Log Out & Reset" on the security page against a test server and checks that it ends on
 * the forgot-password page, whether the logout request is answered with 200 or 500. The test opens
 * a stored session, pushes the page, confirms the dialog and then polls for the later states,
 * because the sign-out runs asynchronously.
 */
#include "app/security_hand_over_test.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "app/root_view_harness.h"
#include "core/widgets/ink_surface.h"
#include "core/widgets/page_stack.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/auth/presentation/pages/forgot_password_page.h"
#include "features/auth/presentation/widgets/auth_shell.h"
#include "features/profile/presentation/pages/security_page.h"
#include "features/profile/presentation/profile_bloc.h"
#include "features/profile/presentation/profile_service.h"
#include "features/profile/presentation/two_factor_setup_bloc.h"
#include "features/profile/presentation/widgets/password_reset_hand_over.h"
#include "features/profile/presentation/widgets/profile_alert_dialog.h"
#include "support/test_support.h"

using namespace qv;
using backend::Reply;
using test::RootView;
using View = AuthWrapper::View;

namespace {

// Hidden dialogs are skipped, since one that is no longer shown can still be among the window's
// children. Gives null when none is visible, so callers test the result before using it.
ProfileAlertDialog* openDialog(QWidget* window) {
  for (auto* d : window->findChildren<ProfileAlertDialog*>())
    if (d->isVisible()) return d;
  return nullptr;
}

// Compares the whole label text, so a label that merely contains the text does not count.
bool showsText(QWidget* widget, const QString& text) {
  for (auto* l : widget->findChildren<QLabel*>())
    if (l->text() == text) return true;
  return false;
}

}  // namespace

void SecurityHandOverTest::logOutAndResetEndsOnTheResetPageAboveTheStartScreen_data() {
  QTest::addColumn<int>("logoutStatus");
  QTest::newRow("logout answered") << 200;
  QTest::newRow("logout failed") << 500;
}

void SecurityHandOverTest::logOutAndResetEndsOnTheResetPageAboveTheStartScreen() {
  QFETCH(int, logoutStatus);
  RootView root(RootView::Start::storedSession);
  root.open();
  QVERIFY(root.reaches(View::signedIn));
  // The delayed reply keeps the sign-out running long enough for the polling below to catch the
  // blocking dialog.
  root.server().on("POST", test::kLogoutPath, Reply::json({{"message", "Logged out"}}, logoutStatus).after(200));
  ServiceRegistry& r = root.registry;
  // A QPointer turns null once the page is deleted, which lets the test watch for that without
  // touching a dead object.
  QPointer<SecurityPage> page = new SecurityPage(
      {r.get<ProfileService>(), r.get<ProfileBloc>(), r.get<AuthBloc>(), [&r] { return r.get<TwoFactorSetupBloc>(); }});
  PageStack* stack = root.app->pages();
  stack->push(page);

  QTest::mouseClick(page->passwordRow(), Qt::LeftButton);
  ProfileAlertDialog* dialog = openDialog(root.app.get());
  QVERIFY(dialog && showsText(dialog, "Set your new password securely"));
  dialog->button("Log Out & Reset")->click();

  // While the sign-out runs, the blocking dialog is up.
  QVERIFY(test::waitUntil([&] {
    ProfileAlertDialog* d = openDialog(root.app.get());
    return d && showsText(d, PasswordResetHandOver::kLoggingOut);
  }));
  QVERIFY(!openDialog(root.app.get())->isDismissible());

  QVERIFY(test::waitUntil([&] { return qobject_cast<ForgotPasswordPage*>(stack->top()) != nullptr; }, 10'000));
  // Two pages means the start screen plus the reset page: the security page has left the stack.
  QCOMPARE(stack->depth(), 2);
  QCOMPARE(root.view(), View::signedOut);
  // One request in both rows, so a 500 has not been answered with a second attempt.
  QCOMPARE(root.server().countTo(test::kLogoutPath), 1);
  QVERIFY(test::waitUntil([&] { return !openDialog(root.app.get()); }));
  QVERIFY(test::waitUntil([&] { return page.isNull(); }));
  QVERIFY(std::holds_alternative<AuthUnauthenticated>(root.app->authBloc()->state()));
  test::saveScreen(root.app.get(), QStringLiteral("security_reset_hand_over_%1").arg(logoutStatus));

  // Its back arrow leads to the start screen.
  auto* reset = qobject_cast<ForgotPasswordPage*>(stack->top());
  emit reset->shell()->backRequested();
  QCOMPARE(stack->depth(), 1);
  QCOMPARE(stack->top(), root.wrapper());
}
