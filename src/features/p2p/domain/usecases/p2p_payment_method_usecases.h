#pragma once
// The payment-method use cases over P2PPaymentMethodsRepository. Methods reach
// the offer wizard and the method list in their flat form.

#include <memory>

#include "core/usecases/usecase.h"
#include "features/p2p/domain/repositories/p2p_payment_methods_repository.h"

namespace qv::p2p {

class P2PPaymentMethodsUseCaseBase {
 public:
  explicit P2PPaymentMethodsUseCaseBase(std::shared_ptr<P2PPaymentMethodsRepository> repository)
      : repository_(std::move(repository)) {}

 protected:
  std::shared_ptr<P2PPaymentMethodsRepository> repository_;
};

// The flat form: config "icon" ("credit_card"), "description" (""), "userId",
// "processingTime", "fees", "instructions" as texts (numbers as their text, other
// kinds left out) and "popularityRank" as a whole number.
PaymentMethodEntity flatPaymentMethod(const P2PPaymentMethodEntity& method);

class GetPaymentMethodsUseCase : public UseCase<QList<PaymentMethodEntity>, NoParams>, P2PPaymentMethodsUseCaseBase {
 public:
  using P2PPaymentMethodsUseCaseBase::P2PPaymentMethodsUseCaseBase;
  QCoro::Task<Result<QList<PaymentMethodEntity>>> call(NoParams) override;
};

// Adding a method: the same request whether the offer wizard or the method list asks.
class CreatePaymentMethodBase : public UseCase<PaymentMethodEntity, CreatePaymentMethodParams>,
                                P2PPaymentMethodsUseCaseBase {
 public:
  using P2PPaymentMethodsUseCaseBase::P2PPaymentMethodsUseCaseBase;
  QCoro::Task<Result<PaymentMethodEntity>> call(CreatePaymentMethodParams params) override;
};

namespace create_offer {
// The offer wizard's.
class CreatePaymentMethodUseCase : public CreatePaymentMethodBase {
 public:
  using CreatePaymentMethodBase::CreatePaymentMethodBase;
};
}  // namespace create_offer

namespace payment_methods {
// The method list's, beside the update and delete use cases.
class CreatePaymentMethodUseCase : public CreatePaymentMethodBase {
 public:
  using CreatePaymentMethodBase::CreatePaymentMethodBase;
};
}  // namespace payment_methods

class UpdatePaymentMethodUseCase : public UseCase<PaymentMethodEntity, UpdatePaymentMethodParams>,
                                   P2PPaymentMethodsUseCaseBase {
 public:
  using P2PPaymentMethodsUseCaseBase::P2PPaymentMethodsUseCaseBase;
  QCoro::Task<Result<PaymentMethodEntity>> call(UpdatePaymentMethodParams params) override;
};

class DeletePaymentMethodUseCase : public UseCase<void, DeletePaymentMethodParams>, P2PPaymentMethodsUseCaseBase {
 public:
  using P2PPaymentMethodsUseCaseBase::P2PPaymentMethodsUseCaseBase;
  QCoro::Task<Result<void>> call(DeletePaymentMethodParams params) override {
    return repository_->deletePaymentMethod(params.id);
  }
};

}  // namespace qv::p2p
