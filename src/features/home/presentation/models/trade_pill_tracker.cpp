/*
 * Turns position, account and price changes into one optional total, announced by the rebuilt
 * signal. The first two renew the sums and the followed symbols, then ask the price subscription
 * for a batch, whose signal runs rebuildNow. With no session or socket nothing is connected and
 * the pointers stay null.
 */
#include "features/home/presentation/models/trade_pill_tracker.h"

#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/services/forex_price_hub.h"
#include "features/forex/presentation/utils/forex_floating_profit_sums.h"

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
    // Asked again here because the owner may have gone off screen after the batch was requested.
    if (!isShown_ || isShown_()) rebuildNow();
  });
  sums_ = std::make_unique<FloatingProfitSums>();
  followPositions();
  connect(session_.get(), &ForexSession::openPositionsStream, this, [this] {
    followPositions();
    requestRebuild();
  });
  connect(session_.get(), &ForexSession::activeAccountStream, this, [this] {
    followPositions();
    requestRebuild();
  });
}

// Defined here, where FloatingProfitSums is a complete type, as the unique_ptr needs that to
// delete the sums.
TradePillTracker::~TradePillTracker() = default;

bool TradePillTracker::isRebuildPending() const {
  return prices_ && prices_->isPending();
}

void TradePillTracker::rebuildNow() {
  // This rebuild covers a pending batch, which would otherwise repeat the work.
  if (prices_) prices_->cancelBatch();
  // Without a session there is no pill; without a position of the active account
  // the trade item shows its label.
  if (!session_ || sums_->counted() == 0) {
    total_.reset();
  } else {
    total_ = sums_->total(session_->openPositions(), *session_, socket_->latestPrices(), clock_);
  }
  ++rebuilds_;
  emit rebuilt();
}

void TradePillTracker::requestRebuild() {
  if (isShown_ && !isShown_()) return;
  // No null check is needed: the callers are handlers connected after the subscription was made.
  prices_->requestBatch();
}

void TradePillTracker::followPositions() {
  sums_->follow(*session_, session_->activeAccount());
  prices_->setSymbols(sums_->symbols());
}

}  // namespace qv
