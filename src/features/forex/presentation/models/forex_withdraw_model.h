#pragma once
// The withdraw page's state without its widgets: the account paid out from, the
// amount as typed, the payout rail with its destination details (each rail keeps
// its own texts while another is shown), the payout methods of the account's
// currency, the live balance, and the submit that files one withdrawal request.
//
//   ForexWithdrawModel withdraw(services, account);
//   withdraw.setAmountText("25");
//   withdraw.setUpiId("trader@upi");
//   co_await withdraw.submit();   // notice() tells how it went
//
// The destination details go to the backend only; they are never logged or
// stored, and the model blanks them when it goes.

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <variant>

#include "core/json/json_reader.h"
#include "features/forex/data/models/forex_account.h"
#include "features/forex/presentation/models/forex_terminal_services.h"
#include "features/forex/presentation/models/funding_form.h"
#include "features/forex/presentation/models/mt5_live_funding_tracker_state.h"

namespace qv {

struct ForexWithdrawRequest;

// The payout rails in the order of the page.
enum class WithdrawRail { upi, card, crypto };

struct WithdrawRailInfo {
  WithdrawRail rail;
  QString title;
  QString subtitle;
  QString label;         // the rail's name in the payout summary ("Crypto (" + chain + ")" for crypto)
  QString type;          // sent as "type"
  QStringList keywords;  // matched against the payout methods' titles

  static const std::array<WithdrawRailInfo, 3>& all();
  static const WithdrawRailInfo& of(WithdrawRail rail);
};

// What the user typed for each rail.
struct WithdrawDestinationTexts {
  QString upiId;
  QString cardNumber;
  QString cardholder;
  QString walletAddress;
  QString chain = QStringLiteral("TRC20");
};

// The "customFields" of a request for `rail` from the texts (trimmed), or the
// message that tells what is missing.
std::variant<Json, QString> withdrawDestination(WithdrawRail rail, const WithdrawDestinationTexts& texts);

// The payout method for `rail`: the first method with an id whose title (else
// name), lower-cased, holds one of the rail's keywords; none when no method
// matches, so a payout never names another rail's method.
std::optional<QString> withdrawMethodIdForRail(const QList<Json>& methods, WithdrawRail rail);

// `balance` in two decimals rounded down to the cent, so the whole balance is
// never more than the balance ("120.45" for 120.456).
QString withdrawMaxAmountText(double balance);

class ForexWithdrawModel : public FundingFormModel {
  Q_OBJECT
 public:
  static constexpr std::array<int, 4> kQuickAmounts = {50, 100, 250, 500};
  static inline const QStringList kChains = {QStringLiteral("TRC20"), QStringLiteral("ERC20"), QStringLiteral("BEP20"),
                                             QStringLiteral("BTC")};
  static inline const QString kTitle = QStringLiteral("Withdraw Funds");
  static inline const QString kEnterValidAmount = QStringLiteral("Enter a valid amount");
  static inline const QString kSubmitted = QStringLiteral("Withdrawal submitted \u2014 live status updated below.");
  static inline const QString kFailedPrefix = QStringLiteral("Failed to withdraw: ");
  // No answer came (a time-out, a dropped connection, a server error): the
  // withdrawal may have been filed. The tracker and the account are read at once.
  static inline const QString kCheckingText =
      QStringLiteral("No answer from the server: checking whether the withdrawal was filed\u2026");
  // What the read showed: filed (followed by its status and "."), or nothing that
  // proves it either way (the form and its key stay).
  static inline const QString kFiledPrefix = QStringLiteral("The withdrawal was filed: it is listed below as ");
  static inline const QString kCannotTellYet =
      QStringLiteral("Whether the withdrawal was filed cannot be told yet: check the list below before sending again.");
  static inline const QString kTrackerTitle = QStringLiteral("RECENT WITHDRAWALS (REAL-TIME STATUS)");
  static constexpr int kTrackerLimit = 8;

  // Starts reading the payout methods and following the pushed balances.
  ForexWithdrawModel(ForexTerminalServices services, ForexAccount account, QObject* parent = nullptr);
  ~ForexWithdrawModel() override;

  WithdrawRail rail() const { return rail_; }
  const WithdrawRailInfo& railInfo() const { return WithdrawRailInfo::of(rail_); }
  const WithdrawDestinationTexts& destination() const { return destination_; }
  const QList<Json>& methods() const { return methods_; }
  bool methodsLoaded() const { return methodsLoaded_; }

  bool showsMaxTag() const { return liveBalance() > 0; }

  // "12345678  ·  Available $10,250.00"
  QString appBarLine() const;
  QString withdrawableText() const;
  QString remainingText() const;
  QString amountRowText() const;
  // "UPI Instant", "Bank Card" or "Crypto (TRC20)".
  QString railLabel() const;
  // "WITHDRAW $25.00 USD", or "SUBMITTING WITHDRAWAL…" while busy.
  QString buttonText() const;
  Mt5LiveFundingTrackerOptions trackerOptions() const;

  // The whole live balance, rounded down to the cent.
  void pickMax();
  void selectRail(WithdrawRail rail);
  void setUpiId(const QString& text);
  void setCardNumber(const QString& text);
  void setCardholder(const QString& text);
  void setWalletAddress(const QString& text);
  void selectChain(const QString& chain);

  // Checks the form and files the request. Never fails: notice() tells the outcome.
  QCoro::Task<void> submit();

 private:
  QCoro::Task<void> loadMethods();
  QCoro::Task<void> send(ForexWithdrawRequest request);
  // The form after the backend took the withdrawal: no amount, no card number.
  void clearAfterFiling(bool cardPayout);
  void setDestinationText(QString WithdrawDestinationTexts::*field, const QString& text);

  WithdrawRail rail_ = WithdrawRail::upi;
  WithdrawDestinationTexts destination_;
  QList<Json> methods_;
  bool methodsLoaded_ = false;
};

}  // namespace qv
