#pragma once
// Reading what the payment gateways and the backend answer about a deposit: the
// hosted page's address and the payment's reference in a start answer, the ending
// a navigated address marks, and the ending a status answer reports.

#include <QString>
#include <optional>

#include "core/json/json_reader.h"

namespace qv {

// How a payment ended.
struct PaymentResult {
  static inline const QString kSuccess = QStringLiteral("success");
  static inline const QString kCancelled = QStringLiteral("cancelled");
  static inline const QString kFailed = QStringLiteral("failed");

  QString status;  // "success", "cancelled" or "failed"
  // The backend reported the payment paid; only a success can be confirmed.
  bool confirmed = false;

  bool operator==(const PaymentResult&) const = default;
};

// The ending an address marks ("success", "cancelled" or "failed"), tested on the
// whole lower-cased address: success markers first, then cancel, then failure.
std::optional<QString> paymentMarkerStatus(const QString& address);
// The ending a deposit status answer reports; none while the payment is open.
std::optional<QString> paymentStatusOutcome(const Json& answer);
// The gateway page's address in a payment's answer: the first text starting with
// "http" under the address keys, in the answer, its "data" map, then that map's
// "data" map.
std::optional<QString> extractPaymentUrl(const Json& answer);
// The payment's reference: the first non-empty text under the reference keys in
// the same maps; else `gateway` + "_" + `nowMs`.
QString extractReference(const Json& answer, const QString& gateway, qint64 nowMs);

}  // namespace qv
