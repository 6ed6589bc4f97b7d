/*
 * Declares the deposit events, the states they lead to and the holder between them. Each event but
 * DepositReset carries the full parameters of one use case, because the holder remembers nothing
 * from earlier steps except the current state. Two paths end in DepositCompleted: a fiat deposit
 * in a single step, and a Stripe or PayPal payment in two, start and verification.
 */
#pragma once
// A fiat deposit: the currency options, then a method and a deposit, or a Stripe
// payment intent or PayPal order that the backend creates and verifies. Each
// event shows its loading state, then its result or DepositError.

#include <memory>
#include <variant>

#include "core/state/state_holder.h"
#include "features/wallet/domain/usecases/fiat_deposit_usecases.h"

namespace qv::wallet {

struct CurrencyOptionsRequested {
  GetCurrencyOptionsParams params;
};
struct DepositMethodsRequested {
  GetDepositMethodsParams params;
};
// Goes straight to DepositCompleted on success, without a payment session.
struct FiatDepositCreated {
  CreateFiatDepositParams params;
};
// Success gives DepositPaymentStarted; DepositVerifyStripePaymentRequested is the step that
// completes the deposit.
struct DepositCreateStripePaymentIntentRequested {
  CreateStripePaymentIntentParams params;
};
struct DepositVerifyStripePaymentRequested {
  VerifyStripePaymentParams params;
};
struct DepositCreatePayPalOrderRequested {
  CreatePayPalOrderParams params;
};
struct DepositVerifyPayPalPaymentRequested {
  VerifyPayPalPaymentParams params;
};
// Returns to DepositInitial without calling a use case.
struct DepositReset {};
using DepositEvent = std::variant<CurrencyOptionsRequested, DepositMethodsRequested, FiatDepositCreated,
                                  DepositCreateStripePaymentIntentRequested, DepositVerifyStripePaymentRequested,
                                  DepositCreatePayPalOrderRequested, DepositVerifyPayPalPaymentRequested, DepositReset>;

struct DepositInitial {
  bool operator==(const DepositInitial&) const = default;
};
// Shown while currency options or deposit methods are fetched.
struct DepositLoading {
  bool operator==(const DepositLoading&) const = default;
};
// A deposit, payment intent, order or verification under way.
struct DepositCreating {
  bool operator==(const DepositCreating&) const = default;
};
struct DepositCurrencyOptionsLoaded {
  QList<CurrencyOptionEntity> options;
  bool operator==(const DepositCurrencyOptionsLoaded&) const = default;
};
struct DepositMethodsLoaded {
  DepositMethodsResult methods;
  bool operator==(const DepositMethodsLoaded&) const = default;
};
// Shared by Stripe intents and PayPal orders; the session is what the use case returned, and the
// payment is still to be verified.
struct DepositPaymentStarted {
  PaymentSessionEntity session;
  bool operator==(const DepositPaymentStarted&) const = default;
};
// Reached from a direct fiat deposit and from either verification.
struct DepositCompleted {
  DepositTransactionEntity transaction;
  bool operator==(const DepositCompleted&) const = default;
};
// Replaces the waiting state whichever step failed; the failure comes from the use case unchanged.
struct DepositError {
  Failure failure;
  bool operator==(const DepositError&) const = default;
};
using DepositState = std::variant<DepositInitial, DepositLoading, DepositCreating, DepositCurrencyOptionsLoaded,
                                  DepositMethodsLoaded, DepositPaymentStarted, DepositCompleted, DepositError>;

// Bundles the use cases into one constructor argument. They are called without a null test, so
// each pointer must be set before its event is sent.
struct DepositUseCases {
  std::shared_ptr<GetCurrencyOptionsUseCase> getCurrencyOptions;
  std::shared_ptr<GetDepositMethodsUseCase> getDepositMethods;
  std::shared_ptr<CreateFiatDepositUseCase> createFiatDeposit;
  std::shared_ptr<CreateStripePaymentIntentUseCase> createStripePaymentIntent;
  std::shared_ptr<VerifyStripePaymentUseCase> verifyStripePayment;
  std::shared_ptr<CreatePayPalOrderUseCase> createPayPalOrder;
  std::shared_ptr<VerifyPayPalPaymentUseCase> verifyPayPalPayment;
};

class DepositBloc : public Bloc<DepositEvent, DepositState> {
 public:
  explicit DepositBloc(DepositUseCases useCases, QObject* parent = nullptr);

 protected:
  QCoro::Task<void> handle(DepositEvent event) override;

 private:
  // Callers spell out Loaded, while T is deduced from the answer. Loaded must be constructible in
  // braces from a T, as DepositMethodsLoaded is from a DepositMethodsResult.
  template <class Loaded, class T>
  void show(const Result<T>& answer) {
    if (answer) {
      emitState(Loaded{*answer});
    } else {
      emitState(DepositError{answer.error()});
    }
  }

  DepositUseCases useCases_;
};

}  // namespace qv::wallet
