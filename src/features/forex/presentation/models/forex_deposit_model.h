#pragma once
// The deposit page's state without its widgets: the account to fund, the amount
// as typed, the payment rail, the quick amounts and the ePayme amounts the backend
// accepts, the live balance, and the submit that starts a payment at the backend,
// opens its hosted page and reports how it ended.
//
//   ForexDepositModel deposit(services, account);
//   deposit.setPaymentOpener(openPaymentPage);   // pushes the payment page
//   co_await deposit.submit();                   // notice() or outcomeReady()

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "features/forex/data/models/forex_account.h"
#include "features/forex/presentation/models/forex_terminal_services.h"
#include "features/forex/presentation/models/funding_form.h"
#include "features/forex/presentation/models/mt5_live_funding_tracker_state.h"
#include "features/forex/presentation/models/payment_web_view_model.h"

namespace qv {

// The payment rails in the order of the page.
enum class DepositRail { card, upi, crypto };

struct DepositRailInfo {
  DepositRail rail;
  QString gateway;        // "epayme" or "coinsbuy"
  QString paymentMethod;  // "card" or "upi" for ePayme; empty for CoinsBuy
  QString title;
  QString badge;
  QString subtitle;
  QString label;  // the rail's name in the order summary and on the payment page

  static const std::array<DepositRailInfo, 3>& all();
  static const DepositRailInfo& of(DepositRail rail);
};

using DepositNotice = FundingNotice;

// What the result dialog says.
enum class DepositOutcome {
  completed,    // the backend confirmed the payment
  trackedLive,  // left, cancelled, or not confirmed yet: the tracker follows it
  failed,
};

// The quick amounts for the backend's ePayme amounts: the preferred amounts found
// in the list (within 0.005), topped up from the list's amounts between 50 and
// 1000 when fewer than 3 are found, else the list's first five amounts; each as
// the list has it, so the card and UPI check takes every chip; ascending.
QList<double> depositQuickAmounts(const QList<double>& allowed);
// A payment page's result as the dialog tells it; none counts as left.
DepositOutcome depositOutcomeOf(const std::optional<PaymentResult>& result);

class ForexDepositModel : public FundingFormModel {
  Q_OBJECT
 public:
  // Opens the gateway's page and completes with its result (none when it closed without one).
  using PaymentOpener = std::function<QCoro::Task<std::optional<PaymentResult>>(PaymentPageOptions)>;

  static constexpr std::array<int, 5> kPreferredAmounts = {50, 100, 200, 400, 1000};
  static inline const QString kEnterValidAmount = QStringLiteral("Enter a valid amount");
  static inline const QString kNoPaymentUrl = QStringLiteral("Gateway did not return a payment URL");
  static inline const QString kFailedPrefix = QStringLiteral("Payment failed: ");
  // No answer came to the start (a time-out, a dropped connection, a server
  // error): the payment may have been started. The tracker and the account are read at once.
  static inline const QString kCheckingText =
      QStringLiteral("No answer from the server: checking whether the payment was started\u2026");
  // What the read showed: started (the prefix, its status, the suffix), or nothing
  // that proves it either way (the form and its key stay).
  static inline const QString kStartedPrefix = QStringLiteral("The payment was started: it is listed below as ");
  static inline const QString kStartedSuffix = QStringLiteral(". Sending again opens its payment page.");
  static inline const QString kCannotTellYet =
      QStringLiteral("Whether the payment was started cannot be told yet: check the list below before sending again.");
  static inline const QString kTrackerTitle = QStringLiteral("RECENT DEPOSITS (REAL-TIME STATUS)");
  static constexpr int kTrackerLimit = 8;

  // Starts reading the accepted amounts and following the pushed balances.
  ForexDepositModel(ForexTerminalServices services, ForexAccount account, QObject* parent = nullptr);
  ~ForexDepositModel() override;

  void setPaymentOpener(PaymentOpener opener) { openPayment_ = std::move(opener); }

  DepositRail rail() const { return rail_; }
  const DepositRailInfo& railInfo() const { return DepositRailInfo::of(rail_); }
  const QList<double>& quickAmounts() const { return quickAmounts_; }
  const QList<double>& allowedAmounts() const { return allowedAmounts_; }
  const std::optional<QString>& lastGateway() const { return lastGateway_; }
  const std::optional<QString>& lastReference() const { return lastReference_; }

  // "12345678  ·  LIVE  ·  Balance $10,250.00"
  QString appBarLine() const;
  QString currentBalanceText() const;
  QString balanceAfterText() const;
  QString depositAmountText() const;
  // "DEPOSIT $100.00 USD NOW", or "OPENING SECURE GATEWAY…" while busy.
  QString buttonText() const;
  // Why the amount cannot be sent on the selected rail; none when it can.
  std::optional<QString> amountProblem() const;
  Mt5LiveFundingTrackerOptions trackerOptions() const;

  void selectRail(DepositRail rail);
  // Starts a payment, opens its page and reports the end. Never fails.
  QCoro::Task<void> submit();

 signals:
  // The payment page closed: the dialog for this outcome shows.
  void outcomeReady(qv::DepositOutcome outcome);

 private:
  QCoro::Task<void> loadAllowedAmounts();
  QCoro::Task<void> runPayment(double amount);

  PaymentOpener openPayment_;
  DepositRail rail_ = DepositRail::card;
  QList<double> quickAmounts_;
  QList<double> allowedAmounts_;
  std::optional<QString> lastGateway_;
  std::optional<QString> lastReference_;
};

}  // namespace qv
