#pragma once

#include <memory>

#include "features/p2p/domain/repositories/p2p_payment_methods_repository.h"

namespace qv {
class NetworkInfo;
}

namespace qv::p2p {

class P2PRemoteDataSource;
class P2PLocalDataSource;

// Online, the list is fetched, converted and only then kept, so an answer that
// does not convert leaves the last good list for offline reading; offline, the
// kept list (an empty one counts as none). Changes need the network. A
// ServerException becomes ServerFailure, anything else UnknownFailure.
class P2PPaymentMethodsRepositoryImpl : public P2PPaymentMethodsRepository {
 public:
  P2PPaymentMethodsRepositoryImpl(std::shared_ptr<P2PRemoteDataSource> remote,
                                  std::shared_ptr<P2PLocalDataSource> local, std::shared_ptr<NetworkInfo> network);

  QCoro::Task<Result<QList<P2PPaymentMethodEntity>>> getPaymentMethods() override;
  QCoro::Task<Result<P2PPaymentMethodEntity>> createPaymentMethod(CreatePaymentMethodParams params) override;
  QCoro::Task<Result<P2PPaymentMethodEntity>> updatePaymentMethod(UpdatePaymentMethodParams params) override;
  QCoro::Task<Result<void>> deletePaymentMethod(QString id) override;

 private:
  std::shared_ptr<P2PRemoteDataSource> remote_;
  std::shared_ptr<P2PLocalDataSource> local_;
  std::shared_ptr<NetworkInfo> network_;
};

}  // namespace qv::p2p
