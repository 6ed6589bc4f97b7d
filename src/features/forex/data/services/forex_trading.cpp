#include "features/forex/data/services/forex_trading.h"

#include <QPointer>
#include <algorithm>

#include "core/async/detached.h"
#include "core/errors/exceptions.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/services/forex_bulk_close.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_trade_verdict.h"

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

// A repeat of an action that got no answer, refused as a key the backend has seen:
// the refusal says nothing of the first send, and a read of the book tells.
bool refusedRepeat(bool repeat, const std::exception& e) {
  return repeat && dynamic_cast<const ResendRefusedException*>(&e);
}

// What the book, read after a refused repeat, tells an operation: `said` is what it
// says, none when the book shows it done (it goes on as answered; an order with
// `entry`, the row found for it). Else it is refused in the backend's words, or
// still being checked when the read could not tell. A read that told ends the
// action's key: the next press is a new request.
struct ToldByTheBook {
  std::optional<ForexTradeResult> said;
  Json entry;
};

QCoro::Task<ToldByTheBook> readAfterRefusedRepeat(QCoro::Task<ForexTradeVerdict> reading,
                                                  std::shared_ptr<ForexService> service, QString actionKey,
                                                  QPointer<ForexSession> session, QString refusal,
                                                  QString checkingText) {
  const ForexTradeVerdict verdict = co_await std::move(reading);
  if (!session) co_return ToldByTheBook{failedWith(kSessionGone), {}};
  if (verdict.kind != ForexTradeVerdict::unknown) service->endKey(actionKey);
  if (verdict.kind == ForexTradeVerdict::taken) co_return ToldByTheBook{std::nullopt, verdict.entry};
  runDetached(session->refreshTicketsAfterOrder());
  const bool unknown = verdict.kind == ForexTradeVerdict::unknown;
  co_return ToldByTheBook{unknown ? checkingWith(checkingText) : failedWith(refusal), {}};
}

// The ids of the rows an order of this type enters among.
QSet<QString> heldIds(const ForexSession& session, bool market) {
  QSet<QString> ids;
  if (market) {
    for (const ForexPosition& p : session.openPositions()) ids.insert(p.id);
  } else {
    for (const ForexOrder& o : session.pendingOrders()) ids.insert(o.id);
  }
  return ids;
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
  const auto heldBefore = heldBeforeOpenOrders_;
  if (!session) co_return failedWith(kSessionGone);
  if (auto refusal = session->tradeRefusal(intent.accountId)) co_return failedWith(std::move(*refusal));
  const bool before = rule == ForexShowRule::beforeAnswer;
  const ForexOrderRequest request{.accountId = intent.accountId,
                                  .symbol = intent.symbol,
                                  .side = intent.side,
                                  .type = intent.type,
                                  .lots = intent.lots,
                                  .price = intent.price,
                                  .stopLossPrice = intent.stopLoss,
                                  .takeProfitPrice = intent.takeProfit};
  const QString actionKey = ForexService::orderActionKey(request);
  for (auto it = heldBefore->begin(); it != heldBefore->end();) {
    it = service->resendsKey(it.key()) ? std::next(it) : heldBefore->erase(it);
  }
  // A press of an order whose send got no answer is a retry of it: the row shown for
  // that send, or the position a read found for it, stands for it.
  const bool repeat = service->resendsKey(actionKey);
  const QSet<QString> heldNow = repeat ? QSet<QString>() : heldIds(*session, intent.type.toUpper() == u"MARKET");

  // Shown at once under a temporary id; the answer's record replaces it.
  QString shownId;
  if (before && !repeat) {
    shownId = session->applyOptimisticEntryFromOrderResult(Json::object(), intent.accountId, intent.leverage,
                                                           intent.type, intent.side, intent.shownPrice, intent.lots,
                                                           intent.symbol, intent.stopLoss, intent.takeProfit);
  }
  Json answer;
  std::optional<QString> repeatRefused;
  try {
    QCoro::Task<Json> sent = service->createOrder(request);
    answer = co_await std::move(sent);
  } catch (const NetworkException& e) {
    if (refusedRepeat(repeat, e)) {
      repeatRefused = errorText(e);
    } else {
      // A time-out or a dropped connection, or a resend of its key refused: the order
      // may have been placed. The tickets show it (or drop the temporary entry), and
      // pressing again within the service's intent window reuses the order's key, so
      // it is not placed twice.
      if (!repeat) heldBefore->insert(actionKey, heldNow);
      if (session) runDetached(session->refreshTicketsAfterOrder());
      co_return checkingWith(kCheckingText);
    }
  } catch (const std::exception& e) {
    // Refused: nothing was placed, so the row shown for it goes now, whatever the
    // reads do. After a server error the outcome is unknown, and the read settles it.
    heldBefore->remove(actionKey);
    if (before && session && isRefusedByServer(e)) session->withdrawOptimisticEntry(shownId);
    co_return refusedWith(session, e, intent.accountId);
  }
  if (repeatRefused) {
    const std::optional<QSet<QString>> held =
        heldBefore->contains(actionKey) ? std::optional(heldBefore->value(actionKey)) : std::nullopt;
    QCoro::Task<ToldByTheBook> reading = readAfterRefusedRepeat(readOrderVerdict(service, request, held), service,
                                                                actionKey, session, *repeatRefused, kCheckingText);
    const ToldByTheBook told = co_await std::move(reading);
    if (told.said && told.said->checking()) co_return *told.said;
    heldBefore->remove(actionKey);
    if (told.said) co_return *told.said;
    answer = told.entry;  // the row the book shows for it
  }
  heldBefore->remove(actionKey);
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
  const QString actionKey = ForexService::modifyActionKey(id, intent.stopLoss, intent.takeProfit);
  const bool repeat = service->resendsKey(actionKey);

  const bool before = rule == ForexShowRule::beforeAnswer;
  if (before)
    session->applyOptimisticModify(id, intent.stopLoss, intent.takeProfit, !intent.stopLoss, !intent.takeProfit);
  // Written back whatever a push or a refresh put there meanwhile.
  const auto putBack = [&] {
    if (before && session) {
      session->applyOptimisticModify(id, intent.formerStopLoss, intent.formerTakeProfit, !intent.formerStopLoss,
                                     !intent.formerTakeProfit);
    }
  };
  Json answer;
  std::optional<QString> repeatRefused;
  try {
    QCoro::Task<Json> sent = service->modifyPosition(intent.accountId, id, intent.stopLoss, intent.takeProfit);
    answer = co_await std::move(sent);
  } catch (const std::exception& e) {
    if (refusedRepeat(repeat, e)) {
      repeatRefused = errorText(e);
    } else {
      putBack();
      if (!dynamic_cast<const NetworkException*>(&e)) co_return refusedWith(session, e, intent.accountId);
      // No answer: the tickets show the levels the backend holds.
      if (session) runDetached(session->refreshTicketsAfterOrder());
      co_return checkingWith(kCheckingLevels);
    }
  }
  if (repeatRefused) {
    QCoro::Task<ToldByTheBook> reading =
        readAfterRefusedRepeat(readLevelsVerdict(service, intent.accountId, id, intent.stopLoss, intent.takeProfit),
                               service, actionKey, session, *repeatRefused, kCheckingLevels);
    const ToldByTheBook told = co_await std::move(reading);
    if (told.said) {
      putBack();
      co_return *told.said;
    }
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

QCoro::Task<ForexTradeResult> ForexTrading::close(QString accountId, QString positionId, std::optional<double> lots) {
  const QString key = QStringLiteral("close:") + positionId;
  if (runningKeys_->contains(key)) co_return skipped();
  const QPointer<ForexTrading> self(this);
  RunningKey running(runningKeys_, key, this);
  const std::shared_ptr<ForexService> service = service_;
  const QPointer<ForexSession> session = session_;
  if (!session) co_return failedWith(kSessionGone);
  if (auto refusal = session->tradeRefusal(accountId)) co_return failedWith(std::move(*refusal));
  // The volume the trader closes keys the close: after a change of it, another close.
  if (!lots) {
    const QList<ForexPosition>& held = session->openPositions();
    const auto row =
        std::find_if(held.cbegin(), held.cend(), [&](const ForexPosition& p) { return p.id == positionId; });
    if (row != held.cend()) lots = row->lots;
  }
  const QString actionKey = ForexService::closeActionKey(positionId, lots);
  const bool repeat = service->resendsKey(actionKey);
  Json answer;
  std::optional<QString> repeatRefused;
  try {
    QCoro::Task<Json> sent = service->closePosition(accountId, positionId, lots);
    answer = co_await std::move(sent);
  } catch (const NetworkException& e) {
    if (!refusedRepeat(repeat, e)) {
      // The position may be closed: the tickets show whether it still is open.
      if (session) runDetached(session->refreshTicketsAfterOrder());
      co_return checkingWith(kCheckingClose);
    }
    repeatRefused = errorText(e);
  } catch (const std::exception& e) {
    co_return refusedWith(session, e, accountId);
  }
  if (repeatRefused) {
    QCoro::Task<ToldByTheBook> reading = readAfterRefusedRepeat(
        readCloseVerdict(service, accountId, positionId), service, actionKey, session, *repeatRefused, kCheckingClose);
    if (const ToldByTheBook told = co_await std::move(reading); told.said) co_return *told.said;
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
  const QString actionKey = ForexService::cancelActionKey(orderId);
  const bool repeat = service->resendsKey(actionKey);
  std::optional<QString> repeatRefused;
  try {
    QCoro::Task<void> sent = service->cancelOrder(orderId);
    co_await std::move(sent);
  } catch (const NetworkException& e) {
    if (!refusedRepeat(repeat, e)) {
      if (session) runDetached(session->refreshTicketsAfterOrder());
      co_return checkingWith(kCheckingCancel);
    }
    repeatRefused = errorText(e);
  } catch (const std::exception& e) {
    co_return refusedWith(session, e, accountId);
  }
  if (repeatRefused) {
    QCoro::Task<ToldByTheBook> reading = readAfterRefusedRepeat(readCancelVerdict(service, accountId, orderId), service,
                                                                actionKey, session, *repeatRefused, kCheckingCancel);
    if (const ToldByTheBook told = co_await std::move(reading); told.said) co_return *told.said;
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
