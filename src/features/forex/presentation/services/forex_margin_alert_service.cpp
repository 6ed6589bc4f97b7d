/*
 * Turns pushed margin levels into desktop notifications. Both session streams end in evaluate(),
 * which picks the zone, asks shouldNotify() and records the alert before showing it. Time and kind
 * are kept per account, so an alert for one account does not silence another.
 */
#include "features/forex/presentation/services/forex_margin_alert_service.h"

#include <cmath>

#include "core/services/notification_service.h"
#include "features/forex/data/services/forex_session.h"

namespace qv {

ForexMarginAlertService::ForexMarginAlertService(ForexSession* session, NotificationService& notifications,
                                                 Clock& clock, QObject* parent)
    : QObject(parent), session_(session), notifications_(notifications), clock_(clock) {}

void ForexMarginAlertService::start() {
  // Without a session nothing is marked, so the call has no effect.
  if (listening_ || !session_) return;
  listening_ = true;
  connect(session_, &ForexSession::liveBalanceStream, this, &ForexMarginAlertService::onBalance);
  connect(session_, &ForexSession::allBalancesStream, this,
          [this](const ForexBalanceMap& balances) { onAllBalances(balances.values()); });
}

void ForexMarginAlertService::onBalance(const std::optional<ForexAccountBalanceUpdate>& update) {
  if (update) evaluate(*update);
}

void ForexMarginAlertService::onAllBalances(const QList<ForexAccountBalanceUpdate>& balances) {
  for (const auto& update : balances) evaluate(update);
}

void ForexMarginAlertService::evaluate(const ForexAccountBalanceUpdate& update) {
  if (!update.marginLevel) return;
  const double level = *update.marginLevel;
  // NaN compares false with both limits and would otherwise pass as a stop-out. Such a push is not
  // a recovery either: the last kind stays.
  if (!std::isfinite(level) || level <= 0) return;
  if (level > kMarginCallLevel) {
    // Out of danger: the next fall alerts at once. The time stays.
    lastAlertKind_.remove(update.accountId);
    return;
  }

  // Rounded for the text only; the zone comes from the raw level. 20.3 is shown as 20% yet is a
  // margin call, while exactly 20 is a stop-out and exactly 100 a margin call.
  const QString percent = QString::number(std::round(level), 'f', 0);
  const bool marginCall = level > kStopOutLevel;
  const QString kind = marginCall ? QStringLiteral("margin_call") : QStringLiteral("stopout");
  if (!shouldNotify(update.accountId, kind)) return;
  lastAlertAtMs_.insert(update.accountId, clock_.nowMs());
  lastAlertKind_.insert(update.accountId, kind);

  const QString title = marginCall ? QStringLiteral("Margin call") : QStringLiteral("Stop out warning");
  const QString body = marginCall
                           ? QStringLiteral("Margin level %1% — add funds or reduce exposure.").arg(percent)
                           : QStringLiteral("Margin level %1% — positions may be closed automatically.").arg(percent);
  const auto priority = marginCall ? NotificationPriority::HIGH : NotificationPriority::MAX;
  // Not waited for: a failing desktop facility must not reach the alert rules.
  [[maybe_unused]] auto shown = notifications_.showNotification(NotificationCategory::TRADING, priority, title, body);
}

bool ForexMarginAlertService::shouldNotify(const QString& accountId, const QString& kind) const {
  const auto lastKind = lastAlertKind_.constFind(accountId);
  const auto lastAt = lastAlertAtMs_.constFind(accountId);
  // A change of kind alerts at once in either direction: 25, 19, 25 within a minute gives three
  // alerts. The same kind waits 15 minutes, unless a level above 100 removed it in between.
  if (lastKind == lastAlertKind_.constEnd() || *lastKind != kind || lastAt == lastAlertAtMs_.constEnd()) return true;
  return clock_.nowMs() - *lastAt >= kRepeatAfterMs;
}

}  // namespace qv
