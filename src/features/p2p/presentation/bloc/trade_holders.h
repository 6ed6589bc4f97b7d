#pragma once
// The holders of one trade: its detail with the trader's actions, its chat, and
// the steps of carrying a trade out.

#include <QList>
#include <memory>
#include <optional>
#include <variant>

#include "core/errors/failures.h"
#include "core/state/state_holder.h"
#include "features/p2p/domain/usecases/p2p_trade_usecases.h"

namespace qv {
class Clock;
class ClockTimer;
}  // namespace qv

namespace qv::p2p {

// ---- The detail of one trade

struct TradeDetailRequested {
  QString tradeId;
  bool operator==(const TradeDetailRequested&) const = default;
};
struct TradeDetailRetryRequested {
  bool operator==(const TradeDetailRetryRequested&) const = default;
};
struct TradeConfirmPaymentRequested {
  bool operator==(const TradeConfirmPaymentRequested&) const = default;
};
struct TradeReleaseEscrowRequested {
  bool operator==(const TradeReleaseEscrowRequested&) const = default;
};
struct TradeReviewSubmitted {
  int rating = 0;
  std::optional<QString> comment;
  bool operator==(const TradeReviewSubmitted&) const = default;
};
namespace trade_detail {
struct TradeCancelRequested {
  std::optional<QString> reason;
  bool operator==(const TradeCancelRequested&) const = default;
};
struct TradeDisputeRequested {
  std::optional<QString> reason;
  bool operator==(const TradeDisputeRequested&) const = default;
};
}  // namespace trade_detail
using TradeDetailEvent = std::variant<TradeDetailRequested, TradeDetailRetryRequested, TradeConfirmPaymentRequested,
                                      trade_detail::TradeCancelRequested, TradeReleaseEscrowRequested,
                                      trade_detail::TradeDisputeRequested, TradeReviewSubmitted>;

struct TradeDetailInitial {
  bool operator==(const TradeDetailInitial&) const = default;
};
struct TradeDetailLoading {
  bool operator==(const TradeDetailLoading&) const = default;
};
struct TradeDetailLoaded {
  P2PTradeEntity trade;
  bool operator==(const TradeDetailLoaded&) const = default;
};
struct TradeDetailError {
  Failure failure;
  bool operator==(const TradeDetailError&) const = default;
};
using TradeDetailState = std::variant<TradeDetailInitial, TradeDetailLoading, TradeDetailLoaded, TradeDetailError>;

// A request (or a retry after an error) loads the trade. An action, taken on the
// loaded trade only, shows loading, calls its use case and loads the trade again,
// or ends in the error state with the action's failure.
class TradeDetailBloc : public Bloc<TradeDetailEvent, TradeDetailState> {
  Q_OBJECT
 public:
  TradeDetailBloc(std::shared_ptr<GetTradeByIdUseCase> getTrade, std::shared_ptr<ConfirmTradeUseCase> confirm,
                  std::shared_ptr<CancelTradeUseCase> cancel, std::shared_ptr<ReleaseEscrowUseCase> release,
                  std::shared_ptr<DisputeTradeUseCase> dispute, std::shared_ptr<ReviewTradeUseCase> review);

 protected:
  QCoro::Task<void> handle(TradeDetailEvent event) override;

 private:
  QCoro::Task<void> load();
  QCoro::Task<void> act(QCoro::Task<Result<TradeActionAnswer>> action);
  QCoro::Task<Result<TradeActionAnswer>> actionOf(const TradeDetailEvent& event, const QString& tradeId);

  std::shared_ptr<GetTradeByIdUseCase> getTrade_;
  std::shared_ptr<ConfirmTradeUseCase> confirm_;
  std::shared_ptr<CancelTradeUseCase> cancel_;
  std::shared_ptr<ReleaseEscrowUseCase> release_;
  std::shared_ptr<DisputeTradeUseCase> dispute_;
  std::shared_ptr<ReviewTradeUseCase> review_;
  QString tradeId_;
};

// ---- The chat of one trade

struct TradeChatStarted {
  QString tradeId;
  bool operator==(const TradeChatStarted&) const = default;
};
struct TradeChatMessagesRefreshed {
  bool operator==(const TradeChatMessagesRefreshed&) const = default;
};
struct TradeChatMessageSent {
  QString message;
  bool operator==(const TradeChatMessageSent&) const = default;
};
using TradeChatEvent = std::variant<TradeChatStarted, TradeChatMessagesRefreshed, TradeChatMessageSent>;

struct TradeChatInitial {
  bool operator==(const TradeChatInitial&) const = default;
};
struct TradeChatLoading {
  bool operator==(const TradeChatLoading&) const = default;
};
// The messages as the trade record carries them (objects as sent).
struct TradeChatLoaded {
  QList<Json> messages;
  bool operator==(const TradeChatLoaded&) const = default;
};
// A failed load or send; the messages shown before stay with it.
struct TradeChatError {
  Failure failure;
  QList<Json> messages;
  bool operator==(const TradeChatError&) const = default;
};
using TradeChatState = std::variant<TradeChatInitial, TradeChatLoading, TradeChatLoaded, TradeChatError>;

// Starting loads the messages and refreshes them every 10 s until the holder
// closes; a refresh shows no loading. A sent message (blank ones are not sent) is
// posted, then the messages are loaded again.
class TradeChatBloc : public Bloc<TradeChatEvent, TradeChatState> {
  Q_OBJECT
 public:
  static constexpr qint64 kRefreshMs = 10'000;

  TradeChatBloc(std::shared_ptr<GetTradeMessagesUseCase> getMessages,
                std::shared_ptr<SendTradeMessageUseCase> sendMessage, Clock& clock);
  ~TradeChatBloc() override;

 protected:
  QCoro::Task<void> handle(TradeChatEvent event) override;
  void onClosed() override;

 private:
  QCoro::Task<void> loadMessages(bool refresh);

  std::shared_ptr<GetTradeMessagesUseCase> getMessages_;
  std::shared_ptr<SendTradeMessageUseCase> sendMessage_;
  Clock& clock_;
  std::unique_ptr<ClockTimer> refreshTimer_;
  QString tradeId_;
  QList<Json> messages_;
};

// ---- Carrying a trade out

struct TradeInitiateRequested {
  InitiateTradeParams params;
  bool operator==(const TradeInitiateRequested&) const = default;
};
struct TradeConfirmRequested {
  QString tradeId;
  bool operator==(const TradeConfirmRequested&) const = default;
};
struct TradeEscrowReleaseRequested {
  QString tradeId;
  bool operator==(const TradeEscrowReleaseRequested&) const = default;
};
struct TradeExecutionReset {
  bool operator==(const TradeExecutionReset&) const = default;
};
namespace trade_execution {
struct TradeCancelRequested {
  TradeReasonParams params;
  bool operator==(const TradeCancelRequested&) const = default;
};
struct TradeDisputeRequested {
  TradeReasonParams params;
  bool operator==(const TradeDisputeRequested&) const = default;
};
}  // namespace trade_execution
using TradeExecutionEvent =
    std::variant<TradeInitiateRequested, TradeConfirmRequested, trade_execution::TradeCancelRequested,
                 TradeEscrowReleaseRequested, trade_execution::TradeDisputeRequested, TradeExecutionReset>;

enum class TradeExecutionAction { initiate, confirm, cancel, releaseEscrow, dispute };

struct TradeExecutionInitial {
  bool operator==(const TradeExecutionInitial&) const = default;
};
struct TradeExecutionLoading {
  bool operator==(const TradeExecutionLoading&) const = default;
};
// The action done, with the trade the backend sent back, if any.
struct TradeExecutionDone {
  TradeExecutionAction action = TradeExecutionAction::initiate;
  TradeActionAnswer answer;
  bool operator==(const TradeExecutionDone&) const = default;
};
struct TradeExecutionError {
  TradeExecutionAction action = TradeExecutionAction::initiate;
  Failure failure;
  bool operator==(const TradeExecutionError&) const = default;
};
using TradeExecutionState =
    std::variant<TradeExecutionInitial, TradeExecutionLoading, TradeExecutionDone, TradeExecutionError>;

// Each action shows loading, calls its use case and ends done or in error; a
// reset returns to the initial state.
class TradeExecutionBloc : public Bloc<TradeExecutionEvent, TradeExecutionState> {
  Q_OBJECT
 public:
  TradeExecutionBloc(std::shared_ptr<InitiateTradeUseCase> initiate, std::shared_ptr<ConfirmTradeUseCase> confirm,
                     std::shared_ptr<CancelTradeUseCase> cancel, std::shared_ptr<ReleaseEscrowUseCase> release,
                     std::shared_ptr<DisputeTradeUseCase> dispute);

 protected:
  QCoro::Task<void> handle(TradeExecutionEvent event) override;

 private:
  QCoro::Task<Result<TradeActionAnswer>> actionOf(const TradeExecutionEvent& event);

  std::shared_ptr<InitiateTradeUseCase> initiate_;
  std::shared_ptr<ConfirmTradeUseCase> confirm_;
  std::shared_ptr<CancelTradeUseCase> cancel_;
  std::shared_ptr<ReleaseEscrowUseCase> release_;
  std::shared_ptr<DisputeTradeUseCase> dispute_;
};

}  // namespace qv::p2p
