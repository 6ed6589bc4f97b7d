/*
 * Drives the signed-out pages and their widgets as real Qt widgets: a case types into fields,
 * presses a button or emits returnPressed, then reads error texts, visibility and the signals
 * caught by a QSignalSpy. The pages ask for work through signals, and the cases play the outside
 * caller by reporting progress and failures back to them. Configuration and update service are
 * process-wide and are set up once around the whole class. The app theme is shared as well, so
 * cases that change it return it to light. Layout cases need a shown window before they measure,
 * and several also save a picture.
 */
#include "features/auth/auth_screens_test.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include "core/config/app_config.h"
#include "core/services/app_update_service.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/presentation/pages/forgot_password_page.h"
#include "features/auth/presentation/pages/login_page.h"
#include "features/auth/presentation/pages/register_page.h"
#include "features/auth/presentation/pages/welcome_page.h"
#include "features/auth/presentation/widgets/auth_error_banner.h"
#include "features/auth/presentation/widgets/auth_field.h"
#include "features/auth/presentation/widgets/auth_footer_link.h"
#include "features/auth/presentation/widgets/auth_label.h"
#include "features/auth/presentation/widgets/auth_primary_button.h"
#include "features/auth/presentation/widgets/auth_shell.h"
#include "features/auth/presentation/widgets/auth_underline_field.h"
#include "features/auth/presentation/widgets/password_strength_bar.h"
#include "support/screen_checks.h"
#include "support/test_support.h"

using namespace qv;

namespace {

// Fills in everything a valid registration needs, leaving the referral code blank and the country
// at its default. The stray spaces around the first name and e-mail and inside the phone number
// let later cases tell typed text from sent values: " Ada " must arrive as "Ada".
void fillRegistration(RegisterPage& page) {
  test::type(page.firstNameField(), " Ada ");
  test::type(page.lastNameField(), "Lovelace");
  test::type(page.emailField(), "ada@example.com ");
  test::type(page.phoneField(), "07911 123456");
  test::type(page.passwordField(), "Abcdef1!");
  test::type(page.confirmationField(), "Abcdef1!");
  page.termsBox()->setChecked(true);
}

}  // namespace

void AuthScreensTest::initTestCase() {
  AppConfig::resetForTesting();
  // Nothing listens there: the sign-in page's update check fails quietly.
  AppConfig::initialize(test::writeTempConfig(Json{{"baseUrl", "http://127.0.0.1:9"}, {"appName", "Quovana Dezivoz"}}));
  // Comes after the new configuration is in place, so whatever the service does next starts with
  // the address above.
  AppUpdateService::resetForTesting();
}

void AuthScreensTest::cleanupTestCase() {
  // Undoes the setup in reverse: the service goes first, then the configuration it was used with.
  AppUpdateService::resetForTesting();
  AppConfig::resetForTesting();
}

void AuthScreensTest::shellBreakpoint_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<bool>("wide");
  // The rows sit on either side of the switch: 959 is the last narrow width and 960 the first wide
  // one.
  QTest::newRow("959") << 959 << false;
  QTest::newRow("960") << 960 << true;
}

void AuthScreensTest::shellBreakpoint() {
  QFETCH(int, width);
  QFETCH(bool, wide);
  AuthShell shell(new QWidget, {.showBrand = true});
  shell.resize(width, 720);
  shell.show();
  QCOMPARE(shell.isWide(), wide);
  QCOMPARE(shell.heroPane()->isVisible(), wide);
  // No headline was given, so a wide shell falls back to the default one. A narrow shell has no
  // hero pane to put it on and reports an empty text.
  QCOMPARE(shell.shownBrandText(), wide ? AuthShell::kDefaultHeadline : QString());
  // Holds on both rows: the form column stays within its maximum however much room the window
  // offers.
  QVERIFY(shell.content()->width() <= AuthShell::kColumnMaxWidth);
  if (wide) QVERIFY(shell.heroPane()->geometry().left() == 0);
}

void AuthScreensTest::welcomeBreakpoint_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<bool>("wide");
  // The welcome page has its own breakpoint, 60 pixels below the shell's, so a 930 pixel window
  // shows this page wide and a shell narrow.
  QTest::newRow("899") << 899 << false;
  QTest::newRow("900") << 900 << true;
}

void AuthScreensTest::welcomeBreakpoint() {
  QFETCH(int, width);
  QFETCH(bool, wide);
  WelcomePage page;
  page.resize(width, 800);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  QCOMPARE(page.isWide(), wide);
  // The buttons sit inside a nested track, so their position is mapped to the page before being
  // compared with the image. Wide puts them to the right of it, narrow beneath it with the image
  // spanning the full width.
  const QRect hero = page.heroImage()->geometry();
  if (wide) {
    QVERIFY(page.signUpButton()->mapTo(&page, QPoint(0, 0)).x() > hero.right());
  } else {
    QVERIFY(page.signUpButton()->mapTo(&page, QPoint(0, 0)).y() > hero.bottom());
    QCOMPARE(hero.width(), width);
  }
}

void AuthScreensTest::welcomeSwitchOpensPages() {
  WelcomePage page;
  QSignalSpy up(&page, &WelcomePage::signUpRequested);
  QSignalSpy in(&page, &WelcomePage::signInRequested);
  QCOMPARE(page.signUpButton()->text(), "Sign up");
  QCOMPARE(page.signInButton()->text(), "Sign in");
  page.signUpButton()->click();
  page.signInButton()->click();
  // One signal each after both presses shows that neither button also fires the other's request.
  QCOMPARE(up.count(), 1);
  QCOMPARE(in.count(), 1);
}

void AuthScreensTest::welcomeSwitchIsWhole_data() {
  test::addDesktopScreenRows();
  // Adds a phone-sized window to the shared desktop sizes; 420 is below the 900 breakpoint, so the
  // stacked layout is checked too.
  QTest::newRow("420x860 light") << QSize(420, 860) << false;
}

// The switch and each of its halves lie wholly inside the text column and the window,
// whatever theme the signed-in screens use.
void AuthScreensTest::welcomeSwitchIsWhole() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  // Applied before the page is built, so a page that picked up the app theme during construction
  // would be caught as well.
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  WelcomePage page;
  page.resize(window);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  // Lets queued layout work finish, since the checks below read final geometry.
  QCoreApplication::processEvents();
  // The track is the body of the switch and the parent of both halves. Its rectangle is mapped to
  // page coordinates, because geometry() alone is relative to its own parent.
  QWidget* track = page.signUpButton()->parentWidget();
  const QRect inPage(track->mapTo(&page, QPoint(0, 0)), track->size());
  QVERIFY2(page.rect().contains(inPage), qPrintable(QStringLiteral("switch at %1,%2 %3x%4")
                                                        .arg(inPage.x())
                                                        .arg(inPage.y())
                                                        .arg(inPage.width())
                                                        .arg(inPage.height())));
  // Here geometry() is the right measure: both rectangles are in the coordinates of the column
  // that holds the track. The halves are compared with the track in the same way below.
  QVERIFY(track->parentWidget()->rect().contains(track->geometry()));
  for (QPushButton* half : {page.signUpButton(), page.signInButton()}) {
    QVERIFY(track->rect().contains(half->geometry()));
    // A half lower than one line of its own font would cut the caption.
    QVERIFY(half->height() >= half->fontMetrics().height());
    QVERIFY(half->height() >= 52);  // its 26 px corners make a pill only then
  }
  // The hero image is decoded on a worker thread once first painted: the picture waits for it.
  page.grab();
  // The order matters: the grab above paints the page and so starts the decoding, waitForDone
  // blocks until the workers have finished, and sendPostedEvents delivers what they queued for
  // this thread. Without these steps the saved picture could lack the hero image.
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::sendPostedEvents();
  const QString name = test::desktopScreenName(QStringLiteral("auth_welcome"), window, dark);
  // Loads the saved picture back; a file that is absent or unreadable gives a null image and fails
  // the case.
  QVERIFY(!QImage(test::saveScreen(&page, name)).isNull());
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

// Typing right after a signed-out page appears lands in its first empty field.
void AuthScreensTest::firstEmptyFieldHasFocusOnShow() {
  // Shows the page, then types into whichever line edit holds the focus without clicking anything,
  // and returns that field. It returns null when the window does not become active or the focus is
  // elsewhere, which makes the comparison with the expected field fail.
  const auto typedInto = [](QWidget& page, const QString& text) -> QLineEdit* {
    page.resize(420, 800);
    page.show();
    page.activateWindow();
    // Keyboard focus belongs to the active window, so focusWidget() says nothing about this page
    // until activation has happened.
    if (!QTest::qWaitForWindowActive(&page)) return nullptr;
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (field) QTest::keyClicks(field, text);
    return field;
  };

  LoginPage login;
  QCOMPARE(typedInto(login, "ada@example.com"), login.emailField());
  QCOMPARE(login.emailField()->text(), QStringLiteral("ada@example.com"));
  // Shown with the e-mail already filled in: the password is next.
  LoginPage again;
  // Set before the page is shown, because the choice of field under test is made on show.
  again.emailField()->setText(QStringLiteral("ada@example.com"));
  QCOMPARE(typedInto(again, "secret1"), again.passwordField());
  QCOMPARE(again.passwordField()->text(), QStringLiteral("secret1"));
  // The e-mail must be unchanged, which proves the keys went to the password alone.
  QCOMPARE(again.emailField()->text(), QStringLiteral("ada@example.com"));

  RegisterPage registration;
  // Nothing is filled in here, so the first field of the form is the first empty one.
  QCOMPARE(typedInto(registration, "Ada"), registration.firstNameField());
  QCOMPARE(registration.firstNameField()->text(), QStringLiteral("Ada"));

  ForgotPasswordPage reset;
  QCOMPARE(typedInto(reset, "ada@example.com"), reset.emailField());
}

// Loading and action-enabled are separate flags, and a press counts only when the button is
// enabled and not loading. The click count reaches 1 on the first press and must stay there
// through both refusals.
void AuthScreensTest::primaryButtonStates() {
  AuthPrimaryButton button("Sign in", "Signing in\u2026");
  button.resize(320, 56);
  button.show();
  QSignalSpy clicked(&button, &QAbstractButton::clicked);
  QCOMPARE(button.height(), 56);
  QTest::mouseClick(&button, Qt::LeftButton);
  QCOMPARE(clicked.count(), 1);
  QCOMPARE(button.shownText(), "Sign in");
  // Loading ignores presses even while enabled.
  button.setLoading(true);
  QVERIFY(button.isActionEnabled());
  QTest::mouseClick(&button, Qt::LeftButton);
  QCOMPARE(clicked.count(), 1);
  QCOMPARE(button.shownText(), "Signing in\u2026");
  button.setLoading(false);
  // The reverse case: no longer loading, but disabled. Either condition alone has to stop the
  // press.
  button.setActionEnabled(false);
  QTest::mouseClick(&button, Qt::LeftButton);
  QCOMPARE(clicked.count(), 1);
  QVERIFY(!button.acceptsPress());
}

void AuthScreensTest::errorBannerIsPlainText() {
  // Left to detect the format itself, a QLabel would read these tags as markup and show the first
  // word in bold. As plain text the message appears character for character.
  AuthErrorBanner banner("<b>Invalid</b> credentials");
  auto* label = banner.findChild<QLabel*>();
  QVERIFY(label);
  QCOMPARE(label->textFormat(), Qt::PlainText);
  QCOMPARE(banner.message(), "<b>Invalid</b> credentials");
}

void AuthScreensTest::strengthBarFollowsThePassword() {
  QWidget holder;
  // Allocated with the holder as parent, which deletes it. The holder must be shown first, since
  // isVisible() is false for a child of a hidden window whatever the child's own state.
  auto& bar = *new PasswordStrengthBar(&holder);
  holder.show();
  QVERIFY(!bar.isVisible());
  bar.setPassword("abcdefghijkl");
  QVERIFY(bar.isVisible());
  // Twelve lower-case letters score 3. The eight characters "Abcdef1!" further down rate higher
  // with upper case, a digit and a symbol, so length alone does not decide the score.
  QCOMPARE(bar.score(), 3);
  QCOMPARE(bar.label(), "Good");
  QCOMPARE(PasswordStrengthBar::colourFor(3), QColor("#0B1C2C"));
  bar.setPassword("Abcdef1!");
  // Excellent lies outside scores 1 to 4, which read Weak, Fair, Good and Strong.
  QCOMPARE(bar.label(), "Excellent");
  bar.setPassword("");
  // An emptied password hides the bar again instead of leaving it at the lowest score.
  QVERIFY(!bar.isVisible());
  // The remaining steps are asked for by number, as no password above reaches them.
  QCOMPARE(PasswordStrengthBar::labelFor(1), "Weak");
  QCOMPARE(PasswordStrengthBar::labelFor(2), "Fair");
  QCOMPARE(PasswordStrengthBar::labelFor(4), "Strong");
  QCOMPARE(PasswordStrengthBar::colourFor(2), QColor("#F59E0B"));
  QCOMPARE(PasswordStrengthBar::colourFor(4), QColor("#10B981"));
}

void AuthScreensTest::loginButtonFollowsInput() {
  LoginPage page;
  QVERIFY(!page.submitButton()->isActionEnabled());
  test::type(page.emailField(), "ada@example.com");
  // Five characters, one short of the minimum of six, so a valid e-mail alone does not enable the
  // button.
  test::type(page.passwordField(), "12345");
  QVERIFY(!page.submitButton()->isActionEnabled());
  test::type(page.passwordField(), "123456");
  QVERIFY(page.submitButton()->isActionEnabled());
  // The button also goes back to disabled: "ada@example" has no dot after the @ and no longer
  // passes as an address, though the password still does.
  test::type(page.emailField(), "ada@example");
  QVERIFY(!page.submitButton()->isActionEnabled());
}

void AuthScreensTest::loginSubmitsTrimmedValuesOnce() {
  LoginPage page;
  QSignalSpy asked(&page, &LoginPage::signInRequested);
  test::type(page.emailField(), "  ada@example.com ");
  // The password is trimmed as well as the e-mail, so the request carries "secret1" without the
  // spaces around it.
  test::type(page.passwordField(), " secret1 ");
  page.submitButton()->click();
  QCOMPARE(asked.count(), 1);
  QCOMPARE(asked.at(0).at(0).toString(), "ada@example.com");
  QCOMPARE(asked.at(0).at(1).toString(), "secret1");
  // The page marks itself busy on submitting, before anyone reports that a sign-in is running.
  // That closes the gap in which a second press could slip through.
  QVERIFY(page.isBusy());
  QVERIFY(page.submitButton()->isLoading());
  // A second submit while the first is outstanding is ignored.
  page.submit();
  // Return in the password field leads to the same submit, so it has to meet the same guard as the
  // direct call.
  emit page.passwordField()->returnPressed();
  QCOMPARE(asked.count(), 1);
  // Signed out again (for example a sign-out elsewhere): the page may submit again.
  page.settle();
  QVERIFY(!page.isBusy());
  page.submit();
  // The fields kept their values, so the second request needs no retyping.
  QCOMPARE(asked.count(), 2);
}

void AuthScreensTest::loginEnterValidatesEvenWhenDisabled() {
  LoginPage page;
  QSignalSpy asked(&page, &LoginPage::signInRequested);
  // Both values are wrong in a way that has its own message: the address contains a space and the
  // password has three characters.
  test::type(page.emailField(), "a b@c.d");
  test::type(page.passwordField(), "123");
  QVERIFY(!page.submitButton()->isActionEnabled());
  // Return bypasses the disabled button. It runs the full validation, so the user learns why the
  // button is off.
  emit page.passwordField()->returnPressed();
  QCOMPARE(page.emailBox()->errorText(), std::optional<QString>("Enter a valid email"));
  QCOMPARE(page.passwordBox()->errorText(), std::optional<QString>("At least 6 characters"));
  // The line edit carries the error flag too, besides the message held by the box around it.
  QVERIFY(page.emailField()->property("error").toBool());
  // An empty password gets a different message from one that is too short.
  test::type(page.passwordField(), "");
  page.submit();
  QCOMPARE(page.passwordBox()->errorText(), std::optional<QString>("Password is required"));
  test::type(page.emailField(), "a@b.cd");
  test::type(page.passwordField(), "123456");
  page.submit();
  // A passing submit removes the earlier messages. The count of 1 below also shows that the two
  // failed attempts sent nothing.
  QCOMPARE(page.emailBox()->errorText(), std::nullopt);
  QCOMPARE(asked.count(), 1);
}

void AuthScreensTest::loginErrorShowsInBanner() {
  LoginPage page;
  page.show();
  QVERIFY(!page.errorBanner()->isVisible());
  test::type(page.emailField(), "ada@example.com");
  test::type(page.passwordField(), "secret1");
  page.submit();
  // From here the case plays the outside caller in its usual order: running, then the error, then
  // no longer running. Showing the error must not end the busy state by itself.
  page.setSignInRunning(true);
  page.showError("Invalid email or password");
  QVERIFY(page.isBusy());  // the sign-in state still says loading until it moves on
  page.setSignInRunning(false);
  QVERIFY(!page.isBusy());
  QVERIFY(page.errorBanner()->isVisible());
  QCOMPARE(page.errorBanner()->message(), "Invalid email or password");
  // A failed sign-in keeps what was typed, so the user can correct it and retry.
  QCOMPARE(page.emailField()->text(), "ada@example.com");
  QCOMPARE(page.passwordField()->text(), "secret1");
  // A new submit clears the banner.
  page.submit();
  QVERIFY(!page.errorBanner()->isVisible());
}

void AuthScreensTest::registerTermsSnackBar() {
  QWidget window;
  window.resize(500, 900);
  // The window owns the page. The message is looked up through SnackBarHost::of(page), so the page
  // is placed inside a shown window as it would be in use.
  auto* page = new RegisterPage(&window);
  page->resize(window.size());
  window.show();
  QSignalSpy asked(page, &RegisterPage::registerRequested);
  fillRegistration(*page);
  // All other fields are valid, which leaves the unticked terms as the one reason to refuse.
  page->termsBox()->setChecked(false);
  QVERIFY(!page->submitButton()->isActionEnabled());
  // Return in the referral field submits although the button is disabled, and the refusal is
  // explained in a snack bar because the box has no error line of its own to check here.
  emit page->referralField()->returnPressed();
  QCOMPARE(SnackBarHost::of(page)->currentMessage(), std::optional<QString>(RegisterPage::kTermsMessage));
  QCOMPARE(asked.count(), 0);
  // Clears the message while the window that shows it still exists.
  SnackBarHost::of(page)->removeAll();
}

void AuthScreensTest::registerValidatesOnSubmit() {
  RegisterPage page;
  QSignalSpy asked(&page, &RegisterPage::registerRequested);
  QCOMPARE(page.selectedCountry(), "GB");
  QCOMPARE(page.countryMenu()->count(), 10);
  QCOMPARE(page.countryMenu()->itemText(0), "United Kingdom (+44)");
  QCOMPARE(page.phoneField()->placeholderText(), "+44");
  fillRegistration(page);
  // Nine digits, one fewer than the ten of a United Kingdom number without its leading 0.
  test::type(page.phoneField(), "791112345");
  // Eight characters as typed but seven once the trailing space is trimmed, so the length rule
  // refuses it.
  test::type(page.passwordField(), "Abcdef1 ");
  test::type(page.confirmationField(), "Abcdef1 ");
  // The button asks for less than submit does: it is enabled although the phone number and the
  // password will both be refused.
  QVERIFY(page.submitButton()->isActionEnabled());
  page.submit();
  QCOMPARE(asked.count(), 0);
  QCOMPARE(page.boxOf(page.phoneField())->errorText(),
           std::optional<QString>("Enter a valid United Kingdom phone number"));
  QCOMPARE(page.boxOf(page.passwordField())->errorText(), std::optional<QString>("At least 8 characters"));
  // Valid fields stay free of messages while their neighbours show theirs.
  QCOMPARE(page.boxOf(page.firstNameField())->errorText(), std::nullopt);

  // Punctuation without a single digit counts as missing, not as a malformed number.
  test::type(page.phoneField(), " - -- ");
  test::type(page.passwordField(), "Abcdef1!");
  // The extra trailing space is enough for a mismatch, so the confirmation is not quietly trimmed
  // to fit the password.
  test::type(page.confirmationField(), "Abcdef1! ");
  test::type(page.emailField(), "ada@example");
  page.submit();
  QCOMPARE(page.boxOf(page.phoneField())->errorText(), std::optional<QString>("Phone number is required"));
  QCOMPARE(page.boxOf(page.confirmationField())->errorText(), std::optional<QString>("Passwords do not match"));
  QCOMPARE(page.boxOf(page.emailField())->errorText(), std::optional<QString>("Enter a valid email"));
  QCOMPARE(asked.count(), 0);

  page.selectCountry("SG");
  // Choosing a country also updates the dialling code hinted at in the empty phone field.
  QCOMPARE(page.phoneField()->placeholderText(), "+65");
}

void AuthScreensTest::registerSendsNormalisedValues() {
  RegisterPage page;
  QSignalSpy asked(&page, &RegisterPage::registerRequested);
  fillRegistration(page);
  // A referral of blanks must be sent as no referral at all, not as an empty string.
  test::type(page.referralField(), "  ");
  page.submitButton()->click();
  QCOMPARE(asked.count(), 1);
  const auto sent = asked.at(0).at(0).value<RegistrationSubmission>();
  // The phone number shows the whole conversion: "07911 123456" loses its space and leading 0,
  // then gains +44 from the chosen country, giving +447911123456.
  QCOMPARE(sent, (RegistrationSubmission{"Ada", "Lovelace", "ada@example.com", "Abcdef1!", std::nullopt, "GB",
                                         "+447911123456"}));

  // United States and Canada share "+1"; the country sent stays the chosen one.
  page.selectCountry("CA");
  test::type(page.phoneField(), "(555) 123-4567");
  test::type(page.referralField(), "FRIEND");
  // Accepted without any report that the first request ended. Unlike the sign-in page, this form
  // does not block itself on submitting; its busy state comes from setRegistrationRunning.
  emit page.referralField()->returnPressed();
  QCOMPARE(asked.count(), 2);
  const auto canada = asked.at(1).at(0).value<RegistrationSubmission>();
  QCOMPARE(canada.countryCode, "CA");
  QCOMPARE(canada.phone, "+15551234567");
  QCOMPARE(canada.referralCode, std::optional<QString>("FRIEND"));
}

// The number reaches the server in its international form whichever way the
// trader typed it: at home with the trunk 0, without it, or with the country's
// own "+" prefix. The country's length rule counts the national number.
void AuthScreensTest::registerSendsTheInternationalNumber_data() {
  QTest::addColumn<QString>("country");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("sent");   // empty when the form refuses the number
  QTest::addColumn<QString>("error");  // empty when the form sends it
  const QString gb = "Enter a valid United Kingdom phone number";
  // Eleven digits are typed; without the trunk 0 ten remain, which is the length the country rule
  // accepts.
  QTest::newRow("UK with its trunk 0") << "GB"
                                       << "07911 123456"
                                       << "+447911123456"
                                       << "";
  QTest::newRow("UK without the 0") << "GB"
                                    << "7911 123456"
                                    << "+447911123456"
                                    << "";
  // A typed prefix that matches the country is recognised and must not be added a second time.
  QTest::newRow("UK with its prefix") << "GB"
                                      << "+44 7911 123456"
                                      << "+447911123456"
                                      << "";
  // The 0 in brackets follows the prefix here, so it has to be dropped after the prefix is taken
  // off, not just at the very start.
  QTest::newRow("UK prefix and bracketed 0") << "GB"
                                             << "+44 (0)7911 123456"
                                             << "+447911123456"
                                             << "";
  // Ten digits are typed, but the 0 is not part of the national number. Nine remain, so counting
  // before removing it would wrongly accept this row.
  QTest::newRow("UK 0 and 9 digits is short") << "GB"
                                              << "0791 112345"
                                              << "" << gb;
  // Something was typed, so the message speaks of an invalid number, unlike input without digits,
  // which counts as missing.
  QTest::newRow("UK only the 0") << "GB"
                                 << "0"
                                 << "" << gb;
  // A foreign prefix neither switches the country nor gets +44 put in front; the number is
  // refused.
  QTest::newRow("UK chosen, French prefix typed") << "GB"
                                                  << "+33 6 12 34 56 78"
                                                  << "" << gb;
  // Ten digits remain after the 0 here and eleven in the mobile row below, so Germany has to
  // accept more than one length.
  QTest::newRow("Germany with its trunk 0") << "DE"
                                            << "0301 2345678"
                                            << "+493012345678"
                                            << "";
  QTest::newRow("Germany mobile with its 0") << "DE"
                                             << "0151 12345678"
                                             << "+4915112345678"
                                             << "";
  // Nine digits remain after the 0, as in the UAE row below, so a fixed length of ten would not do
  // for every country.
  QTest::newRow("France with its trunk 0") << "FR"
                                           << "06 12 34 56 78"
                                           << "+33612345678"
                                           << "";
  QTest::newRow("India with its trunk 0") << "IN"
                                          << "098765 43210"
                                          << "+919876543210"
                                          << "";
  QTest::newRow("UAE with its trunk 0") << "AE"
                                        << "050 123 4567"
                                        << "+971501234567"
                                        << "";
  // Eight digits after the prefix, the shortest national number in this table.
  QTest::newRow("Singapore with its prefix") << "SG"
                                             << "+65 9123 4567"
                                             << "+6591234567"
                                             << "";
  QTest::newRow("US as dialled at home") << "US"
                                         << "(555) 123-4567"
                                         << "+15551234567"
                                         << "";
  // Eleven digits with the prefix; taking off the 1 leaves the ten that the rule counts.
  QTest::newRow("US with its prefix") << "US"
                                      << "+1 555 123 4567"
                                      << "+15551234567"
                                      << "";
  // A +1 number has no trunk 0 to leave out: a leading 0 is one digit too many.
  QTest::newRow("US leading 0 counts") << "US"
                                       << "0555 123 4567"
                                       << ""
                                       << "Enter a valid United States phone number";
  // The prefix is shared with the United States, so the chosen country decides which rule and name
  // apply, not the digits.
  QTest::newRow("Canada with its prefix") << "CA"
                                          << "+1 (555) 123-4567"
                                          << "+15551234567"
                                          << "";
}

void AuthScreensTest::registerSendsTheInternationalNumber() {
  QFETCH(QString, country);
  QFETCH(QString, typed);
  QFETCH(QString, sent);
  QFETCH(QString, error);
  RegisterPage page;
  QSignalSpy asked(&page, &RegisterPage::registerRequested);
  fillRegistration(page);
  // Goes through the menu itself, as a user would. Each row's country code must be present as item
  // data, since findData gives -1 for an unknown code and that would clear the selection.
  page.countryMenu()->setCurrentIndex(page.countryMenu()->findData(country));
  test::type(page.phoneField(), typed);
  page.submitButton()->click();
  // No error and an empty text are treated as equal here, matching the empty cells of the table.
  QCOMPARE(page.boxOf(page.phoneField())->errorText().value_or(QString()), error);
  QCOMPARE(asked.count(), sent.isEmpty() ? 0 : 1);
  // Guarded because a refused number leaves the spy empty, and at(0) needs an entry to exist.
  if (!sent.isEmpty()) QCOMPARE(asked.at(0).at(0).value<RegistrationSubmission>().phone, sent);
}

void AuthScreensTest::registerBusyOnlyWhileRegistering() {
  RegisterPage page;
  fillRegistration(page);
  // The busy look follows this report alone; the case never submits the form.
  page.setRegistrationRunning(true);
  QVERIFY(page.submitButton()->isLoading());
  QCOMPARE(page.submitButton()->shownText(), "Creating account\u2026");
  page.setRegistrationRunning(false);
  page.showError("Email already exists");
  QVERIFY(!page.submitButton()->isLoading());
  QCOMPARE(page.errorBanner()->message(), "Email already exists");
  // The field keeps its spaces: trimming applies to the values sent, not to what the user sees.
  QCOMPARE(page.firstNameField()->text(), " Ada ");
}

// Every value of the registration form starts at the same x, the country menu's
// included: the same first letters, captured as shown, begin in one column.
void AuthScreensTest::registerValuesShareOneColumn() {
  RegisterPage page;
  // Tall enough to leave room for the whole form, since the capture holds just what the page
  // shows.
  page.resize(1280, 1700);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  page.selectCountry(QStringLiteral("GB"));
  const QString shown = page.countryMenu()->currentText();
  QVERIFY(shown.startsWith(QStringLiteral("United Kingdom")));
  const QList<QLineEdit*> lines{page.firstNameField(), page.lastNameField(),     page.emailField(),   page.phoneField(),
                                page.passwordField(),  page.confirmationField(), page.referralField()};
  for (QLineEdit* line : lines) {
    // Password fields would otherwise draw dots, whose left edge differs from that of a letter.
    line->setEchoMode(QLineEdit::Normal);
    line->setText(shown);
    // Long text in a line edit scrolls to keep the cursor in view. Moving it to the start brings
    // the first letter back to the left edge.
    line->setCursorPosition(0);
  }
  // Takes the focus away from the fields, so that a blinking cursor cannot be mistaken for the
  // first ink of a value.
  page.setFocus();
  QApplication::processEvents();
  // Widget positions are used as pixel positions below, which requires a device pixel ratio of 1.
  const QImage capture = page.grab().toImage();
  // The first dark pixel of the value, above the field's underline.
  auto firstInk = [&](QWidget* field) {
    const QRect r(field->mapTo(&page, QPoint(0, 0)), field->size());
    // Columns form the outer loop, so the first hit is the leftmost dark pixel in any row. The
    // rows stop short of the top and bottom edges to leave out the underline, and a field without
    // dark pixels gives -1.
    for (int x = r.left(); x <= r.right(); ++x)
      for (int y = r.top() + 2; y < r.bottom() - 3; ++y)
        if (qGray(capture.pixel(x, y)) < 110) return x;
    return -1;
  };
  const int column = firstInk(page.countryMenu());
  // Checked first because -1 means no text was found; if every field gave -1, the comparisons
  // below would agree without proving anything.
  QVERIFY(column > 0);
  for (QLineEdit* line : lines) {
    QCOMPARE(firstInk(line), column);
  }
}

void AuthScreensTest::registerCountryShowsItsArrow_data() {
  test::addDesktopScreenRows();
}

// The country menu of the registration form carries the arrow of a drop-down,
// whatever the app's theme (these pages are always light), so it does not pass
// for one more underlined text field.
void AuthScreensTest::registerCountryShowsItsArrow() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  // A failing check returns from the function at once. The guard restores the light theme on that
  // path too, so later cases do not inherit the dark one.
  const auto light = qScopeGuard([] { AppThemeHost::instance().apply(AppThemes::lightTheme()); });
  RegisterPage page;
  fillRegistration(page);
  page.resize(window);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  const QStringList plain = test::dropDownsWithoutArrow(&page);
  // The names of the menus lacking an arrow are joined into the failure message, which shows at
  // once where to look.
  QVERIFY2(plain.isEmpty(), qPrintable(plain.join(QStringLiteral("; "))));
  test::saveScreen(&page, test::desktopScreenName(QStringLiteral("auth_register_country"), window, dark));
}

void AuthScreensTest::resetValidatesUntrimmedText() {
  ForgotPasswordPage page;
  QSignalSpy asked(&page, &ForgotPasswordPage::resetRequested);
  test::type(page.emailField(), " ada@example.com ");
  // The button is content with the address despite the spaces around it, while submit checks the
  // text exactly as typed and refuses. The sign-in page differs: it trims before checking.
  QVERIFY(page.submitButton()->isActionEnabled());
  page.submitButton()->click();
  QCOMPARE(page.emailBox()->errorText(), std::optional<QString>("Enter a valid email address"));
  QCOMPARE(asked.count(), 0);
  test::type(page.emailField(), "ada@example.com");
  emit page.emailField()->returnPressed();
  QCOMPARE(asked.count(), 1);
  QCOMPARE(asked.at(0).at(0).toString(), "ada@example.com");
  // The accepted submit also removes the message left by the refused one.
  QCOMPARE(page.emailBox()->errorText(), std::nullopt);
}

void AuthScreensTest::resetConfirmationAndTryAgain() {
  QWidget window;
  window.resize(500, 800);
  // The stack starts with an empty root page, so pushing the form gives a depth of 2 and leaves
  // something to return to.
  auto* stack = new PageStack(new QWidget, &window);
  stack->resize(window.size());
  auto* page = new ForgotPasswordPage;
  stack->push(page);
  window.show();
  test::type(page->emailField(), "ada@example.com");
  QCOMPARE(page->shell()->shownBrandText(), ForgotPasswordPage::kFormBrand);
  page->setResetRunning(true);
  QVERIFY(page->submitButton()->isLoading());
  page->setResetRunning(false);
  page->showSent();
  QVERIFY(page->isSent());
  QCOMPARE(page->shell()->shownBrandText(), ForgotPasswordPage::kSentBrand);
  // The address comes from the form field, as showSent() is given none.
  QCOMPARE(page->sentToText(), "ada@example.com");
  QVERIFY(page->backToSignInButton()->isVisible());
  page->tryAgainButton()->click();
  QVERIFY(!page->isSent());
  QCOMPARE(page->shell()->shownBrandText(), ForgotPasswordPage::kFormBrand);
  // Trying again returns to the filled form, so the address need not be typed a second time.
  QCOMPARE(page->emailField()->text(), "ada@example.com");
  // Shown once more because the button pressed next belongs to the confirmation.
  page->showSent();
  QCOMPARE(stack->depth(), 2);
  // Nothing here connects the page to the stack, so the page has to find the stack it sits in and
  // leave it by itself. The pointer is not used after this press.
  page->backToSignInButton()->click();
  QCOMPARE(stack->depth(), 1);
}

void AuthScreensTest::resetErrorSnackBar() {
  QWidget window;
  window.resize(500, 800);
  auto* page = new ForgotPasswordPage(&window);
  page->resize(window.size());
  window.show();
  test::type(page->emailField(), "ada@example.com");
  page->showError("User not found");
  // A failed reset is reported in the snack bar, whereas sign-in and registration use a banner.
  // The form stays open with its address.
  QCOMPARE(SnackBarHost::of(page)->currentMessage(), std::optional<QString>("User not found"));
  QVERIFY(!page->isSent());
  QCOMPARE(page->emailField()->text(), "ada@example.com");
  SnackBarHost::of(page)->removeAll();
}

void AuthScreensTest::screens_data() {
  QTest::addColumn<QString>("screen");
  QTest::addColumn<int>("width");
  // The literals become QString here so that the row names can be joined with +. The four screens
  // at two widths give eight rows, such as "login_wide".
  for (const QString screen : {"welcome", "login", "register", "reset"}) {
    // 1280 and 420 lie on either side of both breakpoints, 900 and 960, so each screen is drawn in
    // its two layouts.
    QTest::newRow(qPrintable(screen + "_wide")) << screen << 1280;
    QTest::newRow(qPrintable(screen + "_narrow")) << screen << 420;
  }
}

void AuthScreensTest::screens() {
  QFETCH(QString, screen);
  QFETCH(int, width);
  // Stays null unless one of the names below matches, so a new row in the table also needs its
  // branch here.
  std::unique_ptr<QWidget> page;
  if (screen == "welcome") page = std::make_unique<WelcomePage>();
  if (screen == "login") {
    auto login = std::make_unique<LoginPage>();
    test::type(login->emailField(), "ada@example.com");
    // Puts the error banner into the picture, which a fresh page would not show.
    login->showError("Invalid email or password");
    page = std::move(login);
  }
  if (screen == "register") {
    auto reg = std::make_unique<RegisterPage>();
    fillRegistration(*reg);
    page = std::move(reg);
  }
  if (screen == "reset") page = std::make_unique<ForgotPasswordPage>();
  // The width also picks the height: 1280x800 for the wide picture, 420x860 for the narrow one.
  page->resize(width, width > 900 ? 800 : 860);
  page->show();
  QVERIFY(QTest::qWaitForWindowExposed(page.get()));
  // The hero image is decoded on a worker thread once first painted: the picture waits for it.
  page->grab();
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::sendPostedEvents();
  const QString name = "auth_" + screen + (width > 900 ? "_wide" : "_narrow");
  QVERIFY(!QImage(test::saveScreen(page.get(), name)).isNull());
}

// A wrapped label keeps the heights it measured only while nothing they depend on
// changes: after each change it answers as a plain label set up the same way.
void AuthScreensTest::wrappedLabelHeightsFollowTheirText() {
  const TextStyle style = AppFonts::bodyLarge(Qt::black);
  AuthLabel label(QStringLiteral("Trade global forex and indices"), style);
  label.setWordWrap(true);
  // An ordinary label serves as the yardstick. It needs the same text format, wrapping, font and
  // palette, otherwise its heights would differ for reasons unrelated to kept values.
  QLabel plain(label.text());
  plain.setTextFormat(Qt::PlainText);
  plain.setWordWrap(true);
  plain.setFont(label.font());
  plain.setPalette(label.palette());
  // Applies pending style settings to both now; done later, they could change the font between two
  // measurements.
  label.ensurePolished();
  plain.ensurePolished();
  const auto sameHeights = [&](const char* step) {
    // Width 90 is asked for again after three others, so a height kept from the first time must
    // still be right when the width returns.
    for (int width : {30, 90, 200, 600, 90}) {
      const int expected = plain.heightForWidth(width);
      // Asked twice on purpose of comparison: the first call may have to measure, the second may
      // answer from what was kept, and both must agree with the plain label.
      if (label.heightForWidth(width) != expected || label.heightForWidth(width) != expected) {
        qWarning("%s: width %d gives %d, a plain label %d", step, width, label.heightForWidth(width), expected);
        return false;
      }
    }
    return true;
  };
  QVERIFY(sameHeights("first"));
  const QString longer = QStringLiteral("Trade global forex and indices with instant execution and live charts.");
  label.setText(longer);
  plain.setText(longer);
  QVERIFY(sameHeights("longer text"));
  label.setTextStyle(AppFonts::inter(Qt::black, 700, 30, -0.5));
  // Copied after the new style is set, since the label's font is the source for the plain one.
  plain.setFont(label.font());
  QVERIFY(sameHeights("larger font"));
  // Takes 40 pixels from the width available for text: 50 remain of 90, and nothing remains of 30.
  // Heights kept from before would be too small.
  label.setContentsMargins(10, 4, 30, 4);
  plain.setContentsMargins(10, 4, 30, 4);
  QVERIFY(sameHeights("contents margins"));
  // A label's margin is separate from its contents margins and narrows the text by a further 12
  // pixels, so it has to discard kept heights as well.
  label.setMargin(6);
  plain.setMargin(6);
  QVERIFY(sameHeights("margin"));
  label.setIndent(12);
  plain.setIndent(12);
  QVERIFY(sameHeights("indent"));
  // Checks the other direction: heights must also shrink when the text does.
  label.setText(QStringLiteral("Short"));
  plain.setText(QStringLiteral("Short"));
  QVERIFY(sameHeights("shorter text"));
  // Heights measured for wrapped lines must not survive once wrapping is off.
  label.setWordWrap(false);
  plain.setWordWrap(false);
  QVERIFY(sameHeights("not wrapped"));
}
