/*
 * Sets the starting layout on initialization and afterwards passes each panel toggle to the layout
 * use case, emitting the layout it returns.
 */
#include "features/exchange/presentation/bloc/fullscreen_bloc.h"

namespace qv::exchange {

QCoro::Task<void> FullscreenBloc::handle(FullscreenEvent event) {
  if (std::holds_alternative<FullscreenStateInitialized>(event)) {
    emitState(FullscreenLoaded{layout_->initialLayout()});
    co_return;
  }
  const auto* loaded = std::get_if<FullscreenLoaded>(&state());
  if (!loaded) co_return;
  // Initialization has returned above, so the final branch can only be the trading information
  // toggle; a new event type would also land there unless given its own case.
  const FullscreenPanel panel =
      std::holds_alternative<FullscreenTradingPanelToggled>(event) ? FullscreenPanel::tradingPanel
      : std::holds_alternative<FullscreenOrderBookToggled>(event)  ? FullscreenPanel::orderBook
                                                                   : FullscreenPanel::tradingInfo;
  emitState(FullscreenLoaded{layout_->toggle(loaded->layout, panel)});
}

}  // namespace qv::exchange
