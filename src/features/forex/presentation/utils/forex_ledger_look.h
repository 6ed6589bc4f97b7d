#pragma once
// How one row of the account ledger reads on the history tab and on its detail
// page: its kind with label and colour, the signed amount, status, reference,
// description and time, all worked out from the row as the backend sent it.

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/json/json_reader.h"
#include "features/forex/data/services/client_ledger.h"

namespace qv {

// The em dash shown for a row without a reference.
inline const QString kLedgerNoReference = QStringLiteral("\u2014");

struct ForexLedgerColors {
  static constexpr quint32 kDepositBlue = 0xFF1A73E8;  // deposits, other rows, the margin power
  static constexpr quint32 kWithdrawalRed = 0xFFD93025;
  static constexpr quint32 kBonusGreen = 0xFF10B981;
  static constexpr quint32 kCreditViolet = 0xFF8B5CF6;
};

struct ForexLedgerRowLook {
  ClientLedgerKind kind = ClientLedgerKind::other;
  QString label;                  // "Deposit", "Withdrawal", "Bonus", "Credit" or "Balance"
  quint32 color = 0;              // ARGB of the kind
  double signedAmount = 0;        // negative for a withdrawal (0 stays 0)
  QString status;                 // in capitals as words ("ON HOLD"), "COMPLETED" when absent
  QString description;            // trimmed, the label when empty
  QString reference;              // "referenceId", else "id", trimmed; the em dash when neither
  std::optional<QDateTime> time;  // "createdAt", else "created_at"; none when unreadable

  // The list row's amount: "+100.00" from 0 up, "-100.00" below.
  QString listAmount() const;
  // Red when the amount is negative, else the kind colour.
  quint32 listAmountColor() const;
  // The detail header's amount: "+$250.00" from 0 up, "$250.00" below.
  QString detailAmount() const;

  static ForexLedgerRowLook of(const Json& row);
};

QString ledgerKindLabel(ClientLedgerKind kind);
quint32 ledgerKindColor(ClientLedgerKind kind);
// The row's "createdAt", else "created_at", read as a date; none when unreadable.
std::optional<QDateTime> ledgerRowTime(const Json& row);

}  // namespace qv
