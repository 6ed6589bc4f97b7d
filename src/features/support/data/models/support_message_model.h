#pragma once
// Wire form of a support message.

#include "core/json/json_reader.h"
#include "features/support/domain/entities/support_message_entity.h"

namespace qv {

struct SupportMessageModel : SupportMessageEntity {
  SupportMessageModel() = default;
  explicit SupportMessageModel(SupportMessageEntity entity) : SupportMessageEntity(std::move(entity)) {}
  // "type", "text", "time" and "userId" must be texts, "id" a text, absent or null;
  // anything else throws json::TypeError.
  static SupportMessageModel fromJson(const Json& json);
  // The five keys in order; "id" null when absent.
  Json toJson() const;
  SupportMessageEntity toEntity() const { return *this; }
};

}  // namespace qv
