/*
 * Declares the events and states for switching the panels, and the holder that connects them to
 * the layout use case. The holder starts in FullscreenInitial and drops toggles until
 * FullscreenStateInitialized has produced a FullscreenLoaded. From then on the current layout
 * lives in the state alone, and each toggle derives the next one from it.
 */
#pragma once
// The full-screen chart's layout: which of the trading panel, the order book and
// the trading information are shown beside the chart.

#include <memory>
#include <variant>

#include "core/state/state_holder.h"
#include "features/exchange/domain/usecases/fullscreen_usecases.h"

namespace qv::exchange {

struct FullscreenInitial {
  bool operator==(const FullscreenInitial&) const = default;
};
struct FullscreenLoaded {
  FullscreenLayout layout;
  bool operator==(const FullscreenLoaded&) const = default;
};
using FullscreenBlocState = std::variant<FullscreenInitial, FullscreenLoaded>;

// Takes the use case's initial layout whatever the current state is, so sending it again discards
// earlier toggles.
struct FullscreenStateInitialized {
  bool operator==(const FullscreenStateInitialized&) const = default;
};
struct FullscreenTradingPanelToggled {
  bool operator==(const FullscreenTradingPanelToggled&) const = default;
};
struct FullscreenOrderBookToggled {
  bool operator==(const FullscreenOrderBookToggled&) const = default;
};
struct FullscreenTradingInfoToggled {
  bool operator==(const FullscreenTradingInfoToggled&) const = default;
};
using FullscreenEvent = std::variant<FullscreenStateInitialized, FullscreenTradingPanelToggled,
                                     FullscreenOrderBookToggled, FullscreenTradingInfoToggled>;

class FullscreenBloc : public Bloc<FullscreenEvent, FullscreenBlocState> {
 public:
  explicit FullscreenBloc(std::shared_ptr<ManageFullscreenStateUseCase> layout)
      : Bloc(FullscreenInitial{}), layout_(std::move(layout)) {}

 protected:
  QCoro::Task<void> handle(FullscreenEvent event) override;

 private:
  // Decides both the initial layout and the result of a toggle; the holder stores no layout of its
  // own.
  std::shared_ptr<ManageFullscreenStateUseCase> layout_;
};

}  // namespace qv::exchange
