#pragma once
// Wire forms of the level records. Reading is strict: a required key missing, a
// value of another JSON type (1.0 for an integer, "true" for a flag) or an
// unreadable date throws json::TypeError; only a level's "fields" and "features"
// sent as JSON text, and unknown field kinds, are absorbed.

#include "features/kyc/domain/entities/kyc_level_entity.h"

namespace qv {

struct KycFieldOptionModel : KycFieldOptionEntity {
  KycFieldOptionModel() = default;
  explicit KycFieldOptionModel(KycFieldOptionEntity entity) : KycFieldOptionEntity(std::move(entity)) {}
  static KycFieldOptionModel fromJson(const Json& json);
  Json toJson() const;
};

struct KycFieldValidationModel : KycFieldValidationEntity {
  KycFieldValidationModel() = default;
  explicit KycFieldValidationModel(KycFieldValidationEntity entity) : KycFieldValidationEntity(std::move(entity)) {}
  static KycFieldValidationModel fromJson(const Json& json);
  Json toJson() const;
};

struct KycFieldConditionalModel : KycFieldConditionalEntity {
  KycFieldConditionalModel() = default;
  explicit KycFieldConditionalModel(KycFieldConditionalEntity entity) : KycFieldConditionalEntity(std::move(entity)) {}
  static KycFieldConditionalModel fromJson(const Json& json);
  Json toJson() const;
};

struct KycVerificationFieldModel : KycVerificationFieldEntity {
  KycVerificationFieldModel() = default;
  explicit KycVerificationFieldModel(KycVerificationFieldEntity entity)
      : KycVerificationFieldEntity(std::move(entity)) {}
  static KycVerificationFieldModel fromJson(const Json& json);
  Json toJson() const;
};

struct KycFieldModel : KycFieldEntity {
  KycFieldModel() = default;
  explicit KycFieldModel(KycFieldEntity entity) : KycFieldEntity(std::move(entity)) {}
  static KycFieldModel fromJson(const Json& json);
  // The 23 keys in their order, nulls included; `tel` is written "PHONE".
  Json toJson() const;
  // The wire text `toJson` writes for a kind.
  static QString wireText(KycFieldType type);

 private:
  // Never fails: a value that is not text, and any text not listed, is `text`.
  static KycFieldType parseFieldType(const Json* value);
};

struct KycIdentityTypeModel : KycIdentityTypeEntity {
  KycIdentityTypeModel() = default;
  explicit KycIdentityTypeModel(KycIdentityTypeEntity entity) : KycIdentityTypeEntity(std::move(entity)) {}
  static KycIdentityTypeModel fromJson(const Json& json);
  Json toJson() const;
};

struct KycLevelModel : KycLevelEntity {
  KycLevelModel() = default;
  explicit KycLevelModel(KycLevelEntity entity) : KycLevelEntity(std::move(entity)) {}
  static KycLevelModel fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace qv
