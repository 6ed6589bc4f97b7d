/*
 * Flips the visibility of one full-screen panel at a time, and answers trade requests with a fixed
 * failure without contacting anything.
 */
#include "features/exchange/domain/usecases/fullscreen_usecases.h"

#include "core/errors/repo_call.h"

namespace qv::exchange {

// `layout` is a copy, so the caller must store the returned value for the toggle to take effect.
FullscreenLayout ManageFullscreenStateUseCase::toggle(FullscreenLayout layout, FullscreenPanel panel) const {
  switch (panel) {
    case FullscreenPanel::tradingPanel:
      layout.showTradingPanel = !layout.showTradingPanel;
      break;
    case FullscreenPanel::orderBook:
      layout.showOrderBook = !layout.showOrderBook;
      break;
    case FullscreenPanel::tradingInfo:
      layout.showTradingInfo = !layout.showTradingInfo;
      break;
  }
  return layout;
}

// The symbol is unnamed because the answer doesn't depend on it.
QCoro::Task<Result<QList<TradeDataPoint>>> GetRecentTradesUseCase::call(QString) {
  co_return fail(notAvailableFailure(kOperation));
}

}  // namespace qv::exchange
