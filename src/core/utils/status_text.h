#pragma once
// The words people read for the status codes the backend sends ("ON_HOLD",
// "IN_PROGRESS", "PAID", ...): one table, so every screen names a state alike.

#include <QString>

namespace qv {

// "On hold" for "ON_HOLD"; a code outside the table reads as its words
// ("PARTLY_FILLED" -> "Partly filled"); empty stays empty.
QString statusLabel(const QString& code);

// The label in capitals, for chips, badges and status columns ("ON HOLD").
QString statusBadgeText(const QString& code);

}  // namespace qv
