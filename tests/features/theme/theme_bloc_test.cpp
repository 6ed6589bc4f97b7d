/*
 * Checks the theme setting from the stored text up to the state that decides light or dark.
 * ThemeLocalDataSourceImpl reads and writes the preference, ThemeRepositoryImpl turns its
 * exceptions into failures, and ThemeBloc turns events into states through the use cases.
 * ThemeDataTest covers the first two directly, while ThemeBlocTest runs the whole chain through
 * Fixture, where a load has to come before a toggle or reset. The last test wires the same parts
 * through ServiceRegistry over a real file.
 */
#include "features/theme/presentation/theme_bloc.h"

#include <QTest>

#include "core/errors/exceptions.h"
#include "core/storage/file_preferences_store.h"
#include "core/storage/in_memory_preferences_store.h"
#include "features/theme/data/theme_repository_impl.h"
#include "features/theme/theme_registrations.h"
#include "injection/service_registry.h"
#include "support/test_support.h"

using namespace qv;

namespace {

// The preference key under which the data source keeps the theme as text; tests write it directly
// to prepare a saved value.
const QString kKey = QStringLiteral("CACHED_THEME");

// A store whose reads fail as a broken file would.
class FailingReadStore : public InMemoryPreferencesStore {
 public:
  // Reads of the saved theme pass through value(), so this one override is enough to make them
  // fail.
  std::optional<PreferenceValue> value(const QString&) const override { throw std::runtime_error("disk"); }
};

// Wires a bloc over a store and a pretended platform brightness. It starts in ThemeInitial; a test
// that needs a saved value sets it in the store before calling load().
struct Fixture {
  std::shared_ptr<PreferencesStore> store;
  // What the platform reports: true for dark, false for light, nullopt when it cannot be read.
  std::optional<bool> platformDark = true;
  std::shared_ptr<ThemeBloc> bloc;

  explicit Fixture(std::shared_ptr<PreferencesStore> s = std::make_shared<InMemoryPreferencesStore>(),
                   std::optional<bool> dark = true)
      : store(std::move(s)), platformDark(dark) {
    // The callback captures this and reads platformDark at the time of the call, so the Fixture
    // must stay where it was built for as long as the bloc is used.
    auto local = std::make_shared<ThemeLocalDataSourceImpl>(store, [this] { return platformDark; });
    auto repo = std::make_shared<ThemeRepositoryImpl>(local);
    bloc = makeStateHolder<ThemeBloc>(std::make_shared<GetSavedThemeUseCase>(repo),
                                      std::make_shared<SaveThemeUseCase>(repo),
                                      std::make_shared<GetSystemThemeUseCase>(repo));
  }
  // The cast is unchecked. It holds because the stores passed to Fixture are
  // InMemoryPreferencesStore or derived from it; another kind of store must not be used with this
  // method.
  InMemoryPreferencesStore& memory() { return static_cast<InMemoryPreferencesStore&>(*store); }
  void load() {
    bloc->add(ThemeLoadRequested{});
    // An error ends the wait as well, so a test with a failing store goes on to check the error
    // and does not run into the timeout.
    QVERIFY(test::waitUntil([&] {
      return std::holds_alternative<ThemeLoaded>(bloc->state()) || std::holds_alternative<ThemeError>(bloc->state());
    }));
  }
  // Throws std::bad_variant_access unless the state is ThemeLoaded.
  ThemeLoaded loaded() const { return std::get<ThemeLoaded>(bloc->state()); }
};

}  // namespace

class ThemeDataTest : public QObject {
  Q_OBJECT
 private slots:
  // The stored text must match exactly, case included. "Light", an unknown word and an empty
  // string fall back to dark and do not raise an error.
  void savedThemeParsesExactly_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("light") << "light" << int(AppThemeType::light);
    QTest::newRow("dark") << "dark" << int(AppThemeType::dark);
    QTest::newRow("system") << "system" << int(AppThemeType::system);
    QTest::newRow("other case") << "Light" << int(AppThemeType::dark);
    QTest::newRow("unknown") << "sepia" << int(AppThemeType::dark);
    QTest::newRow("empty") << "" << int(AppThemeType::dark);
  }
  void savedThemeParsesExactly() {
    QFETCH(QString, stored);
    QFETCH(int, expected);
    auto store = std::make_shared<InMemoryPreferencesStore>();
    store->setString(kKey, stored);
    ThemeLocalDataSourceImpl local(store);
    QCOMPARE(int(local.getSavedTheme()), expected);
  }

  void nothingStoredOrAnotherTypeIsDark() {
    auto store = std::make_shared<InMemoryPreferencesStore>();
    ThemeLocalDataSourceImpl local(store);
    QCOMPARE(local.getSavedTheme(), AppThemeType::dark);
    // A value of another type under the key counts as no saved theme, so it gives dark just as a
    // missing one does.
    store->setBool(kKey, true);
    QCOMPARE(local.getSavedTheme(), AppThemeType::dark);
  }

  // An unreadable platform counts as dark, the same default as for a missing saved theme.
  void systemThemeFollowsThePlatform_data() {
    QTest::addColumn<int>("platform");  // -1 unreadable, 0 light, 1 dark
    QTest::addColumn<int>("expected");
    QTest::newRow("light") << 0 << int(AppThemeType::light);
    QTest::newRow("dark") << 1 << int(AppThemeType::dark);
    QTest::newRow("unreadable") << -1 << int(AppThemeType::dark);
  }
  void systemThemeFollowsThePlatform() {
    QFETCH(int, platform);
    QFETCH(int, expected);
    ThemeLocalDataSourceImpl local(std::make_shared<InMemoryPreferencesStore>(), [platform]() -> std::optional<bool> {
      if (platform < 0) return std::nullopt;
      return platform == 1;
    });
    QCOMPARE(int(local.getSystemTheme()), expected);
    // A reader that throws must end in the same dark default as one that returns nullopt; the
    // exception does not get out of getSystemTheme().
    ThemeLocalDataSourceImpl throwing(std::make_shared<InMemoryPreferencesStore>(),
                                      []() -> std::optional<bool> { throw std::runtime_error("no platform"); });
    QCOMPARE(throwing.getSystemTheme(), AppThemeType::dark);
  }

  void storeFailuresBecomeCacheFailures() {
    auto failing = std::make_shared<InMemoryPreferencesStore>();
    failing->failWrites = true;
    // The repository does not let a store's failure escape: it comes back as a Result that tests
    // false and holds a Cache failure with a fixed message.
    ThemeRepositoryImpl repo(std::make_shared<ThemeLocalDataSourceImpl>(failing));
    const Result<void> saved = test::await(repo.saveTheme(AppThemeType::light));
    QVERIFY(!saved);
    QVERIFY(saved.error().is(Failure::Kind::Cache));
    QCOMPARE(saved.error().message(), "Failed to save theme");

    // For reads the thrown text "disk" is replaced by the repository's own message, so callers see
    // the same wording whatever went wrong below.
    ThemeRepositoryImpl broken(std::make_shared<ThemeLocalDataSourceImpl>(std::make_shared<FailingReadStore>()));
    const Result<AppThemeType> read = test::await(broken.getSavedTheme());
    QVERIFY(!read);
    QVERIFY(read.error().is(Failure::Kind::Cache));
    QCOMPARE(read.error().message(), "Failed to get saved theme");
  }

  void saveWritesTheText() {
    auto store = std::make_shared<InMemoryPreferencesStore>();
    ThemeRepositoryImpl repo(std::make_shared<ThemeLocalDataSourceImpl>(store));
    QVERIFY(test::await(repo.saveTheme(AppThemeType::system)));
    // The store holds the theme's name as text, the same form that savedThemeParsesExactly reads
    // back.
    QCOMPARE(store->getString(kKey), QStringLiteral("system"));
  }
};

class ThemeBlocTest : public QObject {
  Q_OBJECT
 private slots:
  void nothingStoredLoadsDarkAndWritesNothing() {
    Fixture f;
    QVERIFY(std::holds_alternative<ThemeInitial>(f.bloc->state()));
    f.load();
    QCOMPARE(f.loaded().themeType, AppThemeType::dark);
    QVERIFY(ThemeBloc::themeFor(f.bloc->state()).isDark());
    // Dark is only assumed here, not saved: loading must leave the store untouched.
    QVERIFY(!f.store->containsKey(kKey));
  }

  void loadPassesThroughLoading() {
    Fixture f;
    QList<ThemeState> seen;
    // Connected after the bloc is built, so ThemeInitial is not in the list. The state is copied
    // at each change, because the bloc's own state moves on.
    connect(f.bloc.get(), &StateHolderBase::changed, this, [&] { seen << f.bloc->state(); });
    f.load();
    QCOMPARE(seen.size(), 2);
    QVERIFY(std::holds_alternative<ThemeLoading>(seen[0]));
    QVERIFY(std::holds_alternative<ThemeLoaded>(seen[1]));
  }

  void wrongCaseLoadsDark() {
    Fixture f;
    f.store->setString(kKey, QStringLiteral("Light"));
    f.load();
    QCOMPARE(f.loaded().themeType, AppThemeType::dark);
    QVERIFY(ThemeBloc::themeFor(f.bloc->state()).isDark());
  }

  // With "system" saved, the state keeps the choice and the platform's brightness side by side:
  // themeType stays system while systemTheme is light, and the look follows the latter.
  void systemOnALightPlatformIsLightAndToggleStoresLight() {
    Fixture f(std::make_shared<InMemoryPreferencesStore>(), false);
    f.store->setString(kKey, QStringLiteral("system"));
    f.load();
    // The extra parentheses are needed because the preprocessor would split the macro's arguments
    // at the comma inside the braces.
    QCOMPARE(f.loaded(), (ThemeLoaded{AppThemeType::system, AppThemeType::light}));
    QVERIFY(!ThemeBloc::themeFor(f.bloc->state()).isDark());
    // The look is already light, and the toggle still goes to light: it replaces "system" with a
    // fixed choice and does not invert what is on screen.
    f.bloc->add(ThemeToggleRequested{});
    QVERIFY(test::waitUntil([&] { return f.loaded().themeType == AppThemeType::light; }));
    QCOMPARE(f.store->getString(kKey), QStringLiteral("light"));
    QCOMPARE(f.loaded().systemTheme, AppThemeType::light);  // not read again
  }

  // The toggle looks at the saved type alone. Light becomes dark; dark and system both become
  // light, whichever brightness the platform has.
  void toggleFollowsTheRules_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("platformDark");
    QTest::addColumn<QString>("after");
    QTest::newRow("light to dark") << "light" << false << "dark";
    QTest::newRow("dark to light") << "dark" << true << "light";
    QTest::newRow("system on dark platform to light") << "system" << true << "light";
    QTest::newRow("system on light platform to light") << "system" << false << "light";
  }
  void toggleFollowsTheRules() {
    QFETCH(QString, stored);
    QFETCH(bool, platformDark);
    QFETCH(QString, after);
    Fixture f(std::make_shared<InMemoryPreferencesStore>(), platformDark);
    f.store->setString(kKey, stored);
    f.load();
    f.bloc->add(ThemeToggleRequested{});
    // Waits for the text to reach the store, then checks that the state agrees with it.
    QVERIFY(test::waitUntil([&] { return f.store->getString(kKey) == after; }));
    QCOMPARE(themeTypeText(f.loaded().themeType), after);
  }

  // Pure mapping, with no bloc or store. For "system" the recorded brightness decides, and a
  // missing one counts as light; before a load and after an error the look is dark.
  void systemThemeMapsByRecordedBrightness() {
    QVERIFY(ThemeBloc::themeFor(ThemeLoaded{AppThemeType::system, AppThemeType::dark}).isDark());
    QVERIFY(!ThemeBloc::themeFor(ThemeLoaded{AppThemeType::system, std::nullopt}).isDark());
    QVERIFY(ThemeBloc::themeFor(ThemeInitial{}).isDark());
    QVERIFY(ThemeBloc::themeFor(ThemeError{CacheFailure("x")}).isDark());
    // The second argument counts where no theme is loaded, as in the ThemeInitial case below. Once
    // one is loaded the saved type decides: dark is on in spite of false, and system is off in
    // spite of true.
    QVERIFY(ThemeBloc::darkSwitchOn(ThemeLoaded{AppThemeType::dark, {}}, false));
    QVERIFY(!ThemeBloc::darkSwitchOn(ThemeLoaded{AppThemeType::system, AppThemeType::light}, false));
    // A saved "system" leaves the switch off even on a dark platform.
    QVERIFY(!ThemeBloc::darkSwitchOn(ThemeLoaded{AppThemeType::system, AppThemeType::dark}, true));
    QVERIFY(ThemeBloc::darkSwitchOn(ThemeInitial{}, true));
  }

  void toggleOrResetBeforeLoadIsIgnored() {
    Fixture f;
    f.bloc->add(ThemeToggleRequested{});
    f.bloc->add(ThemeResetToSystemRequested{});
    // Runs what the two events may have queued, so that a wrong reaction would show in the checks
    // below.
    QCoreApplication::processEvents();
    QVERIFY(std::holds_alternative<ThemeInitial>(f.bloc->state()));
    QVERIFY(!f.store->containsKey(kKey));
  }

  void failedSaveIsAnErrorThatEndsToggles() {
    Fixture f;
    f.store->setString(kKey, QStringLiteral("dark"));
    f.load();
    // Writes start to fail after the load, so the toggle itself is what breaks. The stored "dark"
    // must survive the failed save.
    f.memory().failWrites = true;
    f.bloc->add(ThemeToggleRequested{});
    QVERIFY(test::waitUntil([&] { return std::holds_alternative<ThemeError>(f.bloc->state()); }));
    QCOMPARE(std::get<ThemeError>(f.bloc->state()).failure.message(), "Failed to save theme");
    QCOMPARE(f.store->getString(kKey), QStringLiteral("dark"));
    QVERIFY(ThemeBloc::themeFor(f.bloc->state()).isDark());
    // Writes work again, so if the next toggle changes nothing, that is due to the error state and
    // not to the store.
    f.memory().failWrites = false;
    f.bloc->add(ThemeToggleRequested{});
    QCoreApplication::processEvents();
    QVERIFY(std::holds_alternative<ThemeError>(f.bloc->state()));
    f.load();  // a new load recovers
    QCOMPARE(f.loaded().themeType, AppThemeType::dark);
  }

  void failedReadIsAnError() {
    Fixture f(std::make_shared<FailingReadStore>());
    f.load();
    QVERIFY(std::holds_alternative<ThemeError>(f.bloc->state()));
    QCOMPARE(std::get<ThemeError>(f.bloc->state()).failure.message(), "Failed to get saved theme");
  }

  void resetAndChangeSaveTheType() {
    Fixture f(std::make_shared<InMemoryPreferencesStore>(), false);
    // Sent without load(), unlike a toggle, which is ignored at this point. The resulting state
    // also holds the platform's brightness, light in this fixture.
    f.bloc->add(ThemeChangeRequested{AppThemeType::light});  // loads first
    QVERIFY(test::waitUntil([&] { return f.store->getString(kKey) == QStringLiteral("light"); }));
    QCOMPARE(f.loaded(), (ThemeLoaded{AppThemeType::light, AppThemeType::light}));
    f.bloc->add(ThemeResetToSystemRequested{});
    QVERIFY(test::waitUntil([&] { return f.store->getString(kKey) == QStringLiteral("system"); }));
    QCOMPARE(f.loaded().themeType, AppThemeType::system);
  }

  void savedThemeSurvivesARestart() {
    // An empty JSON object, so the first run starts with no saved theme and loads dark. After one
    // toggle the file should hold light, which the second run could not get from the default.
    const QString path = test::writeTempFile("{}", QStringLiteral("preferences.json"));
    {
      // The inner scope ends the first registry, its store and its bloc before the second run
      // starts, so the theme can reach that run through the file alone.
      ServiceRegistry r;
      r.registerLazySingleton<PreferencesStore>([path] { return std::make_shared<FilePreferencesStore>(path); });
      registerTheme(r);
      auto bloc = r.get<ThemeBloc>();
      bloc->add(ThemeLoadRequested{});
      QVERIFY(test::waitUntil([&] { return std::holds_alternative<ThemeLoaded>(bloc->state()); }));
      bloc->add(ThemeToggleRequested{});
      QVERIFY(test::waitUntil([&] { return std::get<ThemeLoaded>(bloc->state()).themeType == AppThemeType::light; }));
    }
    // The next run: a new store object over the same file, a fresh registry and holder.
    ServiceRegistry r;
    r.registerLazySingleton<PreferencesStore>([path] { return std::make_shared<FilePreferencesStore>(path); });
    registerTheme(r);
    auto bloc = r.get<ThemeBloc>();
    QVERIFY(bloc != r.get<ThemeBloc>());  // built anew at each lookup
    bloc->add(ThemeLoadRequested{});
    QVERIFY(test::waitUntil([&] { return std::holds_alternative<ThemeLoaded>(bloc->state()); }));
    QCOMPARE(std::get<ThemeLoaded>(bloc->state()).themeType, AppThemeType::light);
  }
};

// Runs both test classes from one main. They are declared in a .cpp file with Q_OBJECT, so the moc
// output has to be included after them below.
QV_TEST_MAIN_CORE(ThemeDataTest, ThemeBlocTest)
#include "theme_bloc_test.moc"
