#pragma once
// The profile tab's trading side: the account shown with its pushed balance, the
// open positions and the tab's own copy of their symbols' latest ticks, and the
// account card worked out from them on each rebuild. Ticks reach it through the
// forex price hub for the open positions' symbols only, so a burst of them costs
// one rebuild per frame, and none while no position is open; the session's other
// streams rebuild at once.
//
// The pushed equity and margin level are never shown: both follow the live
// floating profit of the open positions.

#include <QList>
#include <QObject>
#include <QRgb>
#include <QString>
#include <memory>
#include <optional>

#include "features/forex/data/models/forex_account.h"
#include "features/forex/data/models/forex_account_balance_update.h"
#include "features/forex/data/models/forex_position.h"
#include "features/forex/presentation/models/forex_terminal_services.h"
#include "features/forex/presentation/models/forex_trade_book_model.h"
#include "features/forex/presentation/utils/forex_live_values.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace qv {

class FloatingProfitSums;
class ForexPriceSubscription;

// One line of the account card ("Balance:", "10 250.00 USD"); none: the primary text colour.
struct ProfileSummaryLine {
  QString label;
  QString value;
  std::optional<QRgb> color;
  bool operator==(const ProfileSummaryLine&) const = default;
};

// What the card shows, worked out on each rebuild.
struct ProfileTabView {
  std::optional<ForexAccount> account;
  int openPositions = 0;
  ForexTradeBookFigures figures;
  QList<ProfileSummaryLine> summary;
  bool isLive = false;  // DEPOSIT and WITHDRAW are offered for LIVE accounts only

  bool hasAccount() const { return account.has_value(); }
  bool operator==(const ProfileTabView&) const = default;

  // The card of `account` from its pushed balance (else its own figures) and
  // the open positions carrying their live profit.
  static ProfileTabView of(const std::optional<ForexAccount>& account,
                           const std::optional<ForexAccountBalanceUpdate>& pushed,
                           const QList<ForexPosition>& livePositions);
  // The same from how many positions are open and their summed live profit;
  // `positionsKnown` false while the account's positions are not read yet.
  static ProfileTabView of(const std::optional<ForexAccount>& account,
                           const std::optional<ForexAccountBalanceUpdate>& pushed, int openPositions,
                           double floatingPnl, bool positionsKnown = true);
};

// Balance and equity with the currency, the floating profit while positions are
// open, bonus and credit above 0, margin, free margin, the margin level when defined.
// Until the account's positions are read (`positionsKnown` false) its equity is not
// known: equity and free margin show as missing, without profit or margin level lines.
QList<ProfileSummaryLine> profileTabSummary(const ForexTradeBookFigures& figures, int openPositions,
                                            const QString& currency, bool positionsKnown = true);

class ProfileTabModel : public QObject {
  Q_OBJECT
 public:
  // Takes the session's account, pushed balance and positions and the socket's
  // latest ticks, and subscribes; builds the first view at once.
  explicit ProfileTabModel(ForexTerminalServices services, QObject* parent = nullptr);
  ~ProfileTabModel() override;

  const ForexTerminalServices& services() const { return services_; }
  const ProfileTabView& view() const { return view_; }
  const std::optional<ForexAccount>& account() const { return account_; }
  const ForexLatestPrices& latestTicks() const { return latest_; }

  // Reloads the accounts and the tickets together and ends when both have;
  // failures are ignored (the figures keep their last values).
  QCoro::Task<void> refreshTrading();

  void rebuildNow();
  int rebuilds() const { return rebuilds_; }
  bool isRebuildPending() const;

 signals:
  void changed();

 private:
  // Takes the session's positions of the account shown (read in place, never copied:
  // a copy would make the session copy the whole book on its next change).
  void followPositions();

  ForexTerminalServices services_;
  ForexPriceSubscription* prices_ = nullptr;
  std::optional<ForexAccount> account_;
  std::optional<ForexAccountBalanceUpdate> pushed_;
  std::unique_ptr<FloatingProfitSums> sums_;
  ForexLatestPrices latest_;
  ProfileTabView view_;
  int rebuilds_ = 0;
};

}  // namespace qv
