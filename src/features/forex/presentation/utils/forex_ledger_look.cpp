#include "features/forex/presentation/utils/forex_ledger_look.h"

#include <cmath>

#include "core/utils/status_text.h"
#include "features/forex/presentation/utils/mt5_formatters.h"

namespace qv {

QString ledgerKindLabel(ClientLedgerKind kind) {
  switch (kind) {
    case ClientLedgerKind::deposit:
      return QStringLiteral("Deposit");
    case ClientLedgerKind::withdrawal:
      return QStringLiteral("Withdrawal");
    case ClientLedgerKind::bonus:
      return QStringLiteral("Bonus");
    case ClientLedgerKind::credit:
      return QStringLiteral("Credit");
    case ClientLedgerKind::other:
      break;
  }
  // Reached by the kind "other", which has no name of its own. The switch has no default, so a
  // compiler that checks enum switches can point out a newly added kind.
  return QStringLiteral("Balance");
}

quint32 ledgerKindColor(ClientLedgerKind kind) {
  switch (kind) {
    case ClientLedgerKind::withdrawal:
      return ForexLedgerColors::kWithdrawalRed;
    case ClientLedgerKind::bonus:
      return ForexLedgerColors::kBonusGreen;
    case ClientLedgerKind::credit:
      return ForexLedgerColors::kCreditViolet;
    case ClientLedgerKind::deposit:
    case ClientLedgerKind::other:
      break;
  }
  return ForexLedgerColors::kDepositBlue;
}

std::optional<QDateTime> ledgerRowTime(const Json& row) {
  const Json* at = json::find(row, "createdAt");
  // The second spelling is tried also when the first key is there but holds nothing usable.
  if (!at || !json::isUsable(*at)) at = json::find(row, "created_at");
  return json::dateTimeOrNull(at);
}

ForexLedgerRowLook ForexLedgerRowLook::of(const Json& row) {
  ForexLedgerRowLook look;
  // The kind comes first: the label, the colour and the sign below are all read from it.
  look.kind = classifyClientLedger(row);
  look.label = ledgerKindLabel(look.kind);
  look.color = ledgerKindColor(look.kind);
  const double amount = clientLedgerAmount(row);
  // A withdrawal of 0 stays 0, so it reads "+0.00" rather than "-0.00".
  look.signedAmount = look.kind == ClientLedgerKind::withdrawal && amount != 0 ? -amount : amount;
  look.status = statusBadgeText(json::text(json::find(row, "status")));
  if (look.status.isEmpty()) look.status = QStringLiteral("COMPLETED");
  look.description = json::text(json::find(row, "description")).trimmed();
  // Needs the label set above, so a bonus row without a description reads "Bonus".
  if (look.description.isEmpty()) look.description = look.label;
  const Json* reference = json::find(row, "referenceId");
  if (!reference || !json::isUsable(*reference)) reference = json::find(row, "id");
  // The pointer is tested again because the fallback to "id" may have found nothing either.
  look.reference = reference && json::isUsable(*reference) ? json::text(reference).trimmed() : kLedgerNoReference;
  look.time = ledgerRowTime(row);
  return look;
}

QString ForexLedgerRowLook::listAmount() const {
  // Only the plus is added here; a negative amount goes to the formatter with its sign.
  return (signedAmount >= 0 ? QStringLiteral("+") : QString()) + formatMt5Money(signedAmount);
}

quint32 ForexLedgerRowLook::listAmountColor() const {
  return signedAmount < 0 ? ForexLedgerColors::kWithdrawalRed : color;
}

QString ForexLedgerRowLook::detailAmount() const {
  return (signedAmount >= 0 ? QStringLiteral("+$") : QStringLiteral("$")) + formatMt5Money(std::abs(signedAmount));
}

}  // namespace qv
