#pragma once

#include <QCoro/QCoroTask>
#include <QList>

#include "core/errors/failures.h"
#include "features/kyc/domain/entities/kyc_application_entity.h"
#include "features/kyc/domain/entities/kyc_level_entity.h"

namespace qv {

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
