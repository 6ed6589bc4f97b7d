#pragma once
// What a read of the book shows of a trade action whose outcome no answer told: a
// retry that a backend refused as a key it has seen says nothing of the first send,
// but the account's positions and orders, read after that refusal, do.

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

#include "core/json/json_reader.h"

namespace qv {

class ForexService;
struct ForexOrderRequest;

struct ForexTradeVerdict {
  enum Kind {
    taken,     // the book shows the action done
    notTaken,  // the book shows it was not
    unknown,   // the read failed, or the book cannot tell
  };
  Kind kind = unknown;
  // An order taken: its entry as the order's answer gives it ("positionId" and
  // "entryPrice" for a market order, "id" and "price" for a pending one).
  Json entry = Json::object();
};

// `heldBefore`: the ids of the positions (a market order) or pending orders held
// before the order's first send; a row of the order among them is not its own.
QCoro::Task<ForexTradeVerdict> readOrderVerdict(std::shared_ptr<ForexService> service, ForexOrderRequest order,
                                                std::optional<QSet<QString>> heldBefore);
// None for a level means the level removed.
QCoro::Task<ForexTradeVerdict> readLevelsVerdict(std::shared_ptr<ForexService> service, QString accountId,
                                                 QString positionId, std::optional<double> stopLoss,
                                                 std::optional<double> takeProfit);
QCoro::Task<ForexTradeVerdict> readCloseVerdict(std::shared_ptr<ForexService> service, QString accountId,
                                                QString positionId);
QCoro::Task<ForexTradeVerdict> readCancelVerdict(std::shared_ptr<ForexService> service, QString accountId,
                                                 QString orderId);

}  // namespace qv
