/*
 * Turns gateway addresses and backend JSON into a payment's ending, page address or reference.
 * Endings come from paymentMarkerStatus for an address and from paymentStatusOutcome for a status
 * answer; both give none when nothing matches, so the caller can tell an open payment from an
 * ended one. extractPaymentUrl and extractReference share firstPayloadString, which searches the
 * nested maps from the outside in. Nothing is kept between calls.
 */
#include "features/forex/presentation/utils/deposit_gateway_answers.h"

#include <QList>
#include <functional>

namespace qv {

namespace {

// The match is case-sensitive and the markers are lower case, so the address must be lower-cased
// before it comes here.
bool containsAnyMarker(const QString& address, std::initializer_list<const char*> markers) {
  for (const char* marker : markers) {
    if (address.contains(QLatin1String(marker))) return true;
  }
  return false;
}

// A status value as text: strings as sent, numbers and flags in their text form.
std::optional<QString> paymentStatusText(const Json* value) {
  if (!value) return std::nullopt;
  return json::textOrNull(value);
}

// The answer, its "data" map, then that map's "data" map.
QList<const Json*> paymentPayloadMaps(const Json& answer) {
  // The pointers lead into the answer itself and hold only while it lives unchanged.
  QList<const Json*> maps;
  if (!answer.is_object()) return maps;
  maps.append(&answer);
  const Json* data = json::find(answer, "data");
  if (!data || !data->is_object()) return maps;
  maps.append(data);
  const Json* inner = json::find(*data, "data");
  if (inner && inner->is_object()) maps.append(inner);
  return maps;
}

// The first string under `keys`, map by map, that `accepts`.
std::optional<QString> firstPayloadString(const Json& answer, std::initializer_list<std::string_view> keys,
                                          const std::function<bool(const QString&)>& accepts) {
  // Map order outranks key order: a usable "link" in the answer itself beats a "url" in its
  // "data". A value that the test refuses does not end the search.
  for (const Json* map : paymentPayloadMaps(answer)) {
    for (std::string_view key : keys) {
      const std::optional<QString> value = json::stringOrNull(json::find(*map, key));
      if (value && accepts(*value)) return value;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<QString> paymentMarkerStatus(const QString& address) {
  const QString s = address.toLower();
  if (containsAnyMarker(s,
                        {"/deposit/success", "/payment/success", "status=success", "status=paid", "result=success"})) {
    return PaymentResult::kSuccess;
  }
  if (containsAnyMarker(s,
                        {"/deposit/cancel", "/payment/cancel", "status=cancel", "status=cancelled", "result=cancel"})) {
    return PaymentResult::kCancelled;
  }
  if (containsAnyMarker(s, {"/deposit/fail", "/payment/fail", "status=failed", "status=error", "result=fail"})) {
    return PaymentResult::kFailed;
  }
  return std::nullopt;
}

std::optional<QString> paymentStatusOutcome(const Json& answer) {
  const Json* data = json::find(answer, "data");
  const Json& m = data && data->is_object() ? *data : answer;
  std::optional<QString> text = paymentStatusText(json::find(m, "status"));
  if (!text) text = paymentStatusText(json::find(m, "paymentStatus"));
  // The outer status counts only when the data map gave no text: with "success" outside and
  // "pending" inside, "pending" is found first, matches no ending and leaves the payment open.
  if (!text) text = paymentStatusText(json::find(answer, "status"));
  const QString status = text.value_or(QString()).toLower();
  if (status.contains(u"success")) return PaymentResult::kSuccess;
  if (status == u"completed" || status == u"paid" || status == u"confirmed") return PaymentResult::kSuccess;
  if (status == u"failed" || status == u"error") return PaymentResult::kFailed;
  if (status.contains(u"reject")) return PaymentResult::kFailed;
  if (status == u"cancelled" || status == u"canceled") return PaymentResult::kCancelled;
  return std::nullopt;
}

// The prefix test takes http and https alike and passes over relative paths and bare tokens, so a
// later key can still supply the address.
std::optional<QString> extractPaymentUrl(const Json& answer) {
  return firstPayloadString(answer,
                            {"url", "paymentUrl", "redirectUrl", "redirect_url", "payment_url", "payUrl", "paymentPage",
                             "checkoutUrl", "invoiceUrl", "link"},
                            [](const QString& v) { return v.startsWith(QLatin1String("http")); });
}

QString extractReference(const Json& answer, const QString& gateway, qint64 nowMs) {
  const std::optional<QString> found =
      firstPayloadString(answer, {"reference", "merchantOrderId", "paymentId", "depositId", "transactionId", "id"},
                         [](const QString& v) { return !v.isEmpty(); });
  return found.value_or(gateway + u'_' + QString::number(nowMs));
}

}  // namespace qv
