#include "features/forex/data/services/forex_load_recovery.h"

#include <algorithm>

#include "core/time/clock.h"

namespace qv {

namespace {

const QString kAccountsFailed = QStringLiteral("Could not load your trading accounts: ");
const QString kMarketsFailed = QStringLiteral("Could not load symbols: ");

}  // namespace

ForexLoadRecovery::ForexLoadRecovery(Clock& clock, Retry retry, QObject* parent)
    : QObject(parent), retry_(std::move(retry)), timer_(clock.createTimer()) {
  connect(timer_.get(), &ClockTimer::timeout, this, [this] {
    plannedPauseMs_.reset();
    retryFailed();
  });
}

ForexLoadRecovery::~ForexLoadRecovery() = default;

void ForexLoadRecovery::failed(ForexLoad load, const QString& message) {
  errorOf(load) = message;
  // A try is planned already (both loads failed in one round, or a screen's own
  // refresh failed meanwhile): it covers this failure too.
  if (timer_->isActive()) {
    emit changed();
    return;
  }
  // 1 s, 2, 4 ... 60 s: a backend that is down for a while is not asked every second.
  const int doublings = std::min(failuresInRow_, 6);
  ++failuresInRow_;
  plannedPauseMs_ = std::min(kFirstPauseMs << doublings, kLongestPauseMs);
  timer_->start(*plannedPauseMs_, true);
  emit changed();
}

void ForexLoadRecovery::succeeded(ForexLoad load) {
  if (!errorOf(load)) return;
  errorOf(load).reset();
  if (!accountsError_ && !marketsError_) {
    failuresInRow_ = 0;
    plannedPauseMs_.reset();
    timer_->stop();
  }
  emit changed();
}

void ForexLoadRecovery::retryNow() {
  if (!accountsError_ && !marketsError_) return;
  timer_->stop();
  plannedPauseMs_.reset();
  retryFailed();
}

void ForexLoadRecovery::stop() {
  const bool shown = accountsError_ || marketsError_;
  timer_->stop();
  accountsError_.reset();
  marketsError_.reset();
  failuresInRow_ = 0;
  plannedPauseMs_.reset();
  if (shown) emit changed();
}

std::optional<QString> ForexLoadRecovery::error() const {
  // Without accounts there are no markets to load: that failure comes first.
  if (accountsError_) return kAccountsFailed + *accountsError_;
  if (marketsError_) return kMarketsFailed + *marketsError_;
  return std::nullopt;
}

std::optional<qint64> ForexLoadRecovery::nextPauseMs() const {
  return plannedPauseMs_;
}

void ForexLoadRecovery::retryFailed() {
  const bool accounts = accountsError_.has_value();
  const bool markets = marketsError_.has_value();
  if ((accounts || markets) && retry_) retry_(accounts, markets);
}

}  // namespace qv
