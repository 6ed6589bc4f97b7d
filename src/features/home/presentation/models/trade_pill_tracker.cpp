#include "features/home/presentation/models/trade_pill_tracker.h"

#include "core/utils/frame_coalescer.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/home/presentation/utils/trade_pnl.h"

namespace qv {

TradePillTracker::TradePillTracker(std::shared_ptr<ForexSession> session, std::shared_ptr<ForexWebSocketService> socket,
                                   Clock& clock, std::function<bool()> isShown, QObject* parent)
    : QObject(parent), clock_(clock), isShown_(std::move(isShown)) {
  frame_ = new FrameCoalescer(
      clock_,
      [this] {
        if (!isShown_ || isShown_()) rebuildNow();
      },
      this);
  // The pill needs both; with either missing the bar works without it.
  if (!session || !socket) return;
  session_ = std::move(session);
  socket_ = std::move(socket);
  followSymbols(session_->openPositions());
  connect(session_.get(), &ForexSession::openPositionsStream, this, [this](const QList<ForexPosition>& positions) {
    followSymbols(positions);
    requestRebuild();
  });
  connect(session_.get(), &ForexSession::activeAccountStream, this, [this] { requestRebuild(); });
  connect(socket_.get(), &ForexWebSocketService::pricesStream, this, &TradePillTracker::onTick);
}

TradePillTracker::~TradePillTracker() = default;

bool TradePillTracker::isRebuildPending() const {
  return frame_->isPending();
}

void TradePillTracker::rebuildNow() {
  frame_->cancel();
  total_ = activeFloatingPnl(session_.get(), socket_.get(), clock_);
  ++rebuilds_;
  emit rebuilt();
}

void TradePillTracker::requestRebuild() {
  if (isShown_ && !isShown_()) return;
  frame_->request();
}

void TradePillTracker::followSymbols(const QList<ForexPosition>& positions) {
  openSymbols_.clear();
  for (const ForexPosition& p : positions) openSymbols_.insert(p.symbol.toUpper());
}

void TradePillTracker::onTick(const ForexPriceTick& tick) {
  if (frame_->isPending()) return;
  if (openSymbols_.contains(tick.symbol.toUpper())) requestRebuild();
}

}  // namespace qv
