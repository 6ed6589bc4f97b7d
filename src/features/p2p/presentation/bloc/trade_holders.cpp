/*
 * Turns events about a trade into use case calls and publishes the outcomes as states, through
 * three independent holders. The detail and chat holders remember the current trade id; their
 * loads copy it before waiting and drop the answer if it has changed since, so a late answer
 * cannot replace a newer trade. Until the event that carries the id arrives, their other events do
 * nothing. The execution holder remembers no trade, since its events carry what the use cases
 * need.
 */
#include "features/p2p/presentation/bloc/trade_holders.h"

#include "core/time/clock.h"

namespace qv::p2p {

// The holders live until their handlers finish (destroyWhenIdle), so members are
// safe to read after a wait. Tasks are named before each wait: g++ 12
// mis-destroys temporaries inside a co_await expression.

TradeDetailBloc::TradeDetailBloc(std::shared_ptr<GetTradeByIdUseCase> getTrade,
                                 std::shared_ptr<ConfirmTradeUseCase> confirm,
                                 std::shared_ptr<CancelTradeUseCase> cancel,
                                 std::shared_ptr<ReleaseEscrowUseCase> release,
                                 std::shared_ptr<DisputeTradeUseCase> dispute,
                                 std::shared_ptr<ReviewTradeUseCase> review)
    : Bloc(TradeDetailInitial{}),
      getTrade_(std::move(getTrade)),
      confirm_(std::move(confirm)),
      cancel_(std::move(cancel)),
      release_(std::move(release)),
      dispute_(std::move(dispute)),
      review_(std::move(review)) {}

QCoro::Task<void> TradeDetailBloc::handle(TradeDetailEvent event) {
  if (const auto* requested = std::get_if<TradeDetailRequested>(&event)) {
    // The id is stored before load() runs, because load() takes the trade to fetch from this
    // member and not from an argument.
    tradeId_ = requested->tradeId;
    auto loading = load();
    co_await std::move(loading);
    co_return;
  }
  if (std::holds_alternative<TradeDetailRetryRequested>(event)) {
    // An action that failed also ends in the error state, and a retry then loads the trade again;
    // it does not repeat the action.
    if (!std::holds_alternative<TradeDetailError>(state())) co_return;
    auto loading = load();
    co_await std::move(loading);
    co_return;
  }
  // The actions are taken on the trade shown.
  if (!std::holds_alternative<TradeDetailLoaded>(state())) co_return;
  // Leaving the loaded state before the call makes a second action fail the check above while the
  // first is under way, so two quick releases send one request.
  emitState(TradeDetailLoading{});
  auto acting = act(actionOf(event, tradeId_));
  co_await std::move(acting);
}

// Picks the use case for an action and returns its task without waiting; act() does the waiting.
// Confirming the payment is the fallthrough, which holds because handle() has already dealt with
// the request and retry events. A new event type without its own branch here would therefore
// confirm the trade.
QCoro::Task<Result<TradeActionAnswer>> TradeDetailBloc::actionOf(const TradeDetailEvent& event,
                                                                 const QString& tradeId) {
  if (const auto* cancel = std::get_if<trade_detail::TradeCancelRequested>(&event))
    return cancel_->call({tradeId, cancel->reason});
  if (std::holds_alternative<TradeReleaseEscrowRequested>(event)) return release_->call({tradeId});
  if (const auto* dispute = std::get_if<trade_detail::TradeDisputeRequested>(&event))
    return dispute_->call({tradeId, dispute->reason});
  if (const auto* review = std::get_if<TradeReviewSubmitted>(&event))
    return review_->call({tradeId, review->rating, review->comment});
  return confirm_->call({tradeId});
}

// Waits for the action, then fetches the trade again, so what is shown comes from the trade lookup
// and not from the action's answer. A failure skips the fetch and replaces the shown trade with
// the error.
QCoro::Task<void> TradeDetailBloc::act(QCoro::Task<Result<TradeActionAnswer>> action) {
  const Result<TradeActionAnswer> answer = co_await std::move(action);
  if (!answer) {
    emitState(TradeDetailError{answer.error()});
    co_return;
  }
  auto loading = load();
  co_await std::move(loading);
}

QCoro::Task<void> TradeDetailBloc::load() {
  // This copy is what the check after the wait compares. If trade A is requested and then B while
  // A is still loading, A's answer finds B in tradeId_ and emits nothing, and B's answer sets the
  // state.
  const QString tradeId = tradeId_;
  emitState(TradeDetailLoading{});
  auto request = getTrade_->call({tradeId});
  Result<P2PTradeEntity> trade = co_await std::move(request);
  if (tradeId != tradeId_) co_return;  // another trade was asked for meanwhile
  if (trade)
    emitState(TradeDetailLoaded{std::move(*trade)});
  else
    emitState(TradeDetailError{trade.error()});
}

TradeChatBloc::TradeChatBloc(std::shared_ptr<GetTradeMessagesUseCase> getMessages,
                             std::shared_ptr<SendTradeMessageUseCase> sendMessage, Clock& clock)
    : Bloc(TradeChatInitial{}),
      getMessages_(std::move(getMessages)),
      sendMessage_(std::move(sendMessage)),
      clock_(clock) {}

// Defined here because the header only forward-declares ClockTimer, and the unique_ptr needs the
// complete type to delete it.
TradeChatBloc::~TradeChatBloc() = default;

QCoro::Task<void> TradeChatBloc::handle(TradeChatEvent event) {
  if (const auto* started = std::get_if<TradeChatStarted>(&event)) {
    tradeId_ = started->tradeId;
    // Without this, a failed first load of the new chat would show the previous trade's messages
    // in its error state.
    messages_.clear();
    // The timer is created and connected once and then reused by later starts; connecting again
    // would add a refresh per tick for each start.
    if (!refreshTimer_) {
      refreshTimer_ = clock_.createTimer();
      // A tick enters as an ordinary event, so it passes through handle() and its check for a
      // started chat.
      connect(refreshTimer_.get(), &ClockTimer::timeout, this, [this] { add(TradeChatMessagesRefreshed{}); });
    }
    refreshTimer_->start(kRefreshMs, false);
    auto loading = loadMessages(false);
    co_await std::move(loading);
    co_return;
  }
  if (tradeId_.isEmpty()) co_return;  // not started
  if (std::holds_alternative<TradeChatMessagesRefreshed>(event)) {
    auto loading = loadMessages(true);
    co_await std::move(loading);
    co_return;
  }
  const QString text = std::get<TradeChatMessageSent>(event).message;
  // Trimming only decides whether there is anything to send; the text itself goes out as typed,
  // outer spaces included.
  if (text.trimmed().isEmpty()) co_return;
  const QString tradeId = tradeId_;
  auto sending = sendMessage_->call({tradeId, text});
  const Result<TradeActionAnswer> sent = co_await std::move(sending);
  // Once another chat has been started, the outcome of this send is dropped, a failure included,
  // as the state now belongs to that chat.
  if (tradeId != tradeId_) co_return;
  if (!sent) {
    emitState(TradeChatError{sent.error(), messages_});
    co_return;
  }
  // The sent message is not added to the list locally; it appears through this reload, which shows
  // no loading state.
  auto loading = loadMessages(true);
  co_await std::move(loading);
}

// Fetches the whole list and replaces the kept one, with no merging. The flag only decides whether
// the loading state is shown first: a start passes false, while a timer tick and a finished send
// pass true and leave the current messages visible.
QCoro::Task<void> TradeChatBloc::loadMessages(bool refresh) {
  const QString tradeId = tradeId_;
  if (!refresh) emitState(TradeChatLoading{});
  auto request = getMessages_->call({tradeId});
  Result<QList<Json>> messages = co_await std::move(request);
  if (tradeId != tradeId_) co_return;  // another trade's chat was started meanwhile
  if (!messages) {
    emitState(TradeChatError{messages.error(), messages_});
    co_return;
  }
  // Assigned only on success, so a later failed refresh or send can still carry the last good list
  // in its error state.
  messages_ = std::move(*messages);
  emitState(TradeChatLoaded{messages_});
}

void TradeChatBloc::onClosed() {
  // Destroying the timer ends its connection too, so no further refresh events are added.
  refreshTimer_.reset();
}

TradeExecutionBloc::TradeExecutionBloc(std::shared_ptr<InitiateTradeUseCase> initiate,
                                       std::shared_ptr<ConfirmTradeUseCase> confirm,
                                       std::shared_ptr<CancelTradeUseCase> cancel,
                                       std::shared_ptr<ReleaseEscrowUseCase> release,
                                       std::shared_ptr<DisputeTradeUseCase> dispute)
    : Bloc(TradeExecutionInitial{}),
      initiate_(std::move(initiate)),
      confirm_(std::move(confirm)),
      cancel_(std::move(cancel)),
      release_(std::move(release)),
      dispute_(std::move(dispute)) {}

QCoro::Task<void> TradeExecutionBloc::handle(TradeExecutionEvent event) {
  // A reset is the variant's index 5, past the last action (dispute is 4), so it has to leave
  // before the index is cast. A cancel, for example, has index 2, which is
  // TradeExecutionAction::cancel.
  if (std::holds_alternative<TradeExecutionReset>(event)) {
    emitState(TradeExecutionInitial{});
    co_return;
  }
  // The variant's order of actions is that of TradeExecutionAction.
  const auto action = static_cast<TradeExecutionAction>(event.index());
  emitState(TradeExecutionLoading{});
  auto request = actionOf(event);
  Result<TradeActionAnswer> answer = co_await std::move(request);
  if (answer)
    emitState(TradeExecutionDone{action, std::move(*answer)});
  else
    emitState(TradeExecutionError{action, answer.error()});
}

// Unlike the detail holder's counterpart, the last line names the event it expects: an event
// without a branch makes std::get throw std::bad_variant_access and confirms nothing.
QCoro::Task<Result<TradeActionAnswer>> TradeExecutionBloc::actionOf(const TradeExecutionEvent& event) {
  if (const auto* initiate = std::get_if<TradeInitiateRequested>(&event)) return initiate_->call(initiate->params);
  if (const auto* cancel = std::get_if<trade_execution::TradeCancelRequested>(&event))
    return cancel_->call(cancel->params);
  if (const auto* release = std::get_if<TradeEscrowReleaseRequested>(&event)) return release_->call({release->tradeId});
  if (const auto* dispute = std::get_if<trade_execution::TradeDisputeRequested>(&event))
    return dispute_->call(dispute->params);
  return confirm_->call({std::get<TradeConfirmRequested>(event).tradeId});
}

}  // namespace qv::p2p
