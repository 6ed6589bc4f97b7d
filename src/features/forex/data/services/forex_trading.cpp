#include "features/forex/data/services/forex_trading.h"

#include <QPointer>

#include "core/async/detached.h"
#include "core/errors/exceptions.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/services/forex_bulk_close.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"

namespace qv {

namespace {

// Marks an operation as running for as long as it lives; a second one with the
// same key is refused while it does.
class RunningKey {
 public:
  RunningKey(std::shared_ptr<QSet<QString>> keys, QString key, QPointer<ForexTrading> owner)
      : keys_(std::move(keys)), key_(std::move(key)), owner_(std::move(owner)) {
    keys_->insert(key_);
    if (owner_) emit owner_->runningChanged();
  }
  ~RunningKey() {
    keys_->remove(key_);
    if (owner_) emit owner_->runningChanged();
  }
  RunningKey(const RunningKey&) = delete;
  RunningKey& operator=(const RunningKey&) = delete;

 private:
  std::shared_ptr<QSet<QString>> keys_;
  QString key_;
  QPointer<ForexTrading> owner_;
};

ForexTradeResult skipped() {
  ForexTradeResult result;
  result.outcome = ForexTradeOutcome::skipped;
  return result;
}

// No answer came: the backend may have taken it; the fresh tickets asked for show whether it did.
ForexTradeResult checkingWith(QString message) {
  ForexTradeResult result;
  result.outcome = ForexTradeOutcome::checking;
  result.message = std::move(message);
  return result;
}

const QString kCheckingLevels =
    QStringLiteral("No answer from the server: checking whether the levels were changed\u2026");
const QString kCheckingClose =
    QStringLiteral("No answer from the server: checking whether the position was closed\u2026");
const QString kCheckingCancel =
    QStringLiteral("No answer from the server: checking whether the order was cancelled\u2026");

ForexTradeResult failedWith(QString message) {
  ForexTradeResult result;
  result.outcome = ForexTradeOutcome::failed;
  result.message = std::move(message);
  return result;
}

QString answerMessage(const Json& answer) {
  return json::text(json::find(answer, "message"));
}

// The id the backend gave the new position or order; empty when none.
QString answerId(const Json& answer, std::initializer_list<std::string_view> keys) {
  return json::textOrNull(json::firstOf(answer, keys)).value_or(QString());
}

const QString kSessionGone = QStringLiteral("The trading session has ended");

// A refused trade action. "Account not found" marks the account as its reads'
// answer would, and is said in the session's words. Any other refusal is followed
// by a read of the book: the refusal may say the book is old (the position was
// closed meanwhile), and a read under way when the action went out may have been
// dropped for its sake.
ForexTradeResult refusedWith(const QPointer<ForexSession>& session, const std::exception& e, const QString& accountId) {
  if (!session) return failedWith(ForexTrading::errorText(e));
  if (!isAccountNotFound(e)) {
    runDetached(session->refreshTicketsAfterOrder());
    return failedWith(ForexTrading::errorText(e));
  }
  session->accountNotFound(accountId);
  return failedWith(ForexSession::kAccountNotFoundText);
}

// Tells the screens which rows go before the session drops them.
void announceClosing(const QStringList& ids, const QPointer<ForexTrading>& trading) {
  if (trading) emit trading->closing(ids);
}

QString numberKey(std::optional<double> v) {
  return v ? QString::number(*v, 'g', 12) : QString();
}

}  // namespace

ForexTrading::ForexTrading(std::shared_ptr<ForexService> service, ForexSession* session, QObject* parent)
    : QObject(parent), service_(std::move(service)), session_(session) {}

ForexTrading::~ForexTrading() = default;

QString ForexTrading::errorText(const std::exception& e) {
  if (const auto* app = dynamic_cast<const AppException*>(&e)) return app->message();
  return QString::fromUtf8(e.what());
}

QString ForexTrading::entryKey(const ForexEntryIntent& intent) {
  return QStringList{QStringLiteral("order"), intent.accountId,           normalizeForexSymbol(intent.symbol),
                     intent.side.toUpper(),   intent.type.toUpper(),      numberKey(intent.lots),
                     numberKey(intent.price), numberKey(intent.stopLoss), numberKey(intent.takeProfit)}
      .join(u':');
}

QCoro::Task<ForexTradeResult> ForexTrading::placeOrder(ForexEntryIntent intent, ForexShowRule rule) {
  const QString key = entryKey(intent);
  if (runningKeys_->contains(key)) co_return skipped();
  RunningKey running(runningKeys_, key, this);
  const std::shared_ptr<ForexService> service = service_;
  const QPointer<ForexSession> session = session_;
  if (!session) co_return failedWith(kSessionGone);
  if (auto refusal = session->tradeRefusal(intent.accountId)) co_return failedWith(std::move(*refusal));
  const bool before = rule == ForexShowRule::beforeAnswer;

  // Shown at once under a temporary id; the answer's record replaces it.
  QString shownId;
  if (before) {
    shownId = session->applyOptimisticEntryFromOrderResult(Json::object(), intent.accountId, intent.leverage,
                                                           intent.type, intent.side, intent.shownPrice, intent.lots,
                                                           intent.symbol, intent.stopLoss, intent.takeProfit);
  }
  const ForexOrderRequest request{.accountId = intent.accountId,
                                  .symbol = intent.symbol,
                                  .side = intent.side,
                                  .type = intent.type,
                                  .lots = intent.lots,
                                  .price = intent.price,
                                  .stopLossPrice = intent.stopLoss,
                                  .takeProfitPrice = intent.takeProfit};
  Json answer;
  try {
    QCoro::Task<Json> sent = service->createOrder(request);
    answer = co_await std::move(sent);
  } catch (const NetworkException&) {
    // A time-out or a dropped connection, or a resend of its key refused: the order
    // may have been placed. The tickets show it (or drop the temporary entry), and
    // pressing again within the service's intent window reuses the order's key, so
    // it is not placed twice.
    if (session) runDetached(session->refreshTicketsAfterOrder());
    co_return checkingWith(kCheckingText);
  } catch (const std::exception& e) {
    // Refused: nothing was placed, so the row shown for it goes now, whatever the
    // reads do. After a server error the outcome is unknown, and the read settles it.
    if (before && session && isRefusedByServer(e)) session->withdrawOptimisticEntry(shownId);
    co_return refusedWith(session, e, intent.accountId);
  }
  if (!session) co_return failedWith(kSessionGone);
  session->applyOptimisticEntryFromOrderResult(answer, intent.accountId, intent.leverage, intent.type, intent.side,
                                               intent.shownPrice, intent.lots, intent.symbol, intent.stopLoss,
                                               intent.takeProfit);
  runDetached(session->refreshTicketsAfterOrder());

  ForexTradeResult result;
  result.message = answerMessage(answer);
  const bool market = intent.type.toUpper() == u"MARKET";
  const QString id = market ? answerId(answer, {"positionId", "id"}) : answerId(answer, {"id"});
  const QString symbol = normalizeForexSymbol(intent.symbol);
  if (market) {
    // The record entered: the answer's id, else the newest entry of this order.
    for (const ForexPosition& p : session->openPositions()) {
      if (id.isEmpty() ? p.symbol == symbol && p.side == intent.side.toUpper() : p.id == id) result.position = p;
    }
  } else {
    for (const ForexOrder& o : session->pendingOrders()) {
      if (id.isEmpty() ? o.symbol == symbol && o.side == intent.side.toUpper() : o.id == id) result.order = o;
    }
  }
  co_return result;
}

QCoro::Task<ForexTradeResult> ForexTrading::modifyLevels(ForexLevelsIntent intent, ForexShowRule rule) {
  const QString key = QStringLiteral("modify:") + intent.positionId;
  if (runningKeys_->contains(key)) co_return skipped();
  RunningKey running(runningKeys_, key, this);
  const std::shared_ptr<ForexService> service = service_;
  const QPointer<ForexSession> session = session_;
  if (!session) co_return failedWith(kSessionGone);
  if (auto refusal = session->tradeRefusal(intent.accountId)) co_return failedWith(std::move(*refusal));
  const QString id = intent.positionId;

  if (rule == ForexShowRule::beforeAnswer) {
    session->applyOptimisticModify(id, intent.stopLoss, intent.takeProfit, !intent.stopLoss, !intent.takeProfit);
  }
  Json answer;
  try {
    QCoro::Task<Json> sent = service->modifyPosition(intent.accountId, id, intent.stopLoss, intent.takeProfit);
    answer = co_await std::move(sent);
  } catch (const std::exception& e) {
    if (rule == ForexShowRule::beforeAnswer && session) {
      // Written back whatever a push or a refresh put there meanwhile.
      session->applyOptimisticModify(id, intent.formerStopLoss, intent.formerTakeProfit, !intent.formerStopLoss,
                                     !intent.formerTakeProfit);
    }
    if (!dynamic_cast<const NetworkException*>(&e)) co_return refusedWith(session, e, intent.accountId);
    // No answer: the tickets show the levels the backend holds.
    if (session) runDetached(session->refreshTicketsAfterOrder());
    co_return checkingWith(kCheckingLevels);
  }
  if (!session) co_return failedWith(kSessionGone);
  if (rule == ForexShowRule::onSuccess) session->applyOptimisticModify(id, intent.stopLoss, intent.takeProfit);
  session->confirmLevels(id);  // the backend took them: kept for the next start
  runDetached(session->refreshTicketsAfterOrder());
  ForexTradeResult result;
  result.message = answerMessage(answer);
  for (const ForexPosition& p : session->openPositions()) {
    if (p.id == id) result.position = p;
  }
  co_return result;
}

QCoro::Task<ForexTradeResult> ForexTrading::close(QString accountId, QString positionId) {
  const QString key = QStringLiteral("close:") + positionId;
  if (runningKeys_->contains(key)) co_return skipped();
  const QPointer<ForexTrading> self(this);
  RunningKey running(runningKeys_, key, this);
  const std::shared_ptr<ForexService> service = service_;
  const QPointer<ForexSession> session = session_;
  if (!session) co_return failedWith(kSessionGone);
  if (auto refusal = session->tradeRefusal(accountId)) co_return failedWith(std::move(*refusal));
  Json answer;
  try {
    QCoro::Task<Json> sent = service->closePosition(accountId, positionId);
    answer = co_await std::move(sent);
  } catch (const NetworkException&) {
    // The position may be closed: the tickets show whether it still is open.
    if (session) runDetached(session->refreshTicketsAfterOrder());
    co_return checkingWith(kCheckingClose);
  } catch (const std::exception& e) {
    co_return refusedWith(session, e, accountId);
  }
  if (!session) co_return failedWith(kSessionGone);
  announceClosing({positionId}, self);
  session->applyOptimisticClose(positionId);
  runDetached(session->refreshTicketsAfterOrder());
  ForexTradeResult result;
  result.message = answerMessage(answer);
  result.closed = {positionId};
  co_return result;
}

QCoro::Task<ForexTradeResult> ForexTrading::closeSeveral(QString accountId, QStringList positionIds) {
  QStringList sorted = positionIds;
  std::sort(sorted.begin(), sorted.end());
  const QString key = QStringLiteral("close-several:") + sorted.join(u',');
  if (positionIds.isEmpty() || runningKeys_->contains(key)) co_return skipped();
  const QPointer<ForexTrading> self(this);
  RunningKey running(runningKeys_, key, this);
  const std::shared_ptr<ForexService> service = service_;
  const QPointer<ForexSession> session = session_;
  if (!session) co_return failedWith(kSessionGone);
  if (auto refusal = session->tradeRefusal(accountId)) co_return failedWith(std::move(*refusal));
  QCoro::Task<ForexBulkCloseResult> sent = executeForexBulkClose(accountId, positionIds, *service);
  const ForexBulkCloseResult closed = co_await std::move(sent);
  if (!session) co_return failedWith(kSessionGone);
  if (closed.accountNotFound) {
    session->accountNotFound(accountId);
    co_return failedWith(ForexSession::kAccountNotFoundText);
  }
  if (!closed.successful.isEmpty()) announceClosing(closed.successful, self);
  for (const QString& id : closed.successful) session->applyOptimisticClose(id);
  runDetached(session->refreshTicketsAfterOrder());
  ForexTradeResult result;
  result.outcome = closed.successful.isEmpty() ? ForexTradeOutcome::failed : ForexTradeOutcome::done;
  result.message = closed.message;
  result.closed = closed.successful;
  co_return result;
}

QCoro::Task<ForexTradeResult> ForexTrading::cancelOrder(QString accountId, QString orderId) {
  const QString key = QStringLiteral("cancel:") + orderId;
  if (runningKeys_->contains(key)) co_return skipped();
  RunningKey running(runningKeys_, key, this);
  const std::shared_ptr<ForexService> service = service_;
  const QPointer<ForexSession> session = session_;
  if (!session) co_return failedWith(kSessionGone);
  if (auto refusal = session->tradeRefusal(accountId)) co_return failedWith(std::move(*refusal));
  try {
    QCoro::Task<void> sent = service->cancelOrder(orderId);
    co_await std::move(sent);
  } catch (const NetworkException&) {
    if (session) runDetached(session->refreshTicketsAfterOrder());
    co_return checkingWith(kCheckingCancel);
  } catch (const std::exception& e) {
    co_return refusedWith(session, e, accountId);
  }
  if (!session) co_return failedWith(kSessionGone);
  try {
    co_await session->refreshTicketsAfterOrder();
  } catch (...) {
    // The order is dropped below all the same: the backend took the cancel.
  }
  if (session) session->applyOptimisticCancel(orderId);
  co_return ForexTradeResult{};
}

}  // namespace qv
