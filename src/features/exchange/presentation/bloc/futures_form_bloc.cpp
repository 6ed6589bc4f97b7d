/*
 * Keeps a futures order form and sends it as an order or a leverage change. Field events edit a
 * copy of the loaded form, while the two sending paths share one pattern: copy the form, emit
 * FuturesFormLoading, wait for the use case, then put the form back with its outcome in message.
 * While loading there is no form in the state, so field events arriving then are dropped. The
 * symbol is kept outside the form and goes into both requests.
 */
#include "features/exchange/presentation/bloc/futures_form_bloc.h"

#include "features/exchange/domain/usecases/futures_usecases.h"

namespace qv::exchange {

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

namespace {

// Applies the change only if the event holds the given type, and returns whether it did, so that
// calls can be chained.
template <class Event, class Apply>
bool applyField(const FuturesFormEvent& event, FuturesFormLoaded& form, Apply apply) {
  const auto* field = std::get_if<Event>(&event);
  if (field) apply(form, *field);
  return field != nullptr;
}

// Sets the one value the event carries; false when the event is not a field event.
bool applyFieldEvent(const FuturesFormEvent& e, FuturesFormLoaded& f) {
  using L = FuturesFormLoaded;
  // The || chain stops at the first matching type. Since a variant holds one event, at most one
  // field is written; a new field event needs its own line here or it is ignored.
  return applyField<FuturesFormOrderTypeChanged>(e, f, [](L& l, const auto& v) { l.orderType = v.orderType; }) ||
         applyField<FuturesFormSideChanged>(e, f, [](L& l, const auto& v) { l.side = v.side; }) ||
         applyField<FuturesFormAmountChanged>(e, f, [](L& l, const auto& v) { l.amount = v.amount; }) ||
         applyField<FuturesFormPriceChanged>(e, f, [](L& l, const auto& v) { l.price = v.price; }) ||
         applyField<FuturesFormLeverageChanged>(e, f, [](L& l, const auto& v) { l.leverage = v.leverage; }) ||
         applyField<FuturesFormStopLossChanged>(e, f, [](L& l, const auto& v) { l.stopLoss = v.stopLoss; }) ||
         applyField<FuturesFormTakeProfitChanged>(e, f, [](L& l, const auto& v) { l.takeProfit = v.takeProfit; });
}

}  // namespace

// Starts with a loaded form, so fields can be edited before FuturesFormInitialized arrives.
FuturesFormBloc::FuturesFormBloc(std::shared_ptr<PlaceFuturesOrderUseCase> placeOrder,
                                 std::shared_ptr<ChangeLeverageUseCase> changeLeverage)
    : Bloc(FuturesFormLoaded{}), placeOrder_(std::move(placeOrder)), changeLeverage_(std::move(changeLeverage)) {}

FuturesFormBloc::~FuturesFormBloc() = default;

QCoro::Task<void> FuturesFormBloc::handle(FuturesFormEvent event) {
  if (const auto* init = std::get_if<FuturesFormInitialized>(&event)) {
    symbol_ = init->symbol;
    // Starts from a new form, so values and any message from the previous symbol are gone.
    FuturesFormLoaded fresh;
    fresh.side = QStringLiteral("long");
    fresh.amount = 0.0;
    emitState(std::move(fresh));
  } else if (std::holds_alternative<FuturesFormOrderSubmitted>(event) ||
             std::holds_alternative<FuturesFormSubmitted>(event)) {
    // Both submit events take the same path and place the same order.
    co_await placeOrder();
  } else if (std::holds_alternative<FuturesFormLeverageUpdated>(event)) {
    co_await updateLeverage();
  } else if (const auto* loaded = std::get_if<FuturesFormLoaded>(&state())) {
    // The copy includes message, so the last failure text stays through edits until a request
    // succeeds or the form is initialized again.
    FuturesFormLoaded next = *loaded;
    if (applyFieldEvent(event, next)) emitState(std::move(next));
  }
}

QCoro::Task<void> FuturesFormBloc::placeOrder() {
  // Copied before FuturesFormLoading replaces the state; the form pointer below points into this
  // copy and stays valid.
  const FuturesFormState taken = state();
  emitState(FuturesFormLoading{});
  const auto* form = std::get_if<FuturesFormLoaded>(&taken);
  // A submit handled while the state is already loading finds no form and ends here without
  // sending an order.
  if (!form) co_return;
  FuturesFormLoaded next = *form;
  const PlaceFuturesOrderParams params{symbol_,     form->orderType, form->side,     form->amount,
                                       form->price, form->leverage,  form->stopLoss, form->takeProfit};
  auto place = placeOrder_->call(params);
  const Result<FuturesOrderEntity> placed = co_await std::move(place);
  // Success clears an earlier message and failure sets it; either way the entered values come back
  // unchanged.
  next.message = placed ? std::nullopt : std::optional<QString>(placed.error().message());
  emitState(std::move(next));
}

// Sends the leverage now in the form. FuturesFormLeverageChanged only edits that value, so it has
// to be handled before FuturesFormLeverageUpdated for the new number to be sent.
QCoro::Task<void> FuturesFormBloc::updateLeverage() {
  const FuturesFormState taken = state();
  emitState(FuturesFormLoading{});
  const auto* form = std::get_if<FuturesFormLoaded>(&taken);
  if (!form) co_return;
  FuturesFormLoaded next = *form;
  const ChangeLeverageParams params{symbol_, form->leverage};
  auto change = changeLeverage_->call(params);
  const Result<void> changed = co_await std::move(change);
  // A rejected change keeps the requested leverage in the form beside the message; it does not go
  // back to the earlier value.
  next.message = changed ? std::nullopt : std::optional<QString>(changed.error().message());
  emitState(std::move(next));
}

}  // namespace qv::exchange
