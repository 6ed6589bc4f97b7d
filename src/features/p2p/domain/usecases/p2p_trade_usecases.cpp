/*
 * Carries out the trade use cases by passing their params to the repository. The actions on a
 * trade share tradeAction and differ in the action word and the body they give it; its task is
 * returned as it is. The page of trades and the messages are coroutines, since one checks its
 * offset first and the other picks a member out of the loaded trade.
 */
#include "features/p2p/domain/usecases/p2p_trade_usecases.h"

namespace qv::p2p {

namespace {

std::optional<Json> reasonBody(const std::optional<QString>& reason) {
  // Without a reason there is no body at all, not a body with a null reason; an empty reason is
  // still sent.
  if (!reason) return std::nullopt;
  return Json{{"reason", json::toStd(*reason)}};
}

}  // namespace

QCoro::Task<Result<P2PTradesResponse>> GetTradesUseCase::call(GetTradesParams params) {
  if (params.offset < 0) co_return fail(ValidationFailure(QStringLiteral("Offset must be non-negative")));
  auto task = repository_->getTrades(kTradesPageSize, params.offset);
  co_return co_await std::move(task);
}

QCoro::Task<Result<TradeActionAnswer>> ConfirmTradeUseCase::call(TradeIdParams params) {
  return repository_->tradeAction(params.tradeId, QStringLiteral("confirm"), std::nullopt);
}

QCoro::Task<Result<TradeActionAnswer>> CancelTradeUseCase::call(TradeReasonParams params) {
  return repository_->tradeAction(params.tradeId, QStringLiteral("cancel"), reasonBody(params.reason));
}

QCoro::Task<Result<TradeActionAnswer>> DisputeTradeUseCase::call(TradeReasonParams params) {
  return repository_->tradeAction(params.tradeId, QStringLiteral("dispute"), reasonBody(params.reason));
}

QCoro::Task<Result<TradeActionAnswer>> ReleaseEscrowUseCase::call(TradeIdParams params) {
  return repository_->tradeAction(params.tradeId, QStringLiteral("release"), std::nullopt);
}

QCoro::Task<Result<TradeActionAnswer>> ReviewTradeUseCase::call(ReviewTradeParams params) {
  Json body{{"rating", params.rating}};
  // Left out when not given: a rating of 4 alone sends {"rating": 4}.
  if (params.comment) body["comment"] = json::toStd(*params.comment);
  return repository_->tradeAction(params.tradeId, QStringLiteral("review"), std::move(body));
}

QCoro::Task<Result<QList<Json>>> GetTradeMessagesUseCase::call(TradeIdParams params) {
  auto task = repository_->getTradeById(params.tradeId);
  Result<P2PTradeEntity> trade = co_await std::move(task);
  if (!trade) co_return fail(trade.error());
  // A loaded trade without messages is an empty list, not a failure.
  co_return trade->messages.value_or(QList<Json>{});
}

QCoro::Task<Result<TradeActionAnswer>> SendTradeMessageUseCase::call(SendTradeMessageParams params) {
  return repository_->tradeAction(params.tradeId, QStringLiteral("message"),
                                  Json{{"message", json::toStd(params.message)}});
}

}  // namespace qv::p2p
