#pragma once
// Desktop warnings when a trading account's pushed margin level falls into the
// margin-call or stop-out zone. Levels only change with the socket's balance
// pushes, so alerts follow those pushes; nothing is remembered across runs.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <optional>

#include "core/time/clock.h"
#include "features/forex/data/models/forex_account_balance_update.h"

namespace qv {

class ForexSession;
class NotificationService;

class ForexMarginAlertService : public QObject {
  Q_OBJECT
 public:
  static constexpr double kMarginCallLevel = 100;
  static constexpr double kStopOutLevel = 20;
  static constexpr qint64 kRepeatAfterMs = 15 * 60 * 1000;

  explicit ForexMarginAlertService(ForexSession* session, NotificationService& notifications,
                                   Clock& clock = Clock::system(), QObject* parent = nullptr);

  // Listens to the session's pushed balances; a second call adds nothing. There is no stop.
  void start();

  // The rules for one pushed balance (the session's listeners call these).
  void onBalance(const std::optional<ForexAccountBalanceUpdate>& update);
  void onAllBalances(const QList<ForexAccountBalanceUpdate>& balances);
  void evaluate(const ForexAccountBalanceUpdate& update);

 private:
  bool shouldNotify(const QString& accountId, const QString& kind) const;

  ForexSession* session_;  // lives for the whole run, like this service
  NotificationService& notifications_;
  Clock& clock_;
  bool listening_ = false;
  QHash<QString, qint64> lastAlertAtMs_;
  QHash<QString, QString> lastAlertKind_;
};

}  // namespace qv
