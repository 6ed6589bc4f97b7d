/*
 * Tests the security page and the notification settings page against a scripted server, by
 * clicking real widgets and reading back the page state, the snack text and the requests that
 * arrived. A test builds a profile, opens the page in a harness with its own window, server and
 * profile holder, and then waits for the asynchronous load before it checks anything. Replies have
 * to be registered before the click that triggers their request. The theme is shared by the whole
 * program, so tests that switch to dark go back to light at their end.
 */
#include "features/profile/security_page_test.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/ink_surface.h"
#include "features/profile/account_pages_harness.h"
#include "features/profile/presentation/notification_settings_cubit.h"
#include "features/profile/presentation/pages/notifications_page.h"
#include "features/profile/presentation/pages/security_page.h"
#include "features/profile/presentation/pages/two_factor_setup_page.h"
#include "features/profile/presentation/widgets/profile_alert_dialog.h"
#include "features/profile/presentation/widgets/profile_page_parts.h"
#include "features/profile/presentation/widgets/profile_switch_item.h"
#include "support/screen_checks.h"
#include "support/test_support.h"

using namespace qv;
using backend::Reply;

namespace {

// Marks a field to be left out of the profile JSON altogether. An empty string can't serve for
// this, because the "30 empty phone" row needs a phone key that is present but empty.
const QString kAbsent = QStringLiteral("absent");

// Builds a profile from the bare one by overriding only the fields the security page scores. With
// phone or type equal to kAbsent the matching key is not written.
Json securityProfile(bool twoFactor, bool email, const QString& phone, const QString& type = "APP") {
  return test::bareProfile([&](Json& p) {
    p["emailVerified"] = email;
    if (phone != kAbsent) p["phone"] = json::toStd(phone);
    // Replaces the whole group, so no type from the bare profile survives; the next line adds one
    // only when the test gives it.
    p["twoFactor"] = Json{{"enabled", twoFactor}};
    if (type != kAbsent) p["twoFactor"]["type"] = json::toStd(type);
  });
}

// The security page pushed over a loaded (or failed) profile.
struct Security {
  explicit Security(const Json& profile, int width = 700) : h(profile, width) {
    page = h.push(new SecurityPage(h.securityDeps()));
    // Either outcome ends the wait, so a test can also open the page over a profile that failed to
    // load. Without the wait the tests would read the overview before the profile had arrived.
    test::waitUntil([&] {
      const ProfileState& s = h.profile.bloc->state();
      return std::holds_alternative<ProfileLoaded>(s) || std::holds_alternative<ProfileError>(s);
    });
  }
  // Searches the whole window and gives null when it holds no such dialog, which lets callers poll
  // it inside waitUntil.
  ProfileAlertDialog* dialog() const { return h.window.findChild<ProfileAlertDialog*>(); }

  test::AccountPagesHarness h;
  SecurityPage* page;
};

// Buttons added to a shown page become visible on the next pass of the event loop.
QPushButton* shownRecommendationButton(const SecurityPage* page, const QString& label) {
  // The condition stores its latest lookup here. If the wait runs out the result is still null, so
  // callers check it before they click.
  QPushButton* button = nullptr;
  test::waitUntil([&] { return (button = page->recommendationButton(label)) != nullptr; });
  return button;
}

QStringList recommendationTitles(const SecurityOverview& o) {
  QStringList titles;
  for (const auto& r : o.recommendations) titles << r.title;
  return titles;
}

}  // namespace

// The rows follow one sum: a loaded profile gives 30, two-factor adds 30, a verified e-mail 20 and
// a phone 20. E-mail and phone without two-factor make 30 + 20 + 20 = 70. The rows expect "Fair"
// at 30, "Good" from 50 to 70 and "Excellent" from 80.
void SecurityPageTest::scoreBands_data() {
  QTest::addColumn<bool>("loaded");
  QTest::addColumn<bool>("twoFactor");
  QTest::addColumn<bool>("email");
  QTest::addColumn<QString>("phone");
  QTest::addColumn<int>("score");
  QTest::addColumn<QString>("band");
  QTest::addColumn<QString>("colorName");
  QTest::addColumn<QStringList>("points");
  QTest::addColumn<QStringList>("recommendations");
  const QString improve = "Improve your security by enabling 2FA";
  const QString enable = "Enable Two-Factor Authentication", verify = "Verify Your Email Address",
                addPhone = "Add Phone Number";
  // Without a profile even the base 30 is missing, so the score is 0, while the three
  // recommendations are the same as for a loaded profile that meets nothing.
  QTest::newRow("no profile") << false << false << false << kAbsent << 0 << "Poor"
                              << "red" << QStringList{"+0 points", "+0 points", "+0 points"}
                              << QStringList{enable, verify, addPhone};
  QTest::newRow("30 nothing") << true << false << false << kAbsent << 30 << "Fair"
                              << "red" << QStringList{"+0 points", "+0 points", "+0 points"}
                              << QStringList{enable, verify, addPhone};
  QTest::newRow("50 e-mail") << true << false << true << kAbsent << 50 << "Good"
                             << "amber" << QStringList{"+0 points", "+20 points", "+0 points"}
                             << QStringList{enable, addPhone};
  QTest::newRow("30 empty phone") << true << false << false << "" << 30 << "Fair"
                                  << "red" << QStringList{"+0 points", "+0 points", "+0 points"}
                                  << QStringList{enable, verify, addPhone};
  // A phone made of one space earns nothing: 30 + 30 + 20 + 0 = 80, and "Add Phone Number" is
  // still recommended.
  QTest::newRow("80 blank phone") << true << true << true << " " << 80 << "Excellent"
                                  << "green" << QStringList{"+30 points", "+20 points", "+0 points"}
                                  << QStringList{addPhone};
  QTest::newRow("60 two-factor") << true << true << false << kAbsent << 60 << "Good"
                                 << "amber" << QStringList{"+30 points", "+0 points", "+0 points"}
                                 << QStringList{verify, addPhone};
  QTest::newRow("70 e-mail and phone") << true << false << true << "+1555" << 70 << "Good"
                                       << "amber" << QStringList{"+0 points", "+20 points", "+20 points"}
                                       << QStringList{enable};
  QTest::newRow("80 two-factor and e-mail")
      << true << true << true << kAbsent << 80 << "Excellent"
      << "green" << QStringList{"+30 points", "+20 points", "+0 points"} << QStringList{addPhone};
  // With nothing left to recommend, the list holds one closing item instead of being empty, so the
  // divider count below comes to 0 and not -1.
  QTest::newRow("100 all") << true << true << true << "+1555" << 100 << "Excellent"
                           << "green" << QStringList{"+30 points", "+20 points", "+20 points"}
                           << QStringList{"Your Account is Well Protected"};
}

void SecurityPageTest::scoreBands() {
  QFETCH(bool, loaded);
  QFETCH(bool, twoFactor);
  QFETCH(bool, email);
  QFETCH(QString, phone);
  QFETCH(int, score);
  QFETCH(QString, colorName);
  QFETCH(QStringList, recommendations);
  test::AccountPagesHarness h(securityProfile(twoFactor, email, phone));
  // Registered before the page is pushed, so that the load made for the page already meets the
  // failure.
  if (!loaded) h.server().on("GET", test::kProfilePath, Reply::json(Json{{"message", "down"}}, 500));
  auto* page = h.push(new SecurityPage(h.securityDeps()));
  // The score settles once the profile holder has no fetch running (no event loop
  // nested inside the wait's condition).
  QVERIFY(test::waitUntil([&] { return h.profile.bloc->runningHandlers() == 0 && page->overview().score == score; }));
  const SecurityOverview& o = page->overview();
  // QTEST compares with the named column of the current row, which is why band and points are not
  // fetched above.
  QTEST(o.band, "band");
  QCOMPARE(o.colorName, colorName);
  // The line changes at 80, the same score at which the rows turn from "Good" to "Excellent"; a
  // score of 70 still asks for improvement.
  QCOMPARE(o.line,
           score >= 80 ? QString("Your account is well protected") : QString("Improve your security by enabling 2FA"));
  QStringList points;
  for (const auto& row : o.breakdown) points << row.points;
  QTEST(points, "points");
  QCOMPARE(recommendationTitles(o), recommendations);
  // Dividers stand only between items: three recommendations need two, a single one needs none.
  QCOMPARE(page->recommendationDividers(), int(recommendations.size()) - 1);

  GlobalThemeExtensions t(page);
  // The expected colour is read from the page's own theme, so the check holds whatever shades the
  // theme defines. A colour name other than green or amber falls through to the price-down colour.
  const QColor expected = colorName == "green"   ? t.priceUpColor()
                          : colorName == "amber" ? t.warningColor()
                                                 : t.priceDownColor();
  QCOMPARE(page->scoreColor(), expected);
  // Only the all-met item has no button; each other item has its own. Buttons added to a
  // shown page become visible on the next pass of the event loop.
  const auto buttonsMatch = [&] {
    return (page->recommendationButton("Enable 2FA") != nullptr) ==
               recommendations.contains("Enable Two-Factor Authentication") &&
           (page->recommendationButton("Add Phone") != nullptr) == recommendations.contains("Add Phone Number");
  };
  QVERIFY(test::waitUntil(buttonsMatch));
  // The same conditions once more, one at a time, so that a failure tells which of the two buttons
  // is wrong.
  QCOMPARE(page->recommendationButton("Enable 2FA") != nullptr,
           recommendations.contains("Enable Two-Factor Authentication"));
  QCOMPARE(page->recommendationButton("Add Phone") != nullptr, recommendations.contains("Add Phone Number"));
  if (score == 100) {
    // isVisibleTo asks whether a button would show if the list itself were shown, so a hidden
    // button left in the list passes while a displayed one fails.
    for (auto* b : page->recommendationsList()->findChildren<QPushButton*>())
      QVERIFY(!b->isVisibleTo(page->recommendationsList()));
  }
}

// Only "SMS" and "APP" have a wording of their own. A missing type and an unlisted one such as
// "TOTP" both read "Unknown Method", and when two-factor is off the type has no influence on the
// text.
void SecurityPageTest::twoFactorRow_data() {
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<QString>("type");
  QTest::addColumn<QString>("subtitle");
  QTest::newRow("sms") << true << "SMS"
                       << "Enabled with SMS - Your account is protected";
  QTest::newRow("app") << true << "APP"
                       << "Enabled with Authenticator App - Your account is protected";
  QTest::newRow("no type") << true << kAbsent << "Enabled with Unknown Method - Your account is protected";
  QTest::newRow("other type") << true << "TOTP"
                              << "Enabled with Unknown Method - Your account is protected";
  QTest::newRow("disabled") << false << "APP"
                            << "Disabled - Set up 2FA to secure your account";
}

void SecurityPageTest::twoFactorRow() {
  QFETCH(bool, enabled);
  QFETCH(QString, type);
  Security s(securityProfile(enabled, true, "+1555", type));
  QTEST(s.page->overview().twoFactorSubtitle, "subtitle");
  QCOMPARE(s.page->overview().twoFactorEnabled, enabled);
  // The recovery codes row exists in both cases but is shown only while two-factor is on.
  QCOMPARE(s.page->recoveryRow()->isVisible(), enabled);
  // Collects over all labels of the row, since the chip is recognised by its exact text and not by
  // a name or position.
  bool chip = false;
  for (auto* l : s.page->twoFactorRow()->findChildren<QLabel*>())
    chip |= l->text() == (enabled ? "Enabled" : "Disabled");
  QVERIFY(chip);
  if (enabled) {
    QTest::mouseClick(s.page->recoveryRow(), Qt::LeftButton);
    QCOMPARE(s.h.snack(), QString("Recovery codes feature coming soon"));
  }
}

// Two-factor is on here, so only e-mail and phone are left to recommend. This test also covers the
// "Verify Email" button, which scoreBands doesn't look at.
void SecurityPageTest::missingEmailAndPhoneGiveTwoItemsAndOneDivider() {
  Security s(securityProfile(true, false, kAbsent));
  // The extra parentheses keep the macro from taking the comma inside the braces as an argument
  // separator.
  QCOMPARE(recommendationTitles(s.page->overview()), (QStringList{"Verify Your Email Address", "Add Phone Number"}));
  QCOMPARE(s.page->recommendationDividers(), 1);
  QPushButton* verifyEmail = shownRecommendationButton(s.page, "Verify Email");
  QVERIFY(verifyEmail);
  verifyEmail->click();
  QVERIFY(s.dialog());
  // Matches only the beginning of the message, so its later wording can change without breaking
  // the test.
  bool text = false;
  for (auto* l : s.dialog()->findChildren<QLabel*>()) text |= l->text().startsWith("Email verification helps secure");
  QVERIFY(text);
}

// Both rows get the same reply body and differ in the status alone. With 200 the server's message
// is ignored and the fixed success text appears; with 403 the message is shown after "Error: ".
void SecurityPageTest::disablingIsReportedOnlyAfterTheServerAnswered_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("snack");
  QTest::newRow("switched off") << 200 << "Two-factor authentication disabled";
  QTest::newRow("refused") << 403 << "Error: Not allowed";
}

void SecurityPageTest::disablingIsReportedOnlyAfterTheServerAnswered() {
  QFETCH(int, status);
  Security s(securityProfile(true, true, "+1555"));
  // The delayed answer leaves a gap between the arrival of the request and its reply, in which the
  // test can see that no snack is shown yet.
  s.h.server().on("POST", test::kOtpStatusPath, Reply::json(Json{{"message", "Not allowed"}}, status).after(100));
  // With two-factor on, a click on the row asks for confirmation first; the request goes out only
  // after "Disable" is pressed in the dialog.
  QTest::mouseClick(s.page->twoFactorRow(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return s.dialog() != nullptr; }));
  s.dialog()->button("Disable")->click();
  QVERIFY(s.h.server().waitForRequests(1, 5000, test::kOtpStatusPath));
  QVERIFY(!s.h.snack());  // nothing is said before the answer
  QVERIFY(test::waitUntil([&] { return s.h.snack().has_value(); }));
  QTEST(*s.h.snack(), "snack");
  // Compares the full list of bodies, so a second request or an additional field would fail as
  // well.
  QVERIFY(s.h.bodiesTo(test::kOtpStatusPath) == QList<Json>{(Json{{"status", false}})});
}

void SecurityPageTest::closingTheWizardForcesAReload_data() {
  QTest::addColumn<bool>("byBackArrow");
  QTest::newRow("back arrow") << true;
  QTest::newRow("complete setup") << false;
}

void SecurityPageTest::closingTheWizardForcesAReload() {
  QFETCH(bool, byBackArrow);
  Security s(securityProfile(false, true, "+1555"));
  // Taken after the first load has finished, so that the difference at the end counts only what
  // closing the wizard causes.
  const int fetches = s.h.profile.fetches();
  s.h.server().on("POST", test::kOtpSecretPath, Reply::json(test::secretAnswer("S1")));
  s.h.server().on("POST", test::kOtpVerifyPath, Reply::json(Json::object()));
  QPushButton* enableTwoFactor = shownRecommendationButton(s.page, "Enable 2FA");
  QVERIFY(enableTwoFactor);
  enableTwoFactor->click();
  auto* wizard = s.h.top<TwoFactorSetupPage>();
  QVERIFY(wizard);
  if (byBackArrow) {
    // The server's profile answer is left as it was, so two-factor has to be off still after the
    // reload.
    wizard->appBar()->backButton()->click();
  } else {
    // The whole run; the server now reports two-factor on.
    s.h.server().on("GET", test::kProfilePath, Reply::json(securityProfile(true, true, "+1555")));
    // Each wait makes sure the wizard has reached the next step before that step's controls are
    // used. The run goes from choosing a method (0) through steps 1 and 2 to the final step 3,
    // with one digit typed into each of the six code boxes.
    QTest::mouseClick(wizard->methodCard(0), Qt::LeftButton);
    wizard->continueButton()->click();
    QVERIFY(test::waitUntil([&] { return wizard->model()->step() == 1; }));
    wizard->setUpButton()->click();
    QVERIFY(test::waitUntil([&] { return wizard->model()->step() == 2; }));
    for (int i = 0; i < 6; ++i) test::type(wizard->codeBox(i), "1");
    wizard->verifyButton()->click();
    QVERIFY(test::waitUntil([&] { return wizard->model()->step() == 3; }));
    wizard->completeButton()->click();
  }
  QVERIFY(test::waitUntil([&] { return s.h.stack->top() == s.page; }));
  // The cache is fresh, so only a forced load fetches.
  QVERIFY(test::waitUntil([&] { return s.h.profile.fetches() == fetches + 1; }));
  // Shows that the reloaded profile reaches the page: on after the complete run, where the
  // server's answer was changed, and off after the back arrow.
  QVERIFY(test::waitUntil([&] { return s.page->overview().twoFactorEnabled == !byBackArrow; }));
}

void SecurityPageTest::aThemeChangeAsksForTheProfileAgain() {
  Security s(securityProfile(false, true, "+1555"));
  QVERIFY(s.h.profile.recorder->waitIdle());
  // Empties the recorder, so that the states of the first load don't appear in the comparison
  // below.
  s.h.profile.recorder->take();
  test::useTheme(true);
  QVERIFY(s.h.profile.recorder->waitIdle());
  // A load without force answers from the fresh cache.
  QCOMPARE(s.h.profile.recorder->take(), QStringList{"Loaded(u1, cache)"});
  test::useTheme(false);
}

namespace {

// The account pages' alert dialogs and the notification settings, open.
struct OpenAccountScreens {
  // Each screen has a harness of its own, because every one of them is compared as a separate
  // window.
  Security disable{securityProfile(true, true, "+1555")};
  Security password{securityProfile(true, true, "+1555")};
  test::AccountPagesHarness settings;

  OpenAccountScreens() {
    QTest::mouseClick(disable.page->twoFactorRow(), Qt::LeftButton);
    QTest::mouseClick(password.page->passwordRow(), Qt::LeftButton);
    // The switches take their starting values from the profile, so it has to be loaded before the
    // page is pushed.
    settings.loadProfile();
    settings.push(new NotificationsPage(settings.settingsCubit()));
  }
  // An idle profile holder is required as well as both dialogs, since a theme change makes the
  // security page ask for its profile again.
  bool ready() const {
    return disable.dialog() && password.dialog() && disable.h.profile.bloc->runningHandlers() == 0 &&
           password.h.profile.bloc->runningHandlers() == 0;
  }
  // The order has to match the names passed to staleAfterThemeSwitch and be the same for both
  // sets, as the windows are told apart by position.
  QList<QWidget*> windows() { return {&disable.h.window, &password.h.window, &settings.window}; }
};

}  // namespace

// Dialogs and pages left open across a theme switch take the new theme's
// colours: each, opened light and switched to dark, looks as the same one
// opened dark.
void SecurityPageTest::dialogsFollowAThemeChange() {
  test::useTheme(false);
  // Has to be fully open before the theme changes; a dialog created after the switch would take
  // the dark colours anyway and prove nothing.
  OpenAccountScreens switched;
  QVERIFY(test::waitUntil([&] { return switched.ready(); }));
  test::useTheme(true);
  OpenAccountScreens fresh;
  QVERIFY(test::waitUntil([&] { return switched.ready() && fresh.ready(); }));
  // Lets events still queued from the switch and from opening the second set run before the two
  // are compared.
  QCoreApplication::processEvents();
  const QStringList stale = test::staleAfterThemeSwitch(
      switched.windows(), fresh.windows(), {"disable_two_factor_dialog", "change_password_dialog", "notifications"});
  QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QStringLiteral(", "))));
  test::useTheme(false);
}

// Saves three pictures for each of two themes and two widths, twelve in all, with names such as
// "security_score30_dark_700".
void SecurityPageTest::screens() {
  for (const bool dark : {false, true}) {
    test::useTheme(dark);
    for (const int width : {700, 1400}) {
      const QString suffix = QStringLiteral("_%1_%2").arg(dark ? "dark" : "light").arg(width);
      {
        // The inner block destroys this harness before the one with the full score is built, so
        // the two are never open together.
        Security s(securityProfile(false, false, kAbsent), width);
        test::saveScreen(&s.h.window, "security_score30" + suffix);
        QTest::mouseClick(s.page->passwordRow(), Qt::LeftButton);
        QVERIFY(test::waitUntil([&] { return s.dialog() != nullptr; }));
        test::saveScreen(&s.h.window, "security_change_password" + suffix);
        s.dialog()->button("Cancel")->click();
      }
      Security s(securityProfile(true, true, "+1555"), width);
      test::saveScreen(&s.h.window, "security_score100" + suffix);
    }
  }
  test::useTheme(false);
}

// Rows 0, 1 and 2 are e-mail, SMS and push, as the body checked in
// savingSendsOnlyTheSettingsAndCloses shows. Without a settings group all three start switched
// off.
void NotificationsPageTest::switchesStartFromTheProfile_data() {
  QTest::addColumn<bool>("withSettings");
  QTest::addColumn<QList<bool>>("values");
  QTest::newRow("no settings group") << false << QList<bool>{false, false, false};
  QTest::newRow("settings with a null") << true << QList<bool>{true, false, false};
}

void NotificationsPageTest::switchesStartFromTheProfile() {
  QFETCH(bool, withSettings);
  QFETCH(QList<bool>, values);
  test::AccountPagesHarness h(test::bareProfile([&](Json& p) {
    if (!withSettings) p.erase("settings");
  }));
  QVERIFY(h.loadProfile());
  auto* page = h.push(new NotificationsPage(h.settingsCubit()));
  for (int i = 0; i < 3; ++i) QCOMPARE(page->row(i)->value(), values[i]);
}

void NotificationsPageTest::togglingAndLeavingSendsNothing() {
  test::AccountPagesHarness h;
  QVERIFY(h.loadProfile());
  auto* page = h.push(new NotificationsPage(h.settingsCubit()));
  // One switch is changed by a click on its row and the other by a click on the toggle itself, so
  // both ways are covered: row 1 goes from off to on, row 0 from on to off.
  QTest::mouseClick(page->row(1), Qt::LeftButton);
  QTest::mouseClick(page->row(0)->toggle(), Qt::LeftButton);
  QVERIFY(page->row(1)->value() && !page->row(0)->value());
  page->appBar()->backButton()->click();
  QVERIFY(test::waitUntil([&] { return h.stack->depth() == 1; }));
  // Gives a request sent by mistake on leaving the time to arrive; counting at once could miss it.
  QTest::qWait(50);
  QCOMPARE(h.server().countTo(test::kProfilePath), 1);  // the first load alone
  // Opened again, the page shows the profile's values.
  auto* again = h.push(new NotificationsPage(h.settingsCubit()));
  QVERIFY(again->row(0)->value() && !again->row(1)->value());
}

void NotificationsPageTest::savingSendsOnlyTheSettingsAndCloses() {
  test::AccountPagesHarness h;
  QVERIFY(h.loadProfile());
  const int fetches = h.profile.fetches();
  // The delay holds the save open long enough to examine the page while it is busy.
  h.server().on("PUT", test::kProfilePath, Reply::json(Json{{"message", "ok"}}).after(150));
  auto* page = h.push(new NotificationsPage(h.settingsCubit()));
  // Turns push on; e-mail stays on and SMS off, which gives the values expected in the request
  // body.
  QTest::mouseClick(page->row(2), Qt::LeftButton);
  page->saveButton()->click();
  // While saving nothing reacts.
  QVERIFY(page->saveButton()->isBusy() && !page->saveButton()->isEnabled());
  QVERIFY(page->row(0)->isBusy());
  // One save, one busy indicator: the Save button's. The rows grey out and keep their switches.
  QList<CircularProgressIndicator*> spinning;
  // Hidden indicators may sit in the widget tree, so only those that would show on the page are
  // counted.
  for (auto* spinner : page->findChildren<CircularProgressIndicator*>())
    if (spinner->isVisibleTo(page)) spinning << spinner;
  QCOMPARE(spinning.size(), 1);
  QVERIFY(page->saveButton()->isAncestorOf(spinning.first()));
  for (int i = 0; i < 3; ++i)
    QVERIFY(page->row(i)->toggle()->isVisibleTo(page) && !page->row(i)->toggle()->isEnabled());
  // Tries both ways of switching during the save. Row 0 has to stay on and row 1 off, or the page
  // would show something other than what was sent.
  QTest::mouseClick(page->row(0), Qt::LeftButton);
  QTest::mouseClick(page->row(1)->toggle(), Qt::LeftButton);
  QVERIFY(page->row(0)->value() && !page->row(1)->value());
  QVERIFY(test::waitUntil([&] { return h.stack->depth() == 1; }));
  QCOMPARE(h.snack(), NotificationsPage::kSaved);
  const auto puts = h.server().requestsTo(test::kProfilePath);
  QList<Json> bodies;
  // Loading and saving use the same path, so the GET requests have to be filtered out before the
  // bodies are compared.
  for (const auto& r : puts)
    if (r.method == "PUT") bodies.append(r.json());
  // The body carries all three switches although only one was changed, and no other profile field.
  QVERIFY(bodies == QList<Json>{(Json{{"settings", {{"email", true}, {"sms", false}, {"push", true}}}})});
  QVERIFY(test::waitUntil([&] { return h.profile.fetches() == fetches + 1; }));
  // The wait above ends at the first new fetch; this pause would let a second one show up.
  QTest::qWait(100);
  QCOMPARE(h.profile.fetches(), fetches + 1);  // refreshed once
}

void NotificationsPageTest::aFailedSaveKeepsThePageAndTheChoice_data() {
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QString>("snack");
  QTest::newRow("server message") << QByteArray(R"({"message":"Settings are locked"})") << "Settings are locked";
  // An empty expected snack means that no particular text is required: with nothing from the
  // server to show, the page must still say something.
  QTest::newRow("no message") << QByteArray() << "";
}

void NotificationsPageTest::aFailedSaveKeepsThePageAndTheChoice() {
  QFETCH(QByteArray, body);
  test::AccountPagesHarness h;
  QVERIFY(h.loadProfile());
  h.server().on("PUT", test::kProfilePath, Reply::text(body, 500));
  auto* page = h.push(new NotificationsPage(h.settingsCubit()));
  QTest::mouseClick(page->row(1), Qt::LeftButton);
  page->saveButton()->click();
  QVERIFY(test::waitUntil([&] { return h.snack().has_value(); }));
  QFETCH(QString, snack);
  if (!snack.isEmpty()) QCOMPARE(*h.snack(), snack);
  QVERIFY(!h.snack()->isEmpty());
  // After a failure the page stays on top with the changed switch still on and Save enabled again,
  // so the user can retry without choosing anew.
  QCOMPARE(h.stack->top(), page);
  QVERIFY(page->row(1)->value());
  QVERIFY(page->saveButton()->isEnabled());
}

void NotificationsPageTest::screens() {
  for (const bool dark : {false, true}) {
    test::useTheme(dark);
    for (const int width : {700, 1400}) {
      const QString suffix = QStringLiteral("_%1_%2").arg(dark ? "dark" : "light").arg(width);
      test::AccountPagesHarness h(test::bareProfile(), width);
      QVERIFY(h.loadProfile());
      // The long delay keeps the save unanswered while the second picture is taken, so it shows
      // the busy state.
      h.server().on("PUT", test::kProfilePath, Reply::json(Json::object()).after(3000));
      auto* page = h.push(new NotificationsPage(h.settingsCubit()));
      test::saveScreen(&h.window, "notifications_idle" + suffix);
      page->saveButton()->click();
      test::saveScreen(&h.window, "notifications_saving" + suffix);
    }
  }
  test::useTheme(false);
}
