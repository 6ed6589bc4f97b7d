/*
 * Tests the settings state holder and the provider that creates it, on a manual clock and a
 * scripted repository. An event added to the bloc calls the repository through the use case, and
 * the resulting states are recorded or read back. With no delay scripted, the answer arrives
 * before add() returns, so states can be checked on the next line. Timeouts and periodic refreshes
 * happen only when a test advances the clock.
 */
#include "features/settings/settings_bloc_test.h"

#include <QSignalSpy>
#include <QTest>

#include "features/settings/presentation/bloc/settings_bloc.h"
#include "features/settings/presentation/widgets/settings_provider.h"
#include "support/test_support.h"

using namespace qv;

namespace {

// Answers after `delayMs` on the clock with the scripted result.
class ScriptedSettingsRepository : public SettingsRepository {
 public:
  explicit ScriptedSettingsRepository(Clock& clock) : clock_(clock) {}

  QCoro::Task<Result<SettingsEntity>> getSettings(GetSettingsParams params) override {
    calls.append(params);
    // The delay and the answer are copied before the wait, so changing them later affects only
    // later calls. With a delay of 0 the coroutine never suspends and finishes within the call.
    const qint64 wait = delayMs;
    Result<SettingsEntity> answer = next;
    if (wait > 0) co_await clock_.delay(wait);
    co_return answer;
  }
  bool isSettingsCached() override { return false; }
  std::optional<QDateTime> getCachedTimestamp() override { return std::nullopt; }

  Result<SettingsEntity> next = SettingsEntity{{{"brand", "qv"}}, {"forex", "p2p"}, {}};
  qint64 delayMs = 0;
  QList<GetSettingsParams> calls;

 private:
  Clock& clock_;
};

// Member order matters: the repository and the bloc are built with a reference to the clock, so
// the clock comes first and is destroyed last.
struct BlocHarness {
  ManualClock clock;
  std::shared_ptr<ScriptedSettingsRepository> repository = std::make_shared<ScriptedSettingsRepository>(clock);
  std::shared_ptr<SettingsBloc> bloc =
      makeStateHolder<SettingsBloc>(std::make_shared<GetSettingsUseCase>(repository), clock);
  QList<SettingsState> seen;

  BlocHarness() {
    // Connected after the bloc is built, so its initial state is not in the list; the first entry
    // is the first change.
    QObject::connect(bloc.get(), &StateHolderBase::changed, [this] { seen.append(bloc->state()); });
  }
};

}  // namespace

void SettingsBlocTest::firstLoad() {
  BlocHarness h;
  QVERIFY(SettingsBloc::isPreparing(h.bloc->state()));
  h.bloc->add(SettingsLoadRequested{});
  QCOMPARE(h.seen.size(), 2);
  QCOMPARE(h.seen[0], SettingsState(SettingsLoading{"Loading settings..."}));
  const auto& loaded = std::get<SettingsLoaded>(h.seen[1]);
  QVERIFY(!loaded.isFallback);
  QCOMPARE(loaded.settings.settings.value("brand"), QString("qv"));
  // The second flag is false for a first load and true for a refresh, as the refresh test below
  // shows.
  QCOMPARE(h.repository->calls.first(), (GetSettingsParams{true, false}));
  QVERIFY(!SettingsBloc::isPreparing(h.bloc->state()));
  QCOMPARE(h.clock.activeTimers(), 0);  // the limit is dropped with the answer
}

void SettingsBlocTest::failureShowsItsMessage() {
  BlocHarness h;
  h.repository->next = fail(ServerFailure("Server error and no cached data: x"));
  h.bloc->add(SettingsLoadRequested{});
  QCOMPARE(h.bloc->state(), SettingsState(SettingsError{"Server error and no cached data: x"}));
  // An error still opens the shell.
  QVERIFY(!SettingsBloc::isPreparing(h.bloc->state()));
}

void SettingsBlocTest::slowFirstLoadFallsBackAfter22s() {
  BlocHarness h;
  // The repository answers at 25 s, past the 22 s limit. At 21,999 ms the bloc is still loading,
  // one more millisecond brings the fallback, and a further 3,000 ms brings the answer, which is
  // dropped.
  h.repository->delayMs = 25'000;
  h.bloc->add(SettingsLoadRequested{});
  h.clock.advance(21'999);
  QCOMPARE(h.bloc->state(), SettingsState(SettingsLoading{"Loading settings..."}));
  h.clock.advance(1);
  const auto fallback = std::get<SettingsLoaded>(h.bloc->state());
  QVERIFY(fallback.isFallback);
  QVERIFY(fallback.settings.settings.isEmpty());
  QCOMPARE(fallback.settings.extensions, QStringList({"forex"}));
  // The real answer arrives later and leaves the state alone.
  h.clock.advance(3'000);
  // No running handler means that the late answer has been taken in, so the check below does not
  // pass merely because it came too early.
  QCOMPARE(h.bloc->runningHandlers(), 0);
  QVERIFY(std::get<SettingsLoaded>(h.bloc->state()).isFallback);
}

void SettingsBlocTest::refreshKeepsStateOnFailure() {
  BlocHarness h;
  h.bloc->add(SettingsLoadRequested{});
  const SettingsState loaded = h.bloc->state();
  h.repository->next = fail(ServerFailure("down"));
  h.bloc->add(SettingsRefreshRequested{});
  // A failed refresh keeps the settings already shown, while a failed first load gives an error
  // state.
  QCOMPARE(h.bloc->state(), loaded);
  QCOMPARE(h.repository->calls.last(), (GetSettingsParams{true, true}));

  h.repository->next = SettingsEntity{{{"brand", "new"}}, {}, {}};
  h.bloc->add(SettingsRefreshRequested{});
  QCOMPARE(std::get<SettingsLoaded>(h.bloc->state()).settings.settings.value("brand"), QString("new"));
  QCOMPARE(h.seen.size(), 3);  // loading, loaded, refreshed: no loading state for a refresh
}

void SettingsBlocTest::providerLoadsOnShowAndRefreshesEvery300s() {
  ManualClock clock;
  auto repository = std::make_shared<ScriptedSettingsRepository>(clock);
  auto useCase = std::make_shared<GetSettingsUseCase>(repository);
  int made = 0;
  {
    // The provider gets a factory, not a bloc, and calls it on the first show. The counter proves
    // that hiding and showing again does not call it a second time.
    SettingsProvider provider(
        [&] {
          ++made;
          return makeStateHolder<SettingsBloc>(useCase, clock);
        },
        clock);
    QVERIFY(!provider.bloc());
    provider.show();
    QVERIFY(provider.bloc());
    QCOMPARE(repository->calls.size(), 1);
    provider.hide();
    provider.show();  // shown again: the same holder, no second load
    QCOMPARE(made, 1);
    // The refresh is due at exactly 300,000 ms: one millisecond earlier there is still only the
    // first load.
    clock.advance(299'999);
    QCOMPARE(repository->calls.size(), 1);
    clock.advance(1);
    QCOMPARE(repository->calls.size(), 2);
    QCOMPARE(repository->calls.last(), (GetSettingsParams{true, true}));
    clock.advance(300'000);
    QCOMPARE(repository->calls.size(), 3);
  }
  // Removed at sign-out: no more refreshes.
  clock.advance(600'000);
  QCOMPARE(repository->calls.size(), 3);
}
