#pragma once

#include <QCoro/QCoroTask>
#include <memory>

#include "features/settings/data/models/settings_model.h"

namespace qv {

class ApiClient;

class SettingsRemoteDataSource {
 public:
  virtual ~SettingsRemoteDataSource() = default;
  // Throws PlainException "Unexpected error fetching settings: ..." on any
  // failure of the request or of the answer's shape.
  virtual QCoro::Task<SettingsModel> getSettings() = 0;
};

class SettingsRemoteDataSourceImpl : public SettingsRemoteDataSource {
 public:
  explicit SettingsRemoteDataSourceImpl(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}
  QCoro::Task<SettingsModel> getSettings() override;

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace qv
