#pragma once
// The payment page's state without its widgets: the gateway's hosted page, the
// address markers that end the browsing, the deposit's 4 s status poll and the one
// ending the page may have.
//
// The page follows the deposit's one poll (the funding trackers may follow it
// too): while the page is open its status is read every 4 s, the first read 4 s
// after the page opened unless the poll already ran.
//
// A success marker in an address is only where the gateway sent the browser; the
// page says "success" confirmed only when the backend's status says so too (one
// status read after the marker, or the poll). Everything that can end the page
// (a marker, the poll, the user leaving) goes through one finished flag, set
// first, so the first one wins and the others do nothing.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

#include "features/forex/presentation/utils/deposit_gateway_answers.h"

namespace qv {

class Clock;
class DepositStatusPolls;
class DepositStatusWatch;
class ForexService;

// What the deposit page hands the payment page.
struct PaymentPageOptions {
  QString url;
  QString gateway;  // "epayme" or "coinsbuy"
  QString reference;
  QString title;
};

class PaymentWebViewModel : public QObject {
  Q_OBJECT
 public:
  static constexpr int kPollMs = 4000;

  // Follows the deposit's 4 s poll at once.
  PaymentWebViewModel(std::shared_ptr<ForexService> service, Clock& clock, PaymentPageOptions options,
                      QObject* parent = nullptr);
  ~PaymentWebViewModel() override;

  const PaymentPageOptions& options() const { return options_; }
  // The address read leniently; none when it does not parse.
  const std::optional<QUrl>& address() const { return address_; }
  // The address's own host and the backend's host.
  QStringList allowedHosts() const;

  bool isLoading() const { return loading_; }
  void setLoading(bool loading);
  // The embedded browser reported its controller: the Refresh action shows.
  bool hasController() const { return hasController_; }
  void setControllerReported();

  // Nothing can end the page any more.
  bool isFinished() const { return finished_; }
  // A marked success waits for the backend's word.
  bool isConfirming() const { return confirming_; }
  // The page follows the deposit's poll, which runs.
  bool isPolling() const;
  // Status reads of the deposit started while the page followed it (poll and confirmation).
  int statusReadsStarted() const { return statusReads_; }

  // The navigation decision for an address the browser's own rules let through:
  // false for a marked address, which ends the page.
  bool handleNavigation(const QUrl& url);
  // Ends the page with `status` unless it has ended; a cancelled CoinsBuy payment
  // is also cancelled at the backend, without waiting.
  void finish(const QString& status, bool confirmed = false);
  // The user confirmed leaving: "cancelled", or, while a marked success is being
  // confirmed, that success unconfirmed (no cancel is sent for it).
  void leave();

 signals:
  void changed();
  // Once, with the page's result.
  void finished(const qv::PaymentResult& result);

 private:
  void onStatus(const Json& answer);
  void stopFollowing();
  QCoro::Task<void> confirmMarkedSuccess();
  void close(const PaymentResult& result);

  std::shared_ptr<ForexService> service_;
  PaymentPageOptions options_;
  std::optional<QUrl> address_;
  std::shared_ptr<DepositStatusPolls> polls_;
  std::unique_ptr<DepositStatusWatch> watch_;  // until the page ends
  bool loading_ = true;
  bool hasController_ = false;
  bool finished_ = false;
  bool confirming_ = false;
  bool closed_ = false;
  int statusReads_ = 0;
};

}  // namespace qv
