#pragma once
// The backend's public settings for the signed-in shell. The first load is limited
// to 22 s: after that the shell opens on the minimal forex bootstrap, a late
// answer is only stored and a late failure is reported as a quiet one.

#include <memory>

#include "core/state/state_holder.h"
#include "core/time/clock.h"
#include "features/settings/domain/usecases/get_settings_usecase.h"
#include "features/settings/presentation/bloc/settings_state.h"

namespace qv {

class SettingsBloc : public Bloc<SettingsEvent, SettingsState> {
  Q_OBJECT
 public:
  static constexpr qint64 kFirstLoadLimitMs = 22'000;

  explicit SettingsBloc(std::shared_ptr<GetSettingsUseCase> getSettings, Clock& clock = Clock::system());

  // True while the shell should show its loading page.
  static bool isPreparing(const SettingsState& state);
  // True while the state holds no settings from the server or its stored copy:
  // a failed load, or the bootstrap shown after a slow first answer.
  static bool lacksServerSettings(const SettingsState& state);

 signals:
  // A load whose outcome the state does not show failed (a refresh, or a first
  // load that answered after the fallback); the state stays as it was.
  void quietLoadFailed();

 protected:
  QCoro::Task<void> handle(SettingsEvent event) override;

 private:
  QCoro::Task<void> loadWithLimit();
  QCoro::Task<void> refresh();
  QCoro::Task<void> reload();

  std::shared_ptr<GetSettingsUseCase> getSettings_;
  Clock& clock_;
};

}  // namespace qv
