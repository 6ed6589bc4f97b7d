/*
 * Drives the profile menu with simulated mouse clicks inside a window with a page stack. A click
 * on a row either pushes a page built by a callback, toggles the theme through a state holder, or
 * opens the sign-out dialog. The tests read the outcome from the stack, the in-memory preferences
 * or the requests recorded by the scripted server. Theme and sign-out changes arrive
 * asynchronously, so the tests wait for a condition after a click instead of comparing at once.
 */
#include "features/profile/profile_menu_test.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "core/storage/in_memory_preferences_store.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/hairline_divider.h"
#include "features/auth/data/datasources/auth_local_data_source_impl.h"
#include "features/auth/data/datasources/auth_remote_data_source.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/forex/presentation/widgets/trade/section_band.h"
#include "features/profile/account_pages_harness.h"
#include "features/profile/presentation/widgets/profile_menu.h"
#include "features/profile/presentation/widgets/profile_switch_item.h"
#include "features/theme/data/theme_local_data_source.h"
#include "features/theme/data/theme_repository_impl.h"
#include "features/theme/presentation/theme_bloc.h"

using namespace qv;

namespace {

const QString kThemeKey = QStringLiteral("CACHED_THEME");
const QString kLogoutPath = QStringLiteral("/api/auth/logout");

// A theme holder over an in-memory store, on a platform of the given brightness.
struct ThemeFixture {
  // Kept here as well as in the data source, so a test can read back what the holder saved.
  std::shared_ptr<InMemoryPreferencesStore> store = std::make_shared<InMemoryPreferencesStore>();
  // Shared with the data source: the fixture is copied into the harness.
  std::shared_ptr<bool> platformDark;
  std::shared_ptr<ThemeBloc> bloc;

  // Without a saved value the key stays absent, which is not the same as saving "system". The
  // value is written before the holder exists, so the first load already finds it.
  explicit ThemeFixture(std::optional<QString> saved = std::nullopt, bool dark = false)
      : platformDark(std::make_shared<bool>(dark)) {
    if (saved) store->setString(kThemeKey, *saved);
    // The closure holds its own share of the flag and reads it at call time, so it stays usable
    // after the fixture it came from is gone.
    auto local =
        std::make_shared<ThemeLocalDataSourceImpl>(store, [dark = platformDark] { return std::optional<bool>(*dark); });
    auto repo = std::make_shared<ThemeRepositoryImpl>(local);
    bloc = makeStateHolder<ThemeBloc>(std::make_shared<GetSavedThemeUseCase>(repo),
                                      std::make_shared<SaveThemeUseCase>(repo),
                                      std::make_shared<GetSystemThemeUseCase>(repo));
  }
  // Sends the load event and waits until the holder reports a loaded theme. The result is false if
  // that does not happen in time, so callers should check it before relying on the theme.
  bool load() {
    bloc->add(ThemeLoadRequested{});
    return test::waitUntil([&] { return std::holds_alternative<ThemeLoaded>(bloc->state()); });
  }
};

// The menu in a window's page stack over the account pages' backend, with a
// real sign-in holder whose sign-out reaches that backend.
struct MenuHarness {
  // Declared first and therefore destroyed last, after the sign-in holder that sends its requests
  // through this backend.
  test::AccountPagesHarness pages;
  ThemeFixture theme;
  std::shared_ptr<AuthBloc> auth;
  QList<ProfileMenuAction> asked;
  ProfileMenu* menu = nullptr;

  explicit MenuHarness(ThemeFixture t = ThemeFixture(), int width = 700) : pages(test::bareProfile(), width) {
    // Store, flag and holder have to be taken over together. The holder writes to the store it was
    // built with, so mixing it with another store would hide its saves from the tests.
    theme.store = t.store;
    theme.platformDark = t.platformDark;
    theme.bloc = t.bloc;
    pages.server().on("POST", kLogoutPath, backend::Reply::json(Json{{"message", "Logged out"}}));
    // The repository uses the same API client as the pages, which is why a sign-out shows up among
    // the requests that the tests count.
    auto repository = std::make_shared<AuthRepositoryImpl>(
        std::make_shared<AuthRemoteDataSourceImpl>(pages.profile.backend.api, pages.profile.backend.clock),
        std::make_shared<AuthLocalDataSourceImpl>(pages.profile.backend.secure,
                                                  std::make_shared<InMemoryPreferencesStore>()));
    auth = makeStateHolder<AuthBloc>(
        std::make_shared<LoginUseCase>(repository), std::make_shared<RegisterUseCase>(repository),
        std::make_shared<LogoutUseCase>(repository), std::make_shared<GetCachedUserUseCase>(repository),
        std::make_shared<CheckAuthStatusUseCase>(repository), std::make_shared<ForgotPasswordUseCase>(repository),
        pages.profile.service);
    // Records which page was asked for and returns a blank one named after the action's number,
    // for example "page2" for the action with value 2. The tests recognise the page on top of the
    // stack by that name.
    menu = new ProfileMenu({.theme = theme.bloc.get(), .auth = auth.get(), .pageFor = [this](ProfileMenuAction a) {
                              asked.append(a);
                              auto* page = new QWidget;
                              page->setObjectName(QStringLiteral("page%1").arg(int(a)));
                              return page;
                            }});
    // Adding the menu to the first page's layout gives it a parent in the window, so it is not
    // deleted here. The stretch below keeps the rows together at the top.
    auto* first = pages.stack->top();
    auto* column = new QVBoxLayout(first);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(menu);
    column->addStretch(1);
  }
  // Waits for running sign-in handlers before the members are destroyed; one still in progress
  // could otherwise outlive the repository and backend it uses.
  ~MenuHarness() {
    test::waitUntil([this] { return auth->runningHandlers() == 0; });
  }
  // Returns null when there is no dialog. A closed dialog can still be found until it is deleted,
  // so callers that need an open one also check its visibility.
  ConfirmDialog* dialog() const { return pages.window.findChild<ConfirmDialog*>(); }
};

// Tells three two-factor cases apart: no record at all, a record whose flag is unset, and a record
// with a definite flag. The flag argument is ignored when the record is left out.
ProfileEntity profileWith(std::optional<int> kycLevel, std::optional<bool> twoFactorEnabled, bool withTwoFactor) {
  ProfileEntity p;
  p.id = QStringLiteral("u1");
  p.kycLevel = kycLevel;
  if (withTwoFactor) p.twoFactor = TwoFactorEntity{.enabled = twoFactorEnabled};
  return p;
}

}  // namespace

// Qt Test calls this after each test function and data row. It puts the dark theme back, since
// tests switch the theme and the next one would otherwise inherit it.
void ProfileMenuTest::cleanup() {
  test::useTheme(true);
}

// A missing level and level 0 both show "VERIFY ID" in blue, while levels 1 and 3 show "VERIFIED
// L1" and "VERIFIED L3" in green. The two-factor badge needs a flag that is explicitly true; a
// record without a flag shows nothing.
void ProfileMenuTest::badges_data() {
  QTest::addColumn<std::optional<ProfileEntity>>("profile");
  QTest::addColumn<QString>("kyc");
  QTest::addColumn<QColor>("kycColor");
  QTest::addColumn<QString>("twoFactor");
  const QColor blue(0xFF1A73E8u), green(0xFF10B981u);
  QTest::newRow("no profile") << std::optional<ProfileEntity>() << "VERIFY ID" << blue << "";
  QTest::newRow("level 0, no two-factor record")
      << std::optional(profileWith(0, std::nullopt, false)) << "VERIFY ID" << blue << "";
  QTest::newRow("level 3, two-factor off")
      << std::optional(profileWith(3, false, true)) << "VERIFIED L3" << green << "";
  QTest::newRow("no level, two-factor on")
      << std::optional(profileWith(std::nullopt, true, true)) << "VERIFY ID" << blue << "ENABLED";
  QTest::newRow("two-factor without a flag")
      << std::optional(profileWith(1, std::nullopt, true)) << "VERIFIED L1" << green << "";
}

void ProfileMenuTest::badges() {
  QFETCH(std::optional<ProfileEntity>, profile);
  QFETCH(QString, kyc);
  QFETCH(QColor, kycColor);
  QFETCH(QString, twoFactor);
  MenuHarness h;
  h.menu->setProfile(profile);
  QCOMPARE(h.menu->row(ProfileMenuAction::kyc)->badgeText(), kyc);
  QCOMPARE(h.menu->row(ProfileMenuAction::kyc)->badgeColor(), kycColor);
  QCOMPARE(h.menu->row(ProfileMenuAction::twoFactor)->badgeText(), twoFactor);
  // The colour is compared only when a badge is expected, because an empty badge has no colour
  // worth fixing.
  if (!twoFactor.isEmpty()) QCOMPARE(h.menu->row(ProfileMenuAction::twoFactor)->badgeColor(), QColor(0xFF10B981u));
}

void ProfileMenuTest::menuOrderAndPages() {
  MenuHarness h;
  QStringList bands;
  for (SectionBand* band : h.menu->bands()) bands.append(band->label());
  QCOMPARE(bands, (QStringList{"ACCOUNT & SECURITY", "TERMINAL PREFERENCES", "SUPPORT & SESSION"}));
  QStringList titles;
  for (Mt5ProfileRow* row : h.menu->rows()) titles.append(row->title());
  QCOMPARE(titles, (QStringList{"Personal Information", "Identity Verification (KYC)", "Trading Accounts & Wallet",
                                "Password & Security", "Two-Factor Authentication (2FA)", "Dark Terminal Theme",
                                "Notifications & Price Alerts", "Market News & Analysis", "Support Desk & Tickets",
                                "Sign Out"}));
  // Every band's rows stand under it, in order, and a divider follows the last row of the menu.
  auto* column = qobject_cast<QVBoxLayout*>(h.menu->layout());
  QVERIFY(column);
  // The second band comes directly after the last row of the first section, with no other layout
  // item between them.
  QCOMPARE(column->indexOf(h.menu->bands()[1]), column->indexOf(h.menu->row(ProfileMenuAction::twoFactor)) + 1);
  QVERIFY(qobject_cast<HairlineDivider*>(column->itemAt(column->count() - 1)->widget()));
  QCOMPARE(h.menu->row(ProfileMenuAction::signOut)->titleColor(), QColor(0xFFD93025u));

  // Each page row pushes the page its owner builds for it.
  const QList<ProfileMenuAction> pushing{ProfileMenuAction::editProfile, ProfileMenuAction::kyc,
                                         ProfileMenuAction::wallet,      ProfileMenuAction::security,
                                         ProfileMenuAction::twoFactor,   ProfileMenuAction::notifications,
                                         ProfileMenuAction::news,        ProfileMenuAction::support};
  for (ProfileMenuAction action : pushing) {
    Mt5ProfileRow* row = h.menu->row(action);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    QCOMPARE(h.asked.last(), action);
    QCOMPARE(h.pages.stack->top()->objectName(), QStringLiteral("page%1").arg(int(action)));
    h.pages.stack->pop();
    // The next click needs the menu's page back on top, and the pop may not be finished when the
    // call returns.
    QVERIFY(test::waitUntil([&] { return h.pages.stack->top()->findChild<ProfileMenu*>() == h.menu; }));
  }
  // Comparing the whole list also catches a page that was requested twice for one click.
  QCOMPARE(h.asked, pushing);
}

// The switch follows the saved choice and not the platform: "light" on a dark platform is off,
// "dark" on a light one is on. The last column is the value expected in the store after one click.
void ProfileMenuTest::themeRow_data() {
  QTest::addColumn<std::optional<QString>>("saved");
  QTest::addColumn<bool>("platformDark");
  QTest::addColumn<bool>("switchOn");
  QTest::addColumn<QString>("subtitle");
  QTest::addColumn<QString>("afterToggle");
  QTest::newRow("saved dark") << std::optional<QString>("dark") << false << true << "MT5 Dark theme active"
                              << "light";
  QTest::newRow("saved light") << std::optional<QString>("light") << true << false << "MT5 Light theme active"
                               << "dark";
  // Kept as the terminal has it: "system" shows off even on a dark platform, and a flip makes it light.
  QTest::newRow("saved system on a dark platform")
      << std::optional<QString>("system") << true << false << "MT5 Light theme active"
      << "light";
}

void ProfileMenuTest::themeRow() {
  QFETCH(std::optional<QString>, saved);
  QFETCH(bool, platformDark);
  QFETCH(bool, switchOn);
  QFETCH(QString, subtitle);
  QFETCH(QString, afterToggle);
  MenuHarness h(ThemeFixture(saved, platformDark));
  QVERIFY(h.theme.load());
  Mt5ProfileRow* row = h.menu->row(ProfileMenuAction::theme);
  QCOMPARE(row->toggle()->isChecked(), switchOn);
  QCOMPARE(row->subtitle(), subtitle);
  QCOMPARE(row->icon(), switchOn ? QStringLiteral("dark_mode") : QStringLiteral("light_mode"));
  // The switch's own value is not used: the toggle decides.
  QTest::mouseClick(row->toggle(), Qt::LeftButton);
  // Two separate effects are awaited, the saved value and the switch. Both come from the holder,
  // so neither is certain right after the click.
  QVERIFY(test::waitUntil([&] { return h.theme.store->getString(kThemeKey) == afterToggle; }));
  QVERIFY(test::waitUntil([&] { return row->toggle()->isChecked() == (afterToggle == u"dark"); }));
  QCOMPARE(row->subtitle(),
           afterToggle == u"dark" ? QStringLiteral("MT5 Dark theme active") : QStringLiteral("MT5 Light theme active"));
  QVERIFY(h.asked.isEmpty());
}

// The shown theme is dark while the saved one is light, so the two sources disagree and the switch
// reveals which one is in use: on before loading, off afterwards.
void ProfileMenuTest::themeRowActsOnTheGivenHolder() {
  // Before the holder has loaded, the shown theme's brightness decides.
  test::useTheme(true);
  MenuHarness h(ThemeFixture(QStringLiteral("light")));
  Mt5ProfileRow* row = h.menu->row(ProfileMenuAction::theme);
  QVERIFY(row->toggle()->isChecked());
  QVERIFY(h.theme.load());
  QVERIFY(!row->toggle()->isChecked());
  // A click anywhere on the row toggles the holder handed in.
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
  QVERIFY(test::waitUntil([&] { return h.theme.store->getString(kThemeKey) == u"dark"; }));
  QVERIFY(std::get<ThemeLoaded>(h.theme.bloc->state()).themeType == AppThemeType::dark);
}

// Goes through the dialog twice, first cancelling and then confirming, and counts the logout
// requests to show that only the confirmation sends one.
void ProfileMenuTest::signOutAsksFirst() {
  MenuHarness h;
  Mt5ProfileRow* row = h.menu->row(ProfileMenuAction::signOut);
  QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
  QVERIFY(test::waitUntil([&] { return h.dialog() != nullptr; }));
  ConfirmDialog* dialog = h.dialog();
  QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Sign Out"));
  QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
  QVERIFY(dialog->findChild<QLabel*>(QString(), Qt::FindChildrenRecursively));
  QStringList texts;
  for (QLabel* label : dialog->findChildren<QLabel*>()) texts.append(label->text());
  QVERIFY(texts.contains(QStringLiteral("Sign Out of Terminal")));
  QVERIFY(texts.contains(QStringLiteral("Are you sure you want to disconnect your trading session?")));
  test::saveScreen(&h.pages.window, QStringLiteral("profile_menu_sign_out_dialog_dark_700"));

  // Cancel sends nothing.
  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
  // Either outcome counts as closed: the dialog is already deleted, or it is hidden and awaiting
  // deletion.
  QVERIFY(test::waitUntil([&] { return h.dialog() == nullptr || !h.dialog()->isVisible(); }));
  // The absence of a request cannot be waited for, so this pause gives one sent by mistake the
  // time to arrive. The pause near the end does the same for a second logout.
  QTest::qWait(50);
  QVERIFY(h.pages.server().requestsTo(kLogoutPath).isEmpty());

  // Sign Out closes the dialog and signs out once.
  QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
  // Visibility is part of the condition so that the cancelled dialog, if it still exists, is not
  // mistaken for the new one.
  QVERIFY(test::waitUntil([&] { return h.dialog() != nullptr && h.dialog()->isVisible(); }));
  QTest::mouseClick(h.dialog()->confirmButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return h.pages.server().requestsTo(kLogoutPath).size() == 1; }));
  QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthUnauthenticated>(h.auth->state()); }));
  QTest::qWait(50);
  QCOMPARE(h.pages.server().requestsTo(kLogoutPath).size(), 1);
}

// Saves four pictures, two themes at two widths, with names such as "profile_menu_dark_700". The
// pictures are not compared with anything here; the test fails only if the theme does not load.
// The saved choice matches the shown theme, so the switch agrees with the colours around it.
void ProfileMenuTest::screens() {
  for (const bool dark : {false, true}) {
    for (const int width : {700, 1400}) {
      test::useTheme(dark);
      MenuHarness h(ThemeFixture(dark ? QStringLiteral("dark") : QStringLiteral("light")), width);
      QVERIFY(h.theme.load());
      h.menu->setProfile(profileWith(3, true, true));
      // Lets pending layout and paint work finish, so the picture shows the badges that were just
      // set.
      QCoreApplication::processEvents();
      test::saveScreen(&h.pages.window, QStringLiteral("profile_menu_%1_%2").arg(dark ? "dark" : "light").arg(width));
    }
  }
}
