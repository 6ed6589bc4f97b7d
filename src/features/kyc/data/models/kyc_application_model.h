#pragma once
// Wire forms of applications and verification results, read as strictly as the
// level records.

#include "features/kyc/domain/entities/kyc_application_entity.h"

namespace qv {

struct KycVerificationResultModel : KycVerificationResultEntity {
  KycVerificationResultModel() = default;
  explicit KycVerificationResultModel(KycVerificationResultEntity entity)
      : KycVerificationResultEntity(std::move(entity)) {}
  static KycVerificationResultModel fromJson(const Json& json);
  Json toJson() const;
};

struct KycApplicationModel : KycApplicationEntity {
  KycApplicationModel() = default;
  explicit KycApplicationModel(KycApplicationEntity entity) : KycApplicationEntity(std::move(entity)) {}
  static KycApplicationModel fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace qv
