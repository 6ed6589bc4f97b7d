/*
 * Runs the list load and the three changes. A change does not edit a list locally: once its use
 * case succeeds, it queues a PaymentMethodsRequested, and load fetches the list anew.
 */
#include "features/p2p/presentation/bloc/payment_methods_bloc.h"

namespace qv::p2p {

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

PaymentMethodsBloc::PaymentMethodsBloc(std::shared_ptr<GetPaymentMethodsUseCase> getMethods,
                                       std::shared_ptr<payment_methods::CreatePaymentMethodUseCase> createMethod,
                                       std::shared_ptr<UpdatePaymentMethodUseCase> updateMethod,
                                       std::shared_ptr<DeletePaymentMethodUseCase> deleteMethod)
    : Bloc(PaymentMethodsInitial{}),
      getMethods_(std::move(getMethods)),
      createMethod_(std::move(createMethod)),
      updateMethod_(std::move(updateMethod)),
      deleteMethod_(std::move(deleteMethod)) {}

QCoro::Task<void> PaymentMethodsBloc::handle(PaymentMethodsEvent event) {
  // Tasks are named before each wait: g++ 12 mis-destroys temporaries inside a co_await expression.
  if (std::holds_alternative<PaymentMethodsRequested>(event)) {
    auto loading = load();
    co_await std::move(loading);
    co_return;
  }
  // Only the three changes get here, because a list request has returned above and load emits its
  // own loading state.
  emitState(PaymentMethodsLoading{true});
  if (const auto* create = std::get_if<CreatePaymentMethodRequested>(&event)) {
    // The use case call produces the task, and change awaits it and deals with the outcome, so the
    // branches differ only in use case and parameters.
    auto created = change(createMethod_->call(create->params));
    co_await std::move(created);
  } else if (const auto* update = std::get_if<UpdatePaymentMethodRequested>(&event)) {
    auto updated = change(updateMethod_->call(update->params));
    co_await std::move(updated);
  } else if (const auto* remove = std::get_if<DeletePaymentMethodRequested>(&event)) {
    auto removed = change(deleteMethod_->call(remove->params));
    co_await std::move(removed);
  }
}

QCoro::Task<void> PaymentMethodsBloc::load() {
  // state() is read before the new state replaces it, so the flag is true only if a loaded list
  // was the current state.
  emitState(PaymentMethodsLoading{std::holds_alternative<PaymentMethodsLoaded>(state())});
  auto request = getMethods_->call(NoParams{});
  // Not const, so that the list can be moved into the state instead of copied.
  Result<QList<PaymentMethodEntity>> methods = co_await std::move(request);
  if (methods)
    emitState(PaymentMethodsLoaded{std::move(*methods)});
  else
    emitState(PaymentMethodsError{methods.error()});
}

template <class T>
QCoro::Task<void> PaymentMethodsBloc::change(QCoro::Task<Result<T>> request) {
  // Only success or failure matters; the value inside the answer is not used, since the list is
  // requested again.
  const Result<T> answer = co_await std::move(request);
  if (answer)
    add(PaymentMethodsRequested{});
  else
    emitState(PaymentMethodsError{answer.error()});
}

}  // namespace qv::p2p
