#pragma once

#include <memory>

#include "features/p2p/domain/repositories/p2p_offers_repository.h"

namespace qv {
class Clock;
class NetworkInfo;
}  // namespace qv

namespace qv::p2p {

class P2PRemoteDataSource;
class P2PLocalDataSource;

// Online, a fetched first page of offers is kept under "offers_all_all_1" and
// served from there offline; a later page is neither kept nor served offline.
// Every operation maps a ServerException to ServerFailure and anything else to
// UnknownFailure; the calls other than the page need the network.
class P2POffersRepositoryImpl : public P2POffersRepository {
 public:
  // `clock` dates the minimal offer of a confirmed change without one.
  P2POffersRepositoryImpl(std::shared_ptr<P2PRemoteDataSource> remote, std::shared_ptr<P2PLocalDataSource> local,
                          std::shared_ptr<NetworkInfo> network);
  P2POffersRepositoryImpl(std::shared_ptr<P2PRemoteDataSource> remote, std::shared_ptr<P2PLocalDataSource> local,
                          std::shared_ptr<NetworkInfo> network, const Clock& clock);

  QCoro::Task<Result<P2POffersResponse>> getOffers(GetOffersParams params) override;
  QCoro::Task<Result<QList<P2POfferEntity>>> getPopularOffers() override;
  QCoro::Task<Result<P2POfferEntity>> createOffer(CreateOfferParams params) override;
  QCoro::Task<Result<P2POfferEntity>> getOfferById(QString id) override;
  QCoro::Task<Result<P2POfferEntity>> updateOffer(QString id, CreateOfferParams params) override;
  QCoro::Task<Result<void>> deleteOffer(QString id) override;

 private:
  std::shared_ptr<P2PRemoteDataSource> remote_;
  std::shared_ptr<P2PLocalDataSource> local_;
  std::shared_ptr<NetworkInfo> network_;
  const Clock& clock_;
};

// The page cache key of `page`: "offers_all_all_" + the page.
QString offersPageKey(int page);

}  // namespace qv::p2p
