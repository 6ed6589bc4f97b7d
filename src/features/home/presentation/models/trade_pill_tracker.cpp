#include "features/home/presentation/models/trade_pill_tracker.h"

#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/services/forex_price_hub.h"
#include "features/forex/presentation/utils/forex_live_values.h"

namespace qv {

TradePillTracker::TradePillTracker(std::shared_ptr<ForexSession> session, std::shared_ptr<ForexWebSocketService> socket,
                                   Clock& clock, std::function<bool()> isShown, QObject* parent)
    : QObject(parent), clock_(clock), isShown_(std::move(isShown)) {
  // The pill needs both; with either missing the bar works without it.
  if (!session || !socket) return;
  session_ = std::move(session);
  socket_ = std::move(socket);
  prices_ = ForexPriceHub::of(*socket_, clock_).subscribe(this, {});
  connect(prices_, &ForexPriceSubscription::batch, this, [this] {
    if (!isShown_ || isShown_()) rebuildNow();
  });
  followSymbols(session_->openPositions());
  connect(session_.get(), &ForexSession::openPositionsStream, this, [this](const QList<ForexPosition>& positions) {
    followSymbols(positions);
    requestRebuild();
  });
  connect(session_.get(), &ForexSession::activeAccountStream, this, [this] { requestRebuild(); });
}

TradePillTracker::~TradePillTracker() = default;

bool TradePillTracker::isRebuildPending() const {
  return prices_ && prices_->isPending();
}

void TradePillTracker::rebuildNow() {
  if (prices_) prices_->cancelBatch();
  total_ = activeFloatingPnl(session_.get(), socket_.get(), clock_);
  ++rebuilds_;
  emit rebuilt();
}

void TradePillTracker::requestRebuild() {
  if (isShown_ && !isShown_()) return;
  prices_->requestBatch();
}

void TradePillTracker::followSymbols(const QList<ForexPosition>& positions) {
  QStringList symbols;
  symbols.reserve(positions.size());
  for (const ForexPosition& p : positions) symbols.append(p.symbol);
  prices_->setSymbols(symbols);
}

}  // namespace qv
