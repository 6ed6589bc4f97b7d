/*
 * Settles how a payment page ends, from two sources: the deposit's shared status poll and the
 * addresses the page navigates to. The first outcome sets finished_ and shuts out the others,
 * while closed_ makes sure the result is emitted once. They are separate because a marked success
 * is first checked with the backend, and the user may leave during that check.
 */
#include "features/forex/presentation/models/payment_web_view_model.h"

#include <QPointer>
#include <array>

#include "core/async/detached.h"
#include "core/config/app_config.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/presentation/services/deposit_status_polls.h"

namespace qv {

namespace {

// Blank or invalid text gives none, and the page then adds no host of its own to the allowed ones.
std::optional<QUrl> leniently(const QString& url) {
  const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
  if (!parsed.isValid() || parsed.isEmpty()) return std::nullopt;
  return parsed;
}

}  // namespace

PaymentWebViewModel::PaymentWebViewModel(std::shared_ptr<ForexService> service, Clock& clock,
                                         PaymentPageOptions options, QObject* parent)
    : QObject(parent),
      service_(std::move(service)),
      options_(std::move(options)),
      address_(leniently(options_.url)),
      polls_(DepositStatusPolls::of(service_, clock)) {
  watch_ = polls_->watch({options_.gateway, options_.reference}, DepositStatusPolls::FirstRead::afterPeriod);
  connect(watch_.get(), &DepositStatusWatch::answered, this, &PaymentWebViewModel::onStatus);
  connect(watch_.get(), &DepositStatusWatch::readStarted, this, [this] { ++statusReads_; });
}

PaymentWebViewModel::~PaymentWebViewModel() = default;

// The page's host comes first, then the backend's unless it is the same; the list is empty when
// neither is known.
QStringList PaymentWebViewModel::allowedHosts() const {
  QStringList hosts;
  if (address_ && !address_->host().isEmpty()) hosts.append(address_->host());
  if (AppConfig::isInitialized()) {
    const QString backend = QUrl(AppConfig::baseUrl()).host();
    if (!backend.isEmpty() && !hosts.contains(backend)) hosts.append(backend);
  }
  return hosts;
}

void PaymentWebViewModel::setLoading(bool loading) {
  if (loading_ == loading) return;
  loading_ = loading;
  emit changed();
}

void PaymentWebViewModel::setControllerReported() {
  if (hasController_) return;
  hasController_ = true;
  emit changed();
}

// False once following has stopped, even if other followers keep the shared poll running.
bool PaymentWebViewModel::isPolling() const {
  return watch_ && polls_->isPolling(watch_->deposit());
}

void PaymentWebViewModel::stopFollowing() {
  watch_.reset();
}

// Returns false for an address carrying a status marker, whose outcome is handled here instead. A
// success marker alone does not confirm the payment, so it leads to a status read; other markers
// end the page directly.
bool PaymentWebViewModel::handleNavigation(const QUrl& url) {
  const std::optional<QString> marked = paymentMarkerStatus(url.toString(QUrl::FullyEncoded));
  if (!marked) return true;
  if (*marked == PaymentResult::kSuccess) {
    runDetached(confirmMarkedSuccess());
  } else {
    finish(*marked);
  }
  return false;
}

// Failed reads never get here: the next run asks again.
void PaymentWebViewModel::onStatus(const Json& answer) {
  if (finished_) return;
  // An answer without a final outcome changes nothing, and the poll goes on.
  if (const std::optional<QString> outcome = paymentStatusOutcome(answer)) {
    finish(*outcome, *outcome == PaymentResult::kSuccess);
  }
}

QCoro::Task<void> PaymentWebViewModel::confirmMarkedSuccess() {
  if (finished_) co_return;
  // Set before the first suspension, so neither a second marker nor a poll answer can start
  // another ending.
  finished_ = true;
  confirming_ = true;
  QPointer<PaymentWebViewModel> self(this);
  // Held here so the polls outlive the model if it is destroyed during the read.
  const std::shared_ptr<DepositStatusPolls> polls = polls_;
  const DepositKey deposit = watch_->deposit();
  // A read already under way may have left before the gateway took the payment:
  // it is joined (one read of a deposit at a time), then followed by one more
  // unless its answer was final. The poll's other followers hear the answers too.
  const bool joined = polls->isReading(deposit);
  // Whether a read was under way had to be asked before this call, which starts one itself.
  QCoro::Task<Json> reading = polls->readNow(deposit);
  stopFollowing();
  emit changed();
  bool confirmed = false;
  try {
    Json answer = co_await std::move(reading);
    if (joined && !paymentStatusOutcome(answer)) {
      QCoro::Task<Json> again = polls->readNow(deposit);
      answer = co_await std::move(again);
    }
    confirmed = paymentStatusOutcome(answer) == PaymentResult::kSuccess;
  } catch (const std::exception&) {
    confirmed = false;  // unconfirmed: the tracker follows the payment
  }
  if (!self) co_return;
  // Still reports success when the read failed or said otherwise, only unconfirmed. Does nothing
  // if the user has already left.
  close(PaymentResult{PaymentResult::kSuccess, confirmed});
}

void PaymentWebViewModel::finish(const QString& status, bool confirmed) {
  if (finished_) return;
  finished_ = true;
  stopFollowing();
  if (status == PaymentResult::kCancelled && options_.gateway == u"coinsbuy") {
    // Through the deposit's poll: a cancel answered as final ends its reads.
    const DepositKey deposit{options_.gateway, options_.reference};
    // Detached, so the page closes without waiting for the cancel.
    runDetached(polls_->cancelCoinsbuy(deposit));
  }
  close(PaymentResult{status, status == PaymentResult::kSuccess && confirmed});
}

// During the check finish would return at once, so the page closes here as an unconfirmed success;
// otherwise leaving counts as a cancel.
void PaymentWebViewModel::leave() {
  if (confirming_) {
    close(PaymentResult{PaymentResult::kSuccess, false});
    return;
  }
  finish(PaymentResult::kCancelled);
}

void PaymentWebViewModel::close(const PaymentResult& result) {
  if (closed_) return;
  closed_ = true;
  confirming_ = false;
  // Sent before the result, so listeners already see the check as over.
  emit changed();
  emit finished(result);
}

}  // namespace qv
