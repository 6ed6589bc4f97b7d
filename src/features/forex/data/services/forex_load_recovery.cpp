#include "features/forex/data/services/forex_load_recovery.h"

namespace qv {

namespace {

const QString kAccountsFailed = QStringLiteral("Could not load your trading accounts: ");
const QString kMarketsFailed = QStringLiteral("Could not load symbols: ");

}  // namespace

ForexLoadRecovery::ForexLoadRecovery(Clock& clock, Retry retry, QObject* parent)
    : QObject(parent),
      retry_(std::move(retry)),
      schedule_(new RetrySchedule(
          clock, [this] { retryFailed(); }, this)) {}

ForexLoadRecovery::~ForexLoadRecovery() = default;

void ForexLoadRecovery::failed(ForexLoad load, const QString& message) {
  errorOf(load) = message;
  // A try planned already (both loads failed in one round, or a screen's own
  // refresh failed meanwhile) covers this failure too.
  schedule_->failed();
  emit changed();
}

void ForexLoadRecovery::succeeded(ForexLoad load) {
  if (!errorOf(load)) return;
  errorOf(load).reset();
  if (!accountsError_ && !marketsError_) schedule_->succeeded();
  emit changed();
}

void ForexLoadRecovery::retryNow() {
  if (!accountsError_ && !marketsError_) return;
  schedule_->cancelPlanned();
  retryFailed();
}

void ForexLoadRecovery::stop() {
  const bool shown = accountsError_ || marketsError_;
  schedule_->stop();
  accountsError_.reset();
  marketsError_.reset();
  if (shown) emit changed();
}

std::optional<QString> ForexLoadRecovery::error() const {
  // Without accounts there are no markets to load: that failure comes first.
  if (accountsError_) return kAccountsFailed + *accountsError_;
  if (marketsError_) return kMarketsFailed + *marketsError_;
  return std::nullopt;
}

void ForexLoadRecovery::retryFailed() {
  const bool accounts = accountsError_.has_value();
  const bool markets = marketsError_.has_value();
  if ((accounts || markets) && retry_) retry_(accounts, markets);
}

}  // namespace qv
