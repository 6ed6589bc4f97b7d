/*
 * Turns each event into one task: reaction picks the work, handle awaits it, and the task emits
 * the resulting states. The list in shown_ ties the operations together. A successful load
 * replaces it, marking and deleting edit it once the use case has succeeded, and preferences and
 * price alerts emit it again unchanged.
 */
#include "features/p2p/presentation/bloc/p2p_recommendations_bloc.h"

namespace qv::p2p {

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

P2PRecommendationsBloc::P2PRecommendationsBloc(std::shared_ptr<ManageRecommendationsUseCase> manage,
                                               std::shared_ptr<GetRecommendationsUseCase> getRecommendations,
                                               std::shared_ptr<CreatePriceAlertUseCase> createPriceAlert)
    : Bloc(P2PRecommendationsInitial{}),
      manage_(std::move(manage)),
      getRecommendations_(std::move(getRecommendations)),
      createPriceAlert_(std::move(createPriceAlert)) {}

// Only `type` is normalised, so `kind` must already be lower-case, without separators and
// singular. "Price_Alerts" becomes "pricealerts", which equals "pricealert" plus "s" and so
// matches.
bool P2PRecommendationsBloc::typeNamesKind(const QString& type, const QString& kind) {
  QString plain = type.toLower();
  plain.remove(u'_').remove(u'-');
  return plain == kind || plain == kind + u's';
}

// A plain function, not a coroutine: it returns the task of the method it calls. Those methods
// take their arguments by value, so their tasks do not depend on the `event` reference after this
// returns.
QCoro::Task<void> P2PRecommendationsBloc::reaction(const P2PRecommendationsEvent& event) {
  using Op = RecommendationOperation;
  if (std::holds_alternative<P2PRecommendationsLoadRequested>(event)) {
    // An empty kind switches the filter in load off, so the whole list is kept.
    return load({});
  } else if (std::holds_alternative<P2PRecommendationsLoadPriceAlerts>(event)) {
    return load(QStringLiteral("pricealert"));
  } else if (std::holds_alternative<P2PRecommendationsLoadOfferSuggestions>(event)) {
    return load(QStringLiteral("offersuggestion"));
  } else if (std::holds_alternative<P2PRecommendationsLoadMarketInsights>(event)) {
    return load(QStringLiteral("marketinsight"));
  } else if (std::holds_alternative<P2PRecommendationsLoadTraderRecommendations>(event)) {
    return load(QStringLiteral("traderrecommendation"));
  } else if (const auto* read = std::get_if<P2PRecommendationsMarkAsRead>(&event)) {
    return manage({Op::markAsRead, read->recommendationId, std::nullopt});
  } else if (std::holds_alternative<P2PRecommendationsMarkAllAsRead>(event)) {
    return manage({Op::markAllAsRead, std::nullopt, std::nullopt});
  } else if (const auto* removal = std::get_if<P2PRecommendationsDelete>(&event)) {
    return manage({Op::delete_, removal->recommendationId, std::nullopt});
  } else if (const auto* alert = std::get_if<P2PRecommendationsCreatePriceAlert>(&event)) {
    return createPriceAlert(alert->alert);
  } else if (const auto* preferences = std::get_if<P2PRecommendationsUpdatePreferences>(&event)) {
    return manage({Op::updatePreferences, std::nullopt, preferences->preferences});
  } else {
    // Reached only by P2PRecommendationsGetUnreadCount, the one alternative not tested above. A
    // new event type needs its own branch before this one, or it would ask for the unread count.
    return manage({Op::getUnreadCount, std::nullopt, std::nullopt});
  }
}

QCoro::Task<void> P2PRecommendationsBloc::handle(P2PRecommendationsEvent event) {
  // Named before the wait: g++ 12 mis-destroys temporaries inside a co_await expression.
  auto task = reaction(event);
  co_await std::move(task);
}

QCoro::Task<void> P2PRecommendationsBloc::load(QString kind) {
  emitState(P2PRecommendationsLoading{});
  auto task = getRecommendations_->call(NoParams{});
  const Result<QList<P2PRecommendationEntity>> all = co_await std::move(task);
  // Returning here leaves shown_ as it was, so a later change still works on the list from the
  // last successful load.
  if (!all) {
    emitState(P2PRecommendationsError{all.error()});
    co_return;
  }
  QList<P2PRecommendationEntity> kept;
  for (const P2PRecommendationEntity& r : *all)
    if (kind.isEmpty() || typeNamesKind(r.type, kind)) kept.append(r);
  // Holds the filtered list, not all recommendations. After a load of one kind, later changes edit
  // and show just that kind.
  shown_ = kept;
  emitState(P2PRecommendationsLoaded{kept});
}

QCoro::Task<void> P2PRecommendationsBloc::manage(ManageRecommendationsParams params) {
  using Op = RecommendationOperation;
  // `params` is passed without a move because the operation and the id are read again after the
  // wait.
  auto task = manage_->call(params);
  const Result<ManageRecommendationsResult> result = co_await std::move(task);
  if (!result) {
    emitState(P2PRecommendationsError{result.error()});
    co_return;
  }
  // Reached only after success, so the local list does not change when the use case fails. Cases
  // that return emit their own state; those that break go on to show the list.
  switch (params.operation) {
    case Op::getUnreadCount:
      // An answer without a count is shown as 0.
      emitState(P2PRecommendationsUnreadCountLoaded{result->count.value_or(0)});
      co_return;
    case Op::markAllAsRead:
      // The emitted state carries no list, so the flags are set in shown_ for the next state that
      // does show it.
      for (P2PRecommendationEntity& r : shown_) r.isRead = true;
      emitState(P2PRecommendationsAllMarkedAsRead{});
      co_return;
    case Op::markAsRead:
      // Dereferencing the id relies on reaction, which fills it in for markAsRead and delete_. An
      // id that is not in the list changes nothing, and the list is still shown.
      for (P2PRecommendationEntity& r : shown_)
        if (r.id == *params.recommendationId) r.isRead = true;
      break;
    case Op::delete_:
      shown_.removeIf([&params](const P2PRecommendationEntity& r) { return r.id == *params.recommendationId; });
      break;
    // Updating preferences ends here: the list stays the same but is emitted again below.
    default:
      break;
  }
  emitState(P2PRecommendationsLoaded{shown_});
}

QCoro::Task<void> P2PRecommendationsBloc::createPriceAlert(Json alert) {
  emitState(P2PRecommendationsLoading{});
  auto task = createPriceAlert_->call({std::move(alert)});
  const Result<void> created = co_await std::move(task);
  // The created alert is not added to shown_; success brings back the list as it stood before the
  // loading state.
  if (!created)
    emitState(P2PRecommendationsError{created.error()});
  else
    emitState(P2PRecommendationsLoaded{shown_});
}

}  // namespace qv::p2p
