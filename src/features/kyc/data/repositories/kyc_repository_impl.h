#pragma once

#include <memory>

#include "features/kyc/data/datasources/kyc_remote_data_source.h"
#include "features/kyc/domain/repositories/kyc_repository.h"

namespace qv {

class KycRepositoryImpl : public KycRepository {
 public:
  explicit KycRepositoryImpl(std::shared_ptr<KycRemoteDataSource> remote);

  QCoro::Task<Result<QList<KycLevelEntity>>> getKycLevels() override;
  QCoro::Task<Result<QList<KycApplicationEntity>>> getKycApplications() override;
  QCoro::Task<Result<KycApplicationEntity>> submitKycApplication(Json fields, QString levelId) override;
  QCoro::Task<Result<QString>> uploadKycDocument(QString fieldId, QString filePath) override;

  // The failure of a caught error: an AppException's message, a FormatException
  // as "FormatException: <message>", any other error its text form.
  static Failure failureOf(std::exception_ptr error);

 private:
  std::shared_ptr<KycRemoteDataSource> remote_;
};

}  // namespace qv
