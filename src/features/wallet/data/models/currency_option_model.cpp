/*
 * Reads currency options from the several shapes a currency list may take and writes an option
 * back as JSON or text. readCurrencyOptionsAnswer picks the rows and passes each to fromJson,
 * which falls back to the label for a missing balance.
 */
#include "features/wallet/data/models/currency_option_model.h"

#include <cmath>

namespace qv::wallet {

namespace {

// "USD - 12.5" gives 12.5 and "USD" gives none. Only the second piece counts, so "USD - 5 - x"
// gives 5.
std::optional<double> labelBalance(const QString& label) {
  const QStringList pieces = label.split(QStringLiteral(" - "));
  if (pieces.size() < 2) return std::nullopt;
  bool ok = false;
  const double balance = pieces[1].trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(balance)) throw json::TypeError("the label's balance is not a number");
  return balance;
}

}  // namespace

CurrencyOptionModel CurrencyOptionModel::fromJson(const Json& json) {
  json::requireObject(json, "currency");
  CurrencyOptionModel option;
  option.value = json::stringOr(json, "value");
  option.label = json::stringOr(json, "label");
  option.icon = json::nullableString(json, "icon");
  option.balance = json::nullableNumber(json, "balance");
  // With a "balance" the label is not parsed: "USD - Dollar" reads then, but throws without one.
  if (!option.balance && json::find(json, "label")) option.balance = labelBalance(option.label);
  return option;
}

Json CurrencyOptionModel::toJson() const {
  return Json{{"value", json::toStd(value)},
              {"label", json::toStd(label)},
              {"icon", json::orNull(icon)},
              {"balance", json::orNull(balance)}};
}

QString CurrencyOptionModel::toString() const {
  return QStringLiteral("CurrencyOptionModel(value: %1, label: %2, icon: %3, balance: %4)")
      .arg(value, label, icon.value_or(QStringLiteral("null")),
           balance ? QString::number(*balance) : QStringLiteral("null"));
}

QList<CurrencyOptionModel> readCurrencyOptionsAnswer(const Json& body) {
  const Json* rows = nullptr;
  // Declared out here because rows may point to it until the return.
  Json single = Json::array();
  if (body.is_object()) {
    rows = json::firstArrayOf(body, {"data", "currencies"});
    if (!rows && body.contains("value") && body.contains("label")) {
      single.push_back(body);
      rows = &single;
    }
  } else if (body.is_array()) {
    rows = &body;
  }
  if (!rows) return {};
  return json::recordArray(*rows, &CurrencyOptionModel::fromJson);
}

}  // namespace qv::wallet
