#pragma once
// The forex terminal's REST client: accounts, markets, positions, orders, candles,
// the funds ledger, trade actions and the funding calls of the payment gateways.
//
// Trade actions are single-flight per action key: a call made while the same
// action runs joins it and gets its answer (or failure) instead of sending again.
// The action key names one exact action (the order's account, symbol, side, type,
// volume, price and levels; the levels of a change; the volume of a close), so a
// changed action is a new request with its own key, told by its own answer. Each
// action carries an idempotency key made when it starts, so a request the server
// already took is not executed twice. After a failure that leaves the outcome open
// (no answer: a time-out, a dropped connection) the same action within
// kIntentWindowMs of that send reuses the key, and the server replays its first
// answer instead of trading twice; an answer that refuses the action ends the key.
// A backend may refuse a key it has seen instead: that refusal of a resend leaves
// the first send's outcome open (ResendRefusedException) and keeps the key, until
// the window ends or a read of the book tells the outcome (endKey).

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/async/shared_task.h"
#include "core/json/json_reader.h"
#include "core/time/clock.h"
#include "features/forex/data/models/forex_account.h"
#include "features/forex/data/models/forex_market.h"
#include "features/forex/data/models/forex_market_status.h"
#include "features/forex/data/models/forex_order.h"
#include "features/forex/data/models/forex_position.h"

namespace qv {

class ApiClient;

struct ForexOrderRequest {
  QString accountId;
  QString symbol;
  QString side;  // "BUY" or "SELL"
  QString type;  // "MARKET" or a pending type
  double lots = 0;
  std::optional<double> price;
  std::optional<double> stopLossPrice;
  std::optional<double> takeProfitPrice;
};

struct ForexCandleRequest {
  // The most rows asked for ("limit").
  static constexpr int kLimit = 400;

  QString symbol;
  QString interval;  // "1m", "15m", "1h", ...
  qint64 fromMs = 0;
  qint64 toMs = 0;
};

struct ForexWithdrawRequest {
  QString accountId;  // the account's record id
  double amount = 0;
  QString type;  // "UPI", "CARD" or "CRYPTO"
  QString currency;
  std::optional<QString> chain;
  std::optional<QString> paymentMethodId;
  Json customFields = Json::object();  // the payout details
  // Sent as the "Idempotency-Key" header: a backend that honours it files one
  // withdrawal per key. Not every backend does, so the request goes out once only
  // (the trader's tap is the only resend).
  std::optional<QString> idempotencyKey;
};

class ForexService {
 public:
  explicit ForexService(std::shared_ptr<ApiClient> client, Clock& clock = Clock::system());

  // Reads. Failures are the client's AppException unless said otherwise.
  // Accounts without a usable id are left out; an answer of only such accounts
  // fails with FormatException(kNoUsableAccountText), an empty list does not.
  QCoro::Task<QList<ForexAccount>> listAccounts();
  static inline const QString kNoUsableAccountText =
      QStringLiteral("No account in the server's answer has a usable id");
  QCoro::Task<ForexAccount> createAccount(QString groupId, QString type);
  QCoro::Task<QList<ForexMarket>> listMarkets(std::optional<QString> accountId = std::nullopt);
  QCoro::Task<ForexMarketStatus> getMarketStatus(QString symbol, std::optional<QString> category = std::nullopt);
  QCoro::Task<QList<ForexPosition>> listPositions(QString accountId, QString status);
  QCoro::Task<QList<ForexOrder>> listOrders(QString accountId, std::optional<QString> status = std::nullopt);
  // `forexAccountId` empty asks for the ledger of all the user's accounts.
  QCoro::Task<QList<Json>> listForexTransactions(QString forexAccountId, int perPage);
  // Never fails: {"isHalted": false} when the flag cannot be read.
  QCoro::Task<Json> getTradingHaltStatus();
  // Candle rows (lists of time, open, high, low, close and an optional volume).
  QCoro::Task<QList<Json>> getCandles(ForexCandleRequest request);

  // Trade actions.
  QCoro::Task<Json> createOrder(ForexOrderRequest order);
  // A none level is sent as null and removes that level.
  QCoro::Task<Json> modifyPosition(QString accountId, QString positionId, std::optional<double> stopLossPrice,
                                   std::optional<double> takeProfitPrice);
  // `lots`, the volume the trader closes, is not sent: it keys the close, so a close
  // of a position whose volume changed is another action than one before.
  QCoro::Task<Json> closePosition(QString accountId, QString positionId, std::optional<double> lots = std::nullopt);
  QCoro::Task<Json> bulkClosePositions(QString accountId, QStringList positionIds);
  QCoro::Task<void> cancelOrder(QString orderId);

  // Funding.
  // Never fails: [50, 100, 200, 400, 1000] when the amounts cannot be read.
  QCoro::Task<QList<double>> listEpaymeAllowedUsd();
  // `idempotencyKey`, when given, goes as the "Idempotency-Key" header: a backend
  // that honours it starts one payment per key and answers a repeat with the first
  // payment. Either start goes out once only (the trader's tap is the only resend).
  QCoro::Task<Json> depositEpayme(QString forexAccountId, QString paymentMethod, double amount,
                                  std::optional<QString> idempotencyKey = std::nullopt);
  QCoro::Task<Json> depositCoinsbuy(QString forexAccountId, double amount,
                                    std::optional<QString> idempotencyKey = std::nullopt);
  // `gateway` is "epayme" or "coinsbuy"; any other fails with std::invalid_argument, sending nothing.
  QCoro::Task<Json> depositStatus(QString gateway, QString reference);
  QCoro::Task<Json> coinsbuyCancel(QString referenceId);
  // Never fails: an empty list when the methods cannot be read.
  QCoro::Task<QList<Json>> listFiatWithdrawMethods(QString currency);
  QCoro::Task<Json> withdraw(ForexWithdrawRequest request);

  // The action key of each trade action: "<action>:<what makes it this action>".
  static QString orderActionKey(const ForexOrderRequest& order);
  static QString modifyActionKey(const QString& positionId, std::optional<double> stopLossPrice,
                                 std::optional<double> takeProfitPrice);
  static QString closeActionKey(const QString& positionId, std::optional<double> lots);
  static QString cancelActionKey(const QString& orderId);
  // Whether the action, called now, goes with the held key of a send that got no answer.
  bool resendsKey(const QString& actionKey) const;
  // The action's outcome is known another way (a read of the book after a refused
  // resend): its key ends, and the next call of it is a new request.
  void endKey(const QString& actionKey);

  // "mobile:<action>:<id>:<microseconds since the epoch>:<secure random below 2^32>".
  static QString makeIdempotencyKey(const QString& action, const QString& id);
  // How long after a send that got no answer the same action reuses its key.
  static constexpr qint64 kIntentWindowMs = 2 * 60 * 1000;

 private:
  template <class T>
  using Send = std::function<QCoro::Task<T>(QString idempotencyKey)>;

  template <class T>
  QCoro::Task<T> runSingleFlight(QHash<QString, SharedTask<T>>& inFlight, QString actionKey, Send<T> send);
  // `resend`: the action goes with the key of a send that got no answer.
  template <class T>
  QCoro::Task<T> finishAction(QHash<QString, SharedTask<T>>& inFlight, QString key, bool resend, QCoro::Task<T> task);
  // The key of a new action, or the held key of one that got no answer (`resend` set).
  QString idempotencyKeyFor(const QString& actionKey, bool& resend);
  // POSTs a trade action; the answer's "data" object when `unwrapData`, else the body object.
  QCoro::Task<Json> postAction(QString path, Json body, bool unwrapData);
  QCoro::Task<void> deleteWithKey(QString path, QString idempotencyKey);

  std::shared_ptr<ApiClient> client_;
  Clock& clock_;
  // Per action key: running, or held after a failure without an answer.
  struct IdempotencyKey {
    QString key;
    // When the first send that got no answer ended: the window runs from there,
    // whatever resends follow. Unset until then.
    std::optional<qint64> unansweredSinceMs;
  };
  bool withinWindow(const IdempotencyKey& held) const;
  QHash<QString, IdempotencyKey> idempotencyKeys_;
  QHash<QString, SharedTask<Json>> inFlightActions_;  // open, modify, close, bulk close
  QHash<QString, SharedTask<void>> inFlightCancels_;  // order cancellations
};

// A "not found" that names the account: the backend does not know it (closed,
// archived, an id it never had, or one it lost sight of for a while). A backend
// without a route answers a bare "Not found", which says nothing of the account.
bool isAccountNotFound(const std::exception& error);

}  // namespace qv
