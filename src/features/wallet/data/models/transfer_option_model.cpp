/*
 * Reads and writes transfer options; readTransferOptionsAnswer requires an object body, takes its
 * "types" list and passes TransferOptionModel::fromJson as the reader for the records.
 */
#include "features/wallet/data/models/transfer_option_model.h"

namespace qv::wallet {

TransferOptionModel TransferOptionModel::fromJson(const Json& json) {
  json::requireObject(json, "transfer option");
  // "id" is read before "name", so when both are wrong the error is about "id".
  return {json::requiredString(json, "id"), json::requiredString(json, "name")};
}

Json TransferOptionModel::toJson() const {
  return Json{{"id", json::toStd(id)}, {"name", json::toStd(name)}};
}

QString TransferOptionModel::toString() const {
  return QStringLiteral("TransferOptionModel(id: %1, name: %2)").arg(id, name);
}

QList<TransferOptionModel> readTransferOptionsAnswer(const Json& body) {
  json::requireObject(body, "transfer options answer");
  return json::recordArray(json::requiredArray(body, "types"), &TransferOptionModel::fromJson);
}

}  // namespace qv::wallet
