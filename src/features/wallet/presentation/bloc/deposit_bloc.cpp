/*
 * Maps each deposit event to one use case call, with a waiting state before it and show() after
 * it. Lookups wait in DepositLoading, while steps that create or verify something wait in
 * DepositCreating. No step starts the next one by itself: whoever sends the events moves the
 * deposit forward.
 */
#include "features/wallet/presentation/bloc/deposit_bloc.h"

namespace qv::wallet {

DepositBloc::DepositBloc(DepositUseCases useCases, QObject* parent)
    : Bloc(DepositInitial{}, parent), useCases_(std::move(useCases)) {}

QCoro::Task<void> DepositBloc::handle(DepositEvent event) {
  if (std::holds_alternative<DepositReset>(event)) {
    emitState(DepositInitial{});
  } else if (const auto* options = std::get_if<CurrencyOptionsRequested>(&event)) {
    emitState(DepositLoading{});
    const GetCurrencyOptionsParams params = options->params;
    // The template argument names the success state; show() itself turns a failure into
    // DepositError.
    show<DepositCurrencyOptionsLoaded>(co_await useCases_.getCurrencyOptions->call(params));
  } else if (const auto* methods = std::get_if<DepositMethodsRequested>(&event)) {
    emitState(DepositLoading{});
    const GetDepositMethodsParams params = methods->params;
    show<DepositMethodsLoaded>(co_await useCases_.getDepositMethods->call(params));
  } else if (const auto* fiat = std::get_if<FiatDepositCreated>(&event)) {
    emitState(DepositCreating{});
    const CreateFiatDepositParams params = fiat->params;
    show<DepositCompleted>(co_await useCases_.createFiatDeposit->call(params));
  } else if (const auto* intent = std::get_if<DepositCreateStripePaymentIntentRequested>(&event)) {
    emitState(DepositCreating{});
    const CreateStripePaymentIntentParams params = intent->params;
    // Ends in DepositPaymentStarted, not DepositCompleted: the deposit is complete only after a
    // separate verification event.
    show<DepositPaymentStarted>(co_await useCases_.createStripePaymentIntent->call(params));
  } else if (const auto* stripe = std::get_if<DepositVerifyStripePaymentRequested>(&event)) {
    emitState(DepositCreating{});
    const VerifyStripePaymentParams params = stripe->params;
    show<DepositCompleted>(co_await useCases_.verifyStripePayment->call(params));
  } else if (const auto* order = std::get_if<DepositCreatePayPalOrderRequested>(&event)) {
    emitState(DepositCreating{});
    const CreatePayPalOrderParams params = order->params;
    // A PayPal order yields the same state as a Stripe intent, so both flows look alike up to
    // verification.
    show<DepositPaymentStarted>(co_await useCases_.createPayPalOrder->call(params));
  } else if (const auto* paypal = std::get_if<DepositVerifyPayPalPaymentRequested>(&event)) {
    emitState(DepositCreating{});
    const VerifyPayPalPaymentParams params = paypal->params;
    // There is no closing else: a new event type added to the variant needs its own branch here,
    // or it changes no state.
    show<DepositCompleted>(co_await useCases_.verifyPayPalPayment->call(params));
  }
}

}  // namespace qv::wallet
