#pragma once
// Owns the settings state holder of one signed-in session: a new holder and a
// first load when it is first shown, a refresh every 300 s until it is removed.
// While the shell has no server settings (a failed load, or the fallback after a
// slow first answer that then failed) they are asked for again with growing pauses.

#include <QWidget>
#include <functional>
#include <memory>

#include "core/time/clock.h"

namespace qv {

class RetrySchedule;
class SettingsBloc;

class SettingsProvider : public QWidget {
  Q_OBJECT
 public:
  static constexpr qint64 kRefreshIntervalMs = 300'000;
  using BlocFactory = std::function<std::shared_ptr<SettingsBloc>()>;

  explicit SettingsProvider(BlocFactory makeBloc, Clock& clock = Clock::system(), QWidget* parent = nullptr);
  ~SettingsProvider() override;

  // The subtree that reads the settings (the home shell); it finds this provider
  // with nearestAncestor<SettingsProvider>.
  void setChild(QWidget* child);
  // Null until first shown.
  SettingsBloc* bloc() const { return bloc_.get(); }
  // What the first show does; later calls do nothing.
  void start();

 signals:
  void blocCreated(SettingsBloc* bloc);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  BlocFactory makeBloc_;
  Clock& clock_;
  std::shared_ptr<SettingsBloc> bloc_;
  std::unique_ptr<ClockTimer> refreshTimer_;
  RetrySchedule* retry_ = nullptr;  // a child
};

}  // namespace qv
