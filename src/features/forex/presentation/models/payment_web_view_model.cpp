#include "features/forex/presentation/models/payment_web_view_model.h"

#include <QPointer>
#include <array>

#include "core/async/detached.h"
#include "core/config/app_config.h"
#include "core/time/clock.h"
#include "features/forex/data/services/forex_service.h"

namespace qv {

namespace {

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
      poll_(clock.createTimer()) {
  connect(poll_.get(), &ClockTimer::timeout, this, &PaymentWebViewModel::checkStatus);
  poll_->start(kPollMs, false);
}

PaymentWebViewModel::~PaymentWebViewModel() = default;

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

bool PaymentWebViewModel::isPolling() const {
  return poll_->isActive();
}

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

void PaymentWebViewModel::checkStatus() {
  if (finished_) return;
  runDetached(pollOnce());
}

QCoro::Task<void> PaymentWebViewModel::pollOnce() {
  QPointer<PaymentWebViewModel> self(this);
  const std::shared_ptr<ForexService> service = service_;
  const QString gateway = options_.gateway;
  const QString reference = options_.reference;
  ++statusReads_;
  Json answer;
  try {
    answer = co_await service->depositStatus(gateway, reference);
  } catch (const std::exception&) {
    co_return;  // the next run asks again
  }
  if (!self) co_return;
  if (const std::optional<QString> outcome = paymentStatusOutcome(answer)) {
    finish(*outcome, *outcome == PaymentResult::kSuccess);
  }
}

QCoro::Task<void> PaymentWebViewModel::confirmMarkedSuccess() {
  if (finished_) co_return;
  finished_ = true;
  poll_->stop();
  confirming_ = true;
  emit changed();
  QPointer<PaymentWebViewModel> self(this);
  const std::shared_ptr<ForexService> service = service_;
  const QString gateway = options_.gateway;
  const QString reference = options_.reference;
  ++statusReads_;
  bool confirmed = false;
  try {
    const Json answer = co_await service->depositStatus(gateway, reference);
    confirmed = paymentStatusOutcome(answer) == PaymentResult::kSuccess;
  } catch (const std::exception&) {
    confirmed = false;  // unconfirmed: the tracker follows the payment
  }
  if (!self) co_return;
  close(PaymentResult{PaymentResult::kSuccess, confirmed});
}

void PaymentWebViewModel::finish(const QString& status, bool confirmed) {
  if (finished_) return;
  finished_ = true;
  poll_->stop();
  if (status == PaymentResult::kCancelled && options_.gateway == u"coinsbuy") {
    runDetached(service_->coinsbuyCancel(options_.reference));
  }
  close(PaymentResult{status, status == PaymentResult::kSuccess && confirmed});
}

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
  emit changed();
  emit finished(result);
}

}  // namespace qv
