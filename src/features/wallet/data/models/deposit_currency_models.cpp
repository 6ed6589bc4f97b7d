/*
 * Reads the deposit currency lists for spot, ECO and futures and builds a token entity from a
 * futures code. All three readers demand a bare list as the body, but differ in strictness: the
 * spot and futures readers fail on a record lacking a required field, while the ECO reader skips
 * items without a code and fails when no code is left.
 */
#include "features/wallet/data/models/deposit_currency_models.h"

#include "core/errors/plain_exception.h"

namespace qv::wallet {

namespace {

QString nullText(const std::optional<QString>& text) {
  return text.value_or(QStringLiteral("null"));
}

// Returns the body itself, so the reference is good only as long as the caller's body.
const Json& requireArray(const Json& body) {
  if (!body.is_array()) throw json::TypeError("the answer is not a list");
  return body;
}

// "value" when it is text, else "currency" when it is text; another kind under
// either key is an error.
QString ecoCode(const Json& item) {
  json::requireObject(item, "currency");
  if (const std::optional<QString> value = json::nullableString(item, "value")) return *value;
  return json::nullableString(item, "currency").value_or(QString());
}

}  // namespace

SpotCurrencyModel SpotCurrencyModel::fromJson(const Json& json) {
  json::requireObject(json, "currency");
  return {json::requiredString(json, "value"), json::requiredString(json, "label"), json::nullableString(json, "icon")};
}

Json SpotCurrencyModel::toJson() const {
  return Json{{"value", json::toStd(value)}, {"label", json::toStd(label)}, {"icon", json::orNull(icon)}};
}

QString SpotCurrencyModel::toString() const {
  return QStringLiteral("SpotCurrencyModel(value: %1, label: %2, icon: %3)").arg(value, label, nullText(icon));
}

// The icon is required here, while a spot currency may come without one.
FuturesCurrencyModel FuturesCurrencyModel::fromJson(const Json& json) {
  json::requireObject(json, "currency");
  return {json::requiredString(json, "value"), json::requiredString(json, "label"), json::requiredString(json, "icon")};
}

Json FuturesCurrencyModel::toJson() const {
  return Json{{"value", json::toStd(value)}, {"label", json::toStd(label)}, {"icon", json::toStd(icon)}};
}

QString FuturesCurrencyModel::toString() const {
  return QStringLiteral("FuturesCurrencyModel(value: %1, label: %2, icon: %3)").arg(value, label, icon);
}

QList<SpotCurrencyModel> readSpotCurrenciesAnswer(const Json& body) {
  return json::recordArray(requireArray(body), &SpotCurrencyModel::fromJson);
}

// An empty list and a list without a single code fail with different messages. With [{"currency":
// "usdt"}, {}] the second item is skipped and the result is just "usdt", in the case received.
QStringList readEcoCurrencyCodes(const Json& body) {
  const Json& items = requireArray(body);
  if (items.empty()) throw PlainException(QStringLiteral("No ECO currencies are currently available for deposits"));
  QStringList codes;
  for (const Json& item : items) {
    const QString code = ecoCode(item);
    if (!code.isEmpty()) codes.append(code);
  }
  if (codes.isEmpty()) throw PlainException(QStringLiteral("No valid ECO currencies found. Please contact support."));
  return codes;
}

// Only the value is kept, yet the label and icon must read too, or the whole list fails. An empty
// list gives no codes rather than an error.
QStringList readFuturesCurrencyCodes(const Json& body) {
  QStringList codes;
  for (const FuturesCurrencyModel& model : json::recordArray(requireArray(body), &FuturesCurrencyModel::fromJson))
    codes.append(model.value);
  return codes;
}

// Everything is derived from the code or fixed: "Btc" gives the currency "BTC", the name "Btc" and
// the icon "/img/crypto/btc.webp".
EcoTokenEntity futuresToken(const QString& code) {
  constexpr double kWideLimit = 999999999;
  EcoTokenEntity token;
  token.currency = code.toUpper();
  token.name = code;
  token.type = QStringLiteral("FUTURES");
  token.icon = QStringLiteral("/img/crypto/") + code.toLower() + QStringLiteral(".webp");
  // Both ranges run from 0 to kWideLimit, and neither these nor the zero fee come from the
  // backend's answer.
  token.limits = {{0, kWideLimit}, {0, kWideLimit}};
  token.fee = {0, 0};
  token.contractType = QStringLiteral("UNKNOWN");
  token.status = true;
  return token;
}

}  // namespace qv::wallet
