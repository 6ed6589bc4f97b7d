#pragma once
// The trade use cases over P2PTradesRepository: the page of trades (the offset
// checked first) and the calls of a trade's life, each a POST on the trade's
// path + "/" + its action.

#include <memory>

#include "core/usecases/usecase.h"
#include "features/p2p/domain/repositories/p2p_trades_repository.h"

namespace qv::p2p {

class P2PTradesUseCaseBase {
 public:
  explicit P2PTradesUseCaseBase(std::shared_ptr<P2PTradesRepository> repository) : repository_(std::move(repository)) {}

 protected:
  std::shared_ptr<P2PTradesRepository> repository_;
};

// Always 20 a page; a negative offset is refused without a request.
class GetTradesUseCase : public UseCase<P2PTradesResponse, GetTradesParams>, P2PTradesUseCaseBase {
 public:
  using P2PTradesUseCaseBase::P2PTradesUseCaseBase;
  QCoro::Task<Result<P2PTradesResponse>> call(GetTradesParams params) override;
};

// POST "/api/p2p/trade" with "offerId", "amount" and "paymentMethodId".
class InitiateTradeUseCase : public UseCase<TradeActionAnswer, InitiateTradeParams>, P2PTradesUseCaseBase {
 public:
  using P2PTradesUseCaseBase::P2PTradesUseCaseBase;
  QCoro::Task<Result<TradeActionAnswer>> call(InitiateTradeParams params) override {
    return repository_->initiateTrade(std::move(params));
  }
};

class GetTradeByIdUseCase : public UseCase<P2PTradeEntity, TradeIdParams>, P2PTradesUseCaseBase {
 public:
  using P2PTradesUseCaseBase::P2PTradesUseCaseBase;
  QCoro::Task<Result<P2PTradeEntity>> call(TradeIdParams params) override {
    return repository_->getTradeById(params.tradeId);
  }
};

// "/confirm": the buyer's payment is made, or the trade goes ahead.
class ConfirmTradeUseCase : public UseCase<TradeActionAnswer, TradeIdParams>, P2PTradesUseCaseBase {
 public:
  using P2PTradesUseCaseBase::P2PTradesUseCaseBase;
  QCoro::Task<Result<TradeActionAnswer>> call(TradeIdParams params) override;
};

// "/cancel" with the "reason" when given.
class CancelTradeUseCase : public UseCase<TradeActionAnswer, TradeReasonParams>, P2PTradesUseCaseBase {
 public:
  using P2PTradesUseCaseBase::P2PTradesUseCaseBase;
  QCoro::Task<Result<TradeActionAnswer>> call(TradeReasonParams params) override;
};

// "/dispute" with the "reason" when given.
class DisputeTradeUseCase : public UseCase<TradeActionAnswer, TradeReasonParams>, P2PTradesUseCaseBase {
 public:
  using P2PTradesUseCaseBase::P2PTradesUseCaseBase;
  QCoro::Task<Result<TradeActionAnswer>> call(TradeReasonParams params) override;
};

// "/release": the seller lets the escrowed coins go to the buyer.
class ReleaseEscrowUseCase : public UseCase<TradeActionAnswer, TradeIdParams>, P2PTradesUseCaseBase {
 public:
  using P2PTradesUseCaseBase::P2PTradesUseCaseBase;
  QCoro::Task<Result<TradeActionAnswer>> call(TradeIdParams params) override;
};

// "/review" with the "rating" and the "comment" when given.
class ReviewTradeUseCase : public UseCase<TradeActionAnswer, ReviewTradeParams>, P2PTradesUseCaseBase {
 public:
  using P2PTradesUseCaseBase::P2PTradesUseCaseBase;
  QCoro::Task<Result<TradeActionAnswer>> call(ReviewTradeParams params) override;
};

// The chat messages the trade record carries (objects as sent, none: empty).
class GetTradeMessagesUseCase : public UseCase<QList<Json>, TradeIdParams>, P2PTradesUseCaseBase {
 public:
  using P2PTradesUseCaseBase::P2PTradesUseCaseBase;
  QCoro::Task<Result<QList<Json>>> call(TradeIdParams params) override;
};

// "/message" with the text as "message".
class SendTradeMessageUseCase : public UseCase<TradeActionAnswer, SendTradeMessageParams>, P2PTradesUseCaseBase {
 public:
  using P2PTradesUseCaseBase::P2PTradesUseCaseBase;
  QCoro::Task<Result<TradeActionAnswer>> call(SendTradeMessageParams params) override;
};

}  // namespace qv::p2p
