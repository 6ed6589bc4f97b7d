#pragma once
// A second store data source registered under its own key. It has no operation:
// the store's backend access is datasource::EcommerceRemoteDataSource.

namespace qv::store::data_source {

class EcommerceRemoteDataSource {
 public:
  virtual ~EcommerceRemoteDataSource() = default;
};

class EcommerceRemoteDataSourceImpl : public EcommerceRemoteDataSource {};

}  // namespace qv::store::data_source
