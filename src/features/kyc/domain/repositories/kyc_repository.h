#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

#include "core/errors/failures.h"
#include "features/kyc/domain/entities/kyc_application_entity.h"
#include "features/kyc/domain/entities/kyc_level_entity.h"

namespace qv {

// The user's overall verification standing, worked out from the levels and the
// applications the server returns.
struct KycStatusEntity {
  bool isFullyVerified = false;
  std::optional<QString> currentLevelName;  // the highest approved level's name
  std::optional<qint64> currentLevel;       // the highest approved level number, when at least 1
  // The first application of the server's list waiting for review, of any level.
  std::optional<KycApplicationEntity> pendingApplication;
  bool operator==(const KycStatusEntity&) const = default;
};

// Never throws: every error comes back as a ServerFailure without a code.
class KycRepository {
 public:
  virtual ~KycRepository() = default;
  virtual QCoro::Task<Result<QList<KycLevelEntity>>> getKycLevels() = 0;
  virtual QCoro::Task<Result<QList<KycApplicationEntity>>> getKycApplications() = 0;
  virtual QCoro::Task<Result<KycApplicationEntity>> submitKycApplication(Json fields, QString levelId) = 0;
  // The stored file's URL; "" when the server named none.
  virtual QCoro::Task<Result<QString>> uploadKycDocument(QString fieldId, QString filePath) = 0;
};

}  // namespace qv
