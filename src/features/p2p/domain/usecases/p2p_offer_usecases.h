#pragma once
// The offer use cases over P2POffersRepository. Getting a page and creating an
// offer check their input first (a ValidationFailure, without a request).

#include <memory>

#include "core/usecases/usecase.h"
#include "features/p2p/domain/repositories/p2p_offers_repository.h"

namespace qv::p2p {

class P2POffersUseCaseBase {
 public:
  explicit P2POffersUseCaseBase(std::shared_ptr<P2POffersRepository> repository) : repository_(std::move(repository)) {}

 protected:
  std::shared_ptr<P2POffersRepository> repository_;
};

// The page from 1 on, sorted by one of "createdAt", "updatedAt",
// "priceConfig.finalPrice", "amountConfig.total", "views", "user.completionRate".
class GetOffersUseCase : public UseCase<P2POffersResponse, GetOffersParams>, P2POffersUseCaseBase {
 public:
  using P2POffersUseCaseBase::P2POffersUseCaseBase;
  QCoro::Task<Result<P2POffersResponse>> call(GetOffersParams params) override;
};

class GetPopularOffersUseCase : public UseCase<QList<P2POfferEntity>, GetPopularOffersParams>, P2POffersUseCaseBase {
 public:
  using P2POffersUseCaseBase::P2POffersUseCaseBase;
  QCoro::Task<Result<QList<P2POfferEntity>>> call(GetPopularOffersParams) override {
    return repository_->getPopularOffers();
  }
};

// The first failing check of `params`, if any: type, currency, wallet type, the
// amount's total, the final price, the auto-cancel time and the requirements.
std::optional<Failure> offerInputFailure(const CreateOfferParams& params);
// The first of the trader requirements out of range, if any; an absent member passes.
std::optional<Failure> offerRequirementsFailure(const Json& requirements);
// Whether the trade settings hold an auto-cancel time above 0.
bool offerAutoCancelSet(const Json& tradeSettings);

class CreateOfferUseCase : public UseCase<P2POfferEntity, CreateOfferParams>, P2POffersUseCaseBase {
 public:
  using P2POffersUseCaseBase::P2POffersUseCaseBase;
  QCoro::Task<Result<P2POfferEntity>> call(CreateOfferParams params) override;
};

class GetOfferByIdUseCase : public UseCase<P2POfferEntity, GetOfferByIdParams>, P2POffersUseCaseBase {
 public:
  using P2POffersUseCaseBase::P2POffersUseCaseBase;
  QCoro::Task<Result<P2POfferEntity>> call(GetOfferByIdParams params) override {
    return repository_->getOfferById(params.id);
  }
};

// Checks the new contents as a creation does.
class UpdateOfferUseCase : public UseCase<P2POfferEntity, UpdateOfferParams>, P2POffersUseCaseBase {
 public:
  using P2POffersUseCaseBase::P2POffersUseCaseBase;
  QCoro::Task<Result<P2POfferEntity>> call(UpdateOfferParams params) override;
};

class DeleteOfferUseCase : public UseCase<void, DeleteOfferParams>, P2POffersUseCaseBase {
 public:
  using P2POffersUseCaseBase::P2POffersUseCaseBase;
  QCoro::Task<Result<void>> call(DeleteOfferParams params) override { return repository_->deleteOffer(params.id); }
};

}  // namespace qv::p2p
