#pragma once
// The summary card of one trading account (the accounts page shows one per
// account): the number with its LIVE or DEMO tag, the balance, equity, free margin
// and leverage, bonus, credit and margin when the account has a bonus or credit,
// and the actions Deposit and Withdraw (LIVE accounts) and Trade.

#include <QString>
#include <functional>
#include <optional>

#include "core/widgets/qv_card.h"
#include "features/forex/data/models/forex_account.h"
#include "features/forex/data/models/forex_account_balance_update.h"

class QAbstractButton;

namespace qv {

class QvStat;

// The card's figures: the pushed balance first, else the account's. Bonus, credit
// and margin count only when they are real amounts above 0. Equity and free margin
// are not known while the floating profit is not.
struct ForexAccountCardFigures {
  double balance = 0;
  double bonus = 0;
  double credit = 0;
  double margin = 0;
  std::optional<double> equity = 0.0;      // balance + bonus + credit + floating profit
  std::optional<double> freeMargin = 0.0;  // equity - margin
  qint64 leverage = 100;                   // when the account names none

  bool operator==(const ForexAccountCardFigures&) const = default;

  static ForexAccountCardFigures of(const ForexAccount& account,
                                    const std::optional<ForexAccountBalanceUpdate>& balanceUpdate,
                                    std::optional<double> floatingPnl);
  // Bonus, credit and margin get a row of their own.
  bool showsSecondRow() const { return bonus > 0 || credit > 0; }
};

// "$" and two decimals without grouping; a minus stays after the "$" ("$-12.50").
QString formatAccountCardMoney(double amount);
// The same, or "–" for an amount that is not known.
QString formatAccountCardMoney(const std::optional<double>& amount);

struct ForexAccountCardInput {
  ForexAccount account;
  std::optional<ForexAccountBalanceUpdate> balanceUpdate;
  bool selected = false;
  std::function<void()> onTap;
  std::function<void()> onTrade;
  std::function<void()> onDeposit;
  std::function<void()> onWithdraw;
  std::optional<double> floatingPnl = 0.0;  // none while the account's positions are not known
};

class ForexAccountCard : public QvCard {
  Q_OBJECT
 public:
  explicit ForexAccountCard(ForexAccountCardInput input, QWidget* parent = nullptr);

  const ForexAccountCardInput& input() const { return input_; }
  const ForexAccountCardFigures& figures() const { return figures_; }
  bool isLive() const;
  // "Live trading account 12345678" or "Demo trading account ...".
  static QString accessibleLabel(const ForexAccount& account);

  // Null when the card has no such action.
  QAbstractButton* depositButton() const { return deposit_; }
  QAbstractButton* withdrawButton() const { return withdraw_; }
  QAbstractButton* tradeButton() const { return trade_; }
  // The stats in reading order ("EQUITY", "FREE MARGIN", "LEVERAGE", then "BONUS", ...).
  QList<QvStat*> stats() const { return stats_; }
  QString balanceText() const;
  // New figures for the same account, written into the card in place (a card built
  // again under a press would lose its click). False, and nothing changed, when the
  // figures need the bonus row added or taken away: the owner builds a new card.
  bool setFigures(std::optional<ForexAccountBalanceUpdate> balanceUpdate, std::optional<double> floatingPnl);

 private:
  QAbstractButton* textAction(const QString& label, const std::function<void()>& onPressed, bool primary);

  ForexAccountCardInput input_;
  ForexAccountCardFigures figures_;
  QList<QvStat*> stats_;
  QAbstractButton* deposit_ = nullptr;
  QAbstractButton* withdraw_ = nullptr;
  QAbstractButton* trade_ = nullptr;
  class ThemedLabel* balance_ = nullptr;
};

}  // namespace qv
