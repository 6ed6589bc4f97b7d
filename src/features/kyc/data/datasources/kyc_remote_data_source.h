#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>

#include "core/json/json_reader.h"
#include "features/kyc/data/models/kyc_application_model.h"
#include "features/kyc/data/models/kyc_level_model.h"

namespace qv {

class ApiClient;

// The KYC endpoints. Throws on any failure: the client's AppException kinds as
// they come, FormatException for an answer of the wrong shape, json::TypeError
// for a record that does not read, PlainException for a file that cannot be read.
class KycRemoteDataSource {
 public:
  virtual ~KycRemoteDataSource() = default;
  virtual QCoro::Task<QList<KycLevelModel>> getKycLevels() = 0;
  virtual QCoro::Task<QList<KycApplicationModel>> getKycApplications() = 0;
  // `fields` maps field ids to the values the level form built.
  virtual QCoro::Task<KycApplicationModel> submitKycApplication(Json fields, QString levelId) = 0;
  // The stored file's URL, possibly empty.
  virtual QCoro::Task<QString> uploadKycDocument(QString fieldId, QString filePath) = 0;
};

class KycRemoteDataSourceImpl : public KycRemoteDataSource {
 public:
  explicit KycRemoteDataSourceImpl(std::shared_ptr<ApiClient> api);

  QCoro::Task<QList<KycLevelModel>> getKycLevels() override;
  QCoro::Task<QList<KycApplicationModel>> getKycApplications() override;
  QCoro::Task<KycApplicationModel> submitKycApplication(Json fields, QString levelId) override;
  QCoro::Task<QString> uploadKycDocument(QString fieldId, QString filePath) override;

 private:
  std::shared_ptr<ApiClient> api_;
};

}  // namespace qv
