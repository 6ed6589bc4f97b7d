/*
 * Creates the settings holder on first show and drives it from three sides: the first load, a
 * periodic refresh timer and a retry schedule fed by the holder's state and its quiet failures.
 */
#include "features/settings/presentation/widgets/settings_provider.h"

#include <QVBoxLayout>

#include "core/async/retry_schedule.h"
#include "features/settings/presentation/bloc/settings_bloc.h"

namespace qv {

SettingsProvider::SettingsProvider(BlocFactory makeBloc, Clock& clock, QWidget* parent)
    : QWidget(parent), makeBloc_(std::move(makeBloc)), clock_(clock) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
}

SettingsProvider::~SettingsProvider() = default;

void SettingsProvider::setChild(QWidget* child) {
  layout()->addWidget(child);
}

void SettingsProvider::start() {
  if (bloc_) return;
  // The factory must return a holder, since the result is used below without a null check.
  bloc_ = makeBloc_();
  // A failed load is asked for again quietly: the shell keeps its tabs meanwhile.
  retry_ = new RetrySchedule(
      clock_, [this] { bloc_->add(SettingsRefreshRequested{}); }, this);
  // Both connections are made before the first event is added, so no outcome of that load can be
  // missed.
  connect(bloc_.get(), &StateHolderBase::changed, this, [this] {
    // The fallback counts as success here because it is also a SettingsLoaded; if the first load
    // then fails late, quietLoadFailed below reports it.
    if (std::holds_alternative<SettingsLoaded>(bloc_->state())) retry_->succeeded();
    if (std::holds_alternative<SettingsError>(bloc_->state())) retry_->failed();
  });
  connect(bloc_.get(), &SettingsBloc::quietLoadFailed, this, [this] {
    // A failed refresh over server settings starts no retry, and the next timer tick asks again.
    if (SettingsBloc::lacksServerSettings(bloc_->state())) retry_->failed();
  });
  bloc_->add(SettingsLoadRequested{});
  refreshTimer_ = clock_.createTimer();
  connect(refreshTimer_.get(), &ClockTimer::timeout, this, [this] { bloc_->add(SettingsRefreshRequested{}); });
  refreshTimer_->start(kRefreshIntervalMs, false);
  emit blocCreated(bloc_.get());
}

void SettingsProvider::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Runs on every show, and the guard in start() keeps one holder across hiding and showing.
  start();
}

}  // namespace qv
