#pragma once
// An application of the user for one verification level, with its review status.

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/json/json_reader.h"
#include "features/kyc/domain/entities/kyc_level_entity.h"

namespace qv {

// Index order is fixed.
enum class KycApplicationStatus { pending, approved, rejected, additionalInfoRequired };

struct KycApplicationStatusExtension {
  // Upper-cased and matched against the four wire texts; any other text is pending.
  static KycApplicationStatus fromString(const QString& text);
  // "PENDING", "APPROVED", "REJECTED", "ADDITIONAL_INFO_REQUIRED".
  static QString wireText(KycApplicationStatus status);
  // The value name ("additionalInfoRequired").
  static QString name(KycApplicationStatus status);
};
// "KycApplicationStatus." followed by the value name.
QString kycApplicationStatusText(KycApplicationStatus status);

// The outcome of an outside verification service for an application.
struct KycVerificationResultEntity {
  QString id;
  QString applicationId;
  std::optional<QString> serviceId;
  QString status;
  std::optional<Json> result;  // an object
  std::optional<QDateTime> createdAt;
  std::optional<QDateTime> updatedAt;
  bool operator==(const KycVerificationResultEntity&) const = default;
};

struct KycApplicationEntity {
  QString id;
  QString userId;
  QString levelId;
  KycApplicationStatus status = KycApplicationStatus::pending;
  // The submitted form, field id to value, in the server's key order.
  Json data = Json::object();
  std::optional<QString> adminNotes;  // the reviewer's note
  std::optional<QDateTime> reviewedAt;
  std::optional<QDateTime> createdAt;
  std::optional<QDateTime> updatedAt;
  std::optional<KycLevelEntity> level;
  std::optional<KycVerificationResultEntity> verificationResult;
  bool operator==(const KycApplicationEntity&) const = default;
};

}  // namespace qv
