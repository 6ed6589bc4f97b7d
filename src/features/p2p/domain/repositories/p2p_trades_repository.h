#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "core/errors/failures.h"
#include "features/p2p/domain/entities/p2p_trade_entity.h"

namespace qv::p2p {

// Trades come 20 a page.
inline constexpr int kTradesPageSize = 20;

struct GetTradesParams {
  int limit = 20;  // every caller passes 20
  int offset = 0;  // the trades the caller already holds
  bool operator==(const GetTradesParams&) const = default;
};

struct InitiateTradeParams {
  QString offerId;
  double amount = 0;
  QString paymentMethodId;
  bool operator==(const InitiateTradeParams&) const = default;
};

// The trade an action, a message load or a lookup is about.
struct TradeIdParams {
  QString tradeId;
  bool operator==(const TradeIdParams&) const = default;
};

// A cancel or a dispute with the trader's reason, when given.
struct TradeReasonParams {
  QString tradeId;
  std::optional<QString> reason;
  bool operator==(const TradeReasonParams&) const = default;
};

struct ReviewTradeParams {
  QString tradeId;
  int rating = 0;
  std::optional<QString> comment;
  bool operator==(const ReviewTradeParams&) const = default;
};

struct SendTradeMessageParams {
  QString tradeId;
  QString message;
  bool operator==(const SendTradeMessageParams&) const = default;
};

// The answer to an action on a trade: the trade when the backend sent it back.
using TradeActionAnswer = std::optional<P2PTradeEntity>;

// The user's trades a page at a time, the first page kept for offline reading,
// and the calls of a trade's life. Each answer is a value or a Failure.
class P2PTradesRepository {
 public:
  virtual ~P2PTradesRepository() = default;
  virtual QCoro::Task<Result<P2PTradesResponse>> getTrades(int limit, int offset) = 0;
  virtual QCoro::Task<Result<TradeActionAnswer>> initiateTrade(InitiateTradeParams params) = 0;
  virtual QCoro::Task<Result<P2PTradeEntity>> getTradeById(QString id) = 0;
  // POST on the trade + "/" + `action` with `body` when given.
  virtual QCoro::Task<Result<TradeActionAnswer>> tradeAction(QString id, QString action, std::optional<Json> body) = 0;
};

}  // namespace qv::p2p
