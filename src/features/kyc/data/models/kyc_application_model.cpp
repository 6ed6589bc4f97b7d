/*
 * Converts KYC applications and their verification results between JSON and the entity types.
 * Reading checks that the value is an object, then takes the required keys strictly and the
 * optional ones through the nullable readers; nested levels and results are read by their own
 * models, so an error in them fails the application. Status texts pass through one table that
 * serves parsing, writing and naming.
 */
#include "features/kyc/data/models/kyc_application_model.h"

#include <array>

#include "features/kyc/data/models/kyc_level_model.h"

namespace qv {

namespace {

// One status with its two spellings: wire is the text exchanged in JSON, name the one used for
// display and debugging texts.
struct KycStatusName {
  KycApplicationStatus status;
  const char* wire;
  const char* name;
};

// Table order is the match order of incoming texts.
constexpr std::array<KycStatusName, 4> kKycStatusNames{{
    {KycApplicationStatus::pending, "PENDING", "pending"},
    {KycApplicationStatus::approved, "APPROVED", "approved"},
    {KycApplicationStatus::rejected, "REJECTED", "rejected"},
    {KycApplicationStatus::additionalInfoRequired, "ADDITIONAL_INFO_REQUIRED", "additionalInfoRequired"},
}};

// Uses the enum value as an index, so the table rows must also stand in the enum's order. A value
// past the table makes at() throw std::out_of_range.
const KycStatusName& kycStatusRow(KycApplicationStatus status) {
  return kKycStatusNames.at(static_cast<size_t>(status));
}

std::string kycText(const QString& text) {
  return json::toStd(text);
}

}  // namespace

// Ignores case: "approved" becomes "APPROVED" and matches. Only the wire spelling counts, so
// "additionalInfoRequired" becomes "ADDITIONALINFOREQUIRED", lacks the underscores and falls back
// to pending, as does any unknown text.
KycApplicationStatus KycApplicationStatusExtension::fromString(const QString& text) {
  const QString wire = text.toUpper();
  for (const auto& row : kKycStatusNames) {
    if (wire == QLatin1String(row.wire)) return row.status;
  }
  return KycApplicationStatus::pending;
}

QString KycApplicationStatusExtension::wireText(KycApplicationStatus status) {
  return QString::fromLatin1(kycStatusRow(status).wire);
}

QString KycApplicationStatusExtension::name(KycApplicationStatus status) {
  return QString::fromLatin1(kycStatusRow(status).name);
}

// Gives the qualified form, for example "KycApplicationStatus.approved".
QString kycApplicationStatusText(KycApplicationStatus status) {
  return QStringLiteral("KycApplicationStatus.") + KycApplicationStatusExtension::name(status);
}

KycVerificationResultModel KycVerificationResultModel::fromJson(const Json& json) {
  json::requireObject(json, "verification result");
  KycVerificationResultModel m;
  m.id = json::requiredString(json, "id");
  m.applicationId = json::requiredString(json, "applicationId");
  m.serviceId = json::nullableString(json, "serviceId");
  // Kept as plain text, unlike an application's status, so unknown values survive a read and
  // write.
  m.status = json::requiredString(json, "status");
  if (const Json* result = json::nullableObject(json, "result")) m.result = *result;
  m.createdAt = json::nullableIsoDate(json, "createdAt");
  m.updatedAt = json::nullableIsoDate(json, "updatedAt");
  return m;
}

// Writes every key, with JSON null for a result that is not set.
Json KycVerificationResultModel::toJson() const {
  return Json{{"id", kycText(id)},
              {"applicationId", kycText(applicationId)},
              {"serviceId", json::orNull(serviceId)},
              {"status", kycText(status)},
              {"result", result ? *result : Json()},
              {"createdAt", json::orNull(createdAt)},
              {"updatedAt", json::orNull(updatedAt)}};
}

KycApplicationModel KycApplicationModel::fromJson(const Json& json) {
  json::requireObject(json, "application");
  KycApplicationModel m;
  m.id = json::requiredString(json, "id");
  m.userId = json::requiredString(json, "userId");
  m.levelId = json::requiredString(json, "levelId");
  // The key itself is required, but an unknown text is accepted and reads as pending; toJson then
  // writes "PENDING", not the original text.
  m.status = KycApplicationStatusExtension::fromString(json::requiredString(json, "status"));
  // Without a "data" object the member keeps its default value.
  if (const Json* data = json::nullableObject(json, "data")) m.data = *data;
  m.adminNotes = json::nullableString(json, "adminNotes");
  m.reviewedAt = json::nullableIsoDate(json, "reviewedAt");
  m.createdAt = json::nullableIsoDate(json, "createdAt");
  m.updatedAt = json::nullableIsoDate(json, "updatedAt");
  // An application without a level is valid, but a level that is present must read completely.
  if (const Json* level = json::nullableObject(json, "level")) m.level = KycLevelModel::fromJson(*level);
  if (const Json* result = json::nullableObject(json, "verificationResult")) {
    m.verificationResult = KycVerificationResultModel::fromJson(*result);
  }
  return m;
}

// The nested level and verification result are copied into their model types, which provide
// toJson; a missing one is written as null.
Json KycApplicationModel::toJson() const {
  return Json{
      {"id", kycText(id)},
      {"userId", kycText(userId)},
      {"levelId", kycText(levelId)},
      {"status", kycText(KycApplicationStatusExtension::wireText(status))},
      {"data", data},
      {"adminNotes", json::orNull(adminNotes)},
      {"reviewedAt", json::orNull(reviewedAt)},
      {"createdAt", json::orNull(createdAt)},
      {"updatedAt", json::orNull(updatedAt)},
      {"level", level ? KycLevelModel(*level).toJson() : Json()},
      {"verificationResult", verificationResult ? KycVerificationResultModel(*verificationResult).toJson() : Json()},
  };
}

}  // namespace qv
