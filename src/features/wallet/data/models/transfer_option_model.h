#pragma once
// The wire form of a transfer type and the reader of the transfer-options answer.

#include "core/json/json_reader.h"
#include "features/wallet/domain/entities/transfer_entities.h"

namespace qv::wallet {

struct TransferOptionModel {
  QString id;
  QString name;

  // "id" and "name" must be texts, else json::TypeError.
  static TransferOptionModel fromJson(const Json& json);
  Json toJson() const;
  QString toString() const;
  TransferOptionEntity toEntity() const { return {id, name}; }
  bool operator==(const TransferOptionModel&) const = default;
};

// The options under the body's "types", which must be a list of objects; any
// other body or "types" throws json::TypeError.
QList<TransferOptionModel> readTransferOptionsAnswer(const Json& body);

}  // namespace qv::wallet
