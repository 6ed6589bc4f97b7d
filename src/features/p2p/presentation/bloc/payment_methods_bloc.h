/*
 * Declares the events, the states and the bloc that leads from one to the other. The three change
 * events carry the parameters of their use case, while a list request carries nothing. Whatever
 * the event, the outcome is a loaded list or an error, and a successful change reaches the list
 * through a further request.
 */
#pragma once
// The trader's payment methods: the list, and adding, changing or removing one,
// after which the list is asked for again.

#include <QList>
#include <memory>
#include <variant>

#include "core/errors/failures.h"
#include "core/state/state_holder.h"
#include "features/p2p/domain/usecases/p2p_payment_method_usecases.h"

namespace qv::p2p {

struct PaymentMethodsRequested {
  bool operator==(const PaymentMethodsRequested&) const = default;
};
struct CreatePaymentMethodRequested {
  // Passed on to the use case as it is; the bloc does not check or alter it.
  CreatePaymentMethodParams params;
  bool operator==(const CreatePaymentMethodRequested&) const = default;
};
struct UpdatePaymentMethodRequested {
  UpdatePaymentMethodParams params;
  bool operator==(const UpdatePaymentMethodRequested&) const = default;
};
struct DeletePaymentMethodRequested {
  DeletePaymentMethodParams params;
  bool operator==(const DeletePaymentMethodRequested&) const = default;
};
using PaymentMethodsEvent = std::variant<PaymentMethodsRequested, CreatePaymentMethodRequested,
                                         UpdatePaymentMethodRequested, DeletePaymentMethodRequested>;

struct PaymentMethodsInitial {
  bool operator==(const PaymentMethodsInitial&) const = default;
};
struct PaymentMethodsLoading {
  // True during a change, and for a load that starts from PaymentMethodsLoaded. The first load
  // starts from PaymentMethodsInitial and so has false.
  bool isRefreshing = false;
  bool operator==(const PaymentMethodsLoading&) const = default;
};
struct PaymentMethodsLoaded {
  QList<PaymentMethodEntity> paymentMethods;
  bool operator==(const PaymentMethodsLoaded&) const = default;
};
struct PaymentMethodsError {
  // Comes from the load or from the change that failed. The state holds no list, so the methods
  // shown earlier are not available from it.
  Failure failure;
  bool operator==(const PaymentMethodsError&) const = default;
};
using PaymentMethodsState =
    std::variant<PaymentMethodsInitial, PaymentMethodsLoading, PaymentMethodsLoaded, PaymentMethodsError>;

// A change shows loading (refreshing), calls its use case and then asks for the
// list again; a failed change ends in PaymentMethodsError with its failure.
class PaymentMethodsBloc : public Bloc<PaymentMethodsEvent, PaymentMethodsState> {
  Q_OBJECT
 public:
  PaymentMethodsBloc(std::shared_ptr<GetPaymentMethodsUseCase> getMethods,
                     std::shared_ptr<payment_methods::CreatePaymentMethodUseCase> createMethod,
                     std::shared_ptr<UpdatePaymentMethodUseCase> updateMethod,
                     std::shared_ptr<DeletePaymentMethodUseCase> deleteMethod);

 protected:
  QCoro::Task<void> handle(PaymentMethodsEvent event) override;

 private:
  QCoro::Task<void> load();
  // Takes the task of a use case whatever its value type T. The body is in the .cpp file, so it
  // can be instantiated only there, where handle uses it.
  template <class T>
  QCoro::Task<void> change(QCoro::Task<Result<T>> request);

  std::shared_ptr<GetPaymentMethodsUseCase> getMethods_;
  std::shared_ptr<payment_methods::CreatePaymentMethodUseCase> createMethod_;
  std::shared_ptr<UpdatePaymentMethodUseCase> updateMethod_;
  std::shared_ptr<DeletePaymentMethodUseCase> deleteMethod_;
};

}  // namespace qv::p2p
