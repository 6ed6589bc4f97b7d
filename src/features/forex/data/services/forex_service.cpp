/*
 * Talks to the forex backend over ApiClient and turns its JSON answers into records or plain JSON.
 * Reads and funding calls send a request and convert the body, with fallbacks where a screen can
 * do without the answer. A trade action first builds an action key, then goes through
 * runSingleFlight, which joins a running twin or takes an idempotency key and starts the send
 * inside finishAction. The idempotencyKeys_ map and the two in-flight maps carry that state
 * between calls. They have no lock, so calls belong on one thread, and the service must outlive
 * its running tasks.
 */
#include "features/forex/data/services/forex_service.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "core/async/worker_thread.h"
#include "core/errors/exceptions.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "core/utils/release_memory.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/services/forex_payload_rows.h"
#include "features/forex/data/services/forex_positions_reader.h"

namespace qv {

namespace {

// A range ending within this many milliseconds of now asks for the latest candles.
constexpr qint64 kRecentCandleWindowMs = 600'000;

// The body's "data" when that is an object, else the body when it is one, else empty.
Json dataObjectOrBody(const Json& body) {
  if (const Json* data = json::find(body, "data"); data && data->is_object()) return *data;
  return body.is_object() ? body : Json::object();
}

// Keeps the envelope, unlike dataObjectOrBody: {"data": {...}} comes back still wrapped. An array,
// text or null body becomes {}, so callers can look up fields without checking the type first.
Json bodyObject(const Json& body) {
  return body.is_object() ? body : Json::object();
}

// The request options that carry `key` as the "Idempotency-Key" header; none without one.
RequestOptions keyedOptions(const std::optional<QString>& key) {
  RequestOptions options;
  // Only an absent key leaves the header out; a key that is set but empty still adds it.
  if (key) options.headers.append({QByteArrayLiteral("Idempotency-Key"), key->toUtf8()});
  return options;
}

// A withdrawal or a deposit start: the backend is not bound to know its key, so it
// goes out once; a second copy could file a second withdrawal or payment.
RequestOptions fundingOptions(const std::optional<QString>& key) {
  RequestOptions options = keyedOptions(key);
  options.sendOnce = true;
  return options;
}

// The accounts and markets lists: an answer that is no JSON at all (invalid
// UTF-8, NaN, a cut text reach us as the raw text) is refused rather than read
// as an empty list, so the terminal shows why nothing came and asks again.
const Json& readableListAnswer(const Json& body) {
  if (body.is_string()) throw FormatException(QStringLiteral("The server's answer could not be read"));
  // The result refers to the argument, so the caller must keep the response alive while it reads
  // the list.
  return body;
}

template <class Record>
QList<Record> records(const Json* list) {
  QList<Record> out;
  for (const Json& row : objectRows(list)) out.append(Record::fromJson(row));
  return out;
}

// Large answers (a few hundred positions and up) become records on a worker
// thread, and what they were read from (the body or its JSON) is freed there.
template <class Record, class Input>
QCoro::Task<QList<Record>> recordsOf(Input input, qsizetype bytes, QList<Record> (*read)(const Input&)) {
  // Small answers are read right here on the calling thread; only those of kWorkerReadBytes or
  // more pay for the hop to a worker.
  if (bytes < kWorkerReadBytes) co_return read(input);
  // The lambda is mutable and owns the input, so it can clear it on the worker. The reader is a
  // plain function pointer and brings no state of its own across threads.
  auto work = [input = std::move(input), read]() mutable {
    QList<Record> rows = read(input);
    // The input is dropped before releaseFreedMemory runs; left to the lambda's destructor, it
    // would still be held at that point.
    input = Input();
    releaseFreedMemory();
    return rows;
  };
  QFuture<WorkerResult<QList<Record>>> reading = runOnWorkerThread(std::move(work));
  const WorkerResult<QList<Record>> outcome = co_await reading;
  QList<Record> rows = outcome->take();
  co_return rows;
}

// Accepts a bare array or a list under "data". A body with neither gives no rows, which getCandles
// takes as a reason to try its next path.
QList<Json> candleRows(const Json& body) {
  const Json* list = body.is_array() ? &body : firstList(body, {"data"});
  QList<Json> rows;
  if (!list) return rows;
  for (const Json& row : *list) {
    // Time, open, high, low and close are the minimum: a row of 4 items is dropped, one of 6 is
    // kept whole. Rows are copied, so they outlive the response they came from.
    if (row.is_array() && row.size() >= 5) rows.append(row);
  }
  return rows;
}

QString candleSymbol(const QString& symbol) {
  return normalizeForexSymbol(symbol);
}

// Positive amounts in their order; items that do not read as numbers are dropped.
QList<double> positiveAmounts(const QList<const Json*>& items) {
  QList<double> out;
  for (const Json* item : items) {
    const auto n = json::numberOrNull(item);
    // Zero and negative amounts go too: 50, 0, -5, 100 becomes 50, 100. The result may be empty.
    if (n && *n > 0) out.append(*n);
  }
  return out;
}

QList<double> defaultEpaymeAmounts() {
  return {50, 100, 200, 400, 1000};
}

// The number's JSON text, so equal values give equal key parts: 0.1 becomes "0.1". A missing value
// becomes an empty part, which keeps "no level" apart from a level of 0.
QString numberPart(const std::optional<double>& value) {
  return value ? json::toQString(Json(*value).dump()) : QString();
}

}  // namespace

// The clock is kept by reference and must outlive the service; the client is shared.
ForexService::ForexService(std::shared_ptr<ApiClient> client, Clock& clock)
    : client_(std::move(client)), clock_(clock) {}

// ---- Reads -------------------------------------------------------------------

QCoro::Task<QList<ForexAccount>> ForexService::listAccounts() {
  const ApiResponse response = co_await client_->get(QStringLiteral("/api/forex/account"));
  int leftOut = 0;
  QList<ForexAccount> accounts = accountsFromAnswer(readableListAnswer(response.data), leftOut);
  // Accounts that no request could name are no answer: the load fails and is
  // asked for again, rather than reading as a user without accounts.
  if (accounts.isEmpty() && leftOut > 0) throw FormatException(kNoUsableAccountText);
  co_return accounts;
}

QCoro::Task<ForexAccount> ForexService::createAccount(QString groupId, QString type) {
  Json body = Json::object();
  body["groupId"] = json::toStd(groupId);
  body["type"] = json::toStd(type);
  const ApiResponse response = co_await client_->post(QStringLiteral("/api/forex/account/create"), body);
  // The account may come bare or under "data"; a body that is no object reaches fromJson as {}.
  co_return ForexAccount::fromJson(dataObjectOrBody(response.data));
}

QCoro::Task<QList<ForexMarket>> ForexService::listMarkets(std::optional<QString> accountId) {
  QUrlQuery query;
  // An empty id counts as none, so the parameter is left out rather than sent blank.
  if (accountId && !accountId->isEmpty()) addQueryValue(query, QStringLiteral("accountId"), *accountId);
  const ApiResponse response = co_await client_->get(QStringLiteral("/api/forex/market"), query);
  // This refers into the response, which stays in the coroutine's frame until the records are
  // built.
  const Json& body = readableListAnswer(response.data);
  co_return records<ForexMarket>(body.is_array() ? &body : firstList(body, {"data"}));
}

QCoro::Task<ForexMarketStatus> ForexService::getMarketStatus(QString symbol, std::optional<QString> category) {
  QUrlQuery query;
  // " eurusd " is asked for as "EURUSD". This only trims and upper-cases; getCandles uses
  // normalizeForexSymbol instead.
  addQueryValue(query, QStringLiteral("symbol"), symbol.trimmed().toUpper());
  // A missing category and one of only spaces are treated alike: neither is sent.
  const QString trimmedCategory = category.value_or(QString()).trimmed();
  if (!trimmedCategory.isEmpty()) addQueryValue(query, QStringLiteral("category"), trimmedCategory);
  const ApiResponse response = co_await client_->get(QStringLiteral("/api/forex/market/status"), query);
  co_return ForexMarketStatus::fromJson(dataObjectOrBody(response.data));
}

QCoro::Task<QList<ForexPosition>> ForexService::listPositions(QString accountId, QString status) {
  QUrlQuery query;
  addQueryValue(query, QStringLiteral("accountId"), accountId);
  addQueryValue(query, QStringLiteral("status"), status);
  RequestOptions options;
  options.leaveBodyUnread = true;  // read straight into records, without a document tree
  ApiResponse response = co_await client_->get(QStringLiteral("/api/forex/trade/positions"), query, options);
  // The size is taken before the next statement moves the body away; read in the same call, it
  // could already be 0.
  const qsizetype bytes = response.rawBody.size();
  QCoro::Task<QList<ForexPosition>> reading = recordsOf(std::move(response.rawBody), bytes, &readPositionsAnswer);
  co_return co_await reading;
}

QCoro::Task<QList<ForexOrder>> ForexService::listOrders(QString accountId, std::optional<QString> status) {
  QUrlQuery query;
  addQueryValue(query, QStringLiteral("accountId"), accountId);
  if (status) addQueryValue(query, QStringLiteral("status"), *status);
  ApiResponse response = co_await client_->get(QStringLiteral("/api/forex/trade/orders"), query);
  // The raw text's length decides whether a worker is used, though it is the parsed JSON that
  // moves there.
  const qsizetype bytes = response.rawBody.size();
  QCoro::Task<QList<ForexOrder>> reading = recordsOf(std::move(response.data), bytes, &ordersFromAnswer);
  co_return co_await reading;
}

QCoro::Task<QList<Json>> ForexService::listForexTransactions(QString forexAccountId, int perPage) {
  QUrlQuery query;
  addQueryValue(query, QStringLiteral("forexAccountId"), forexAccountId);
  // Only the first page is asked for, sorted by creation time descending, so `perPage` bounds how
  // far back the ledger reaches.
  addQueryValue(query, QStringLiteral("page"), QStringLiteral("1"));
  addQueryValue(query, QStringLiteral("perPage"), QString::number(perPage));
  addQueryValue(query, QStringLiteral("sortField"), QStringLiteral("createdAt"));
  addQueryValue(query, QStringLiteral("sortOrder"), QStringLiteral("DESC"));
  const ApiResponse response = co_await client_->get(QStringLiteral("/api/forex/transaction"), query);
  co_return extractRowsFromApiPayload(response.data);
}

QCoro::Task<Json> ForexService::getTradingHaltStatus() {
  try {
    const ApiResponse response = co_await client_->get(QStringLiteral("/api/forex/trading-halt/status"));
    // An answer that is no object falls through to the same default as a failed request.
    if (response.data.is_object()) co_return dataObjectOrBody(response.data);
  } catch (const std::exception&) {
    // Trading is not held up by a flag that cannot be read.
  }
  co_return Json{{"isHalted", false}};
}

QCoro::Task<QList<Json>> ForexService::getCandles(ForexCandleRequest request) {
  const QString symbol = candleSymbol(request.symbol);
  // An explicit range only for history; a range reaching up to now asks for the latest candles.
  const bool ranged = request.toMs < clock_.nowMs() - kRecentCandleWindowMs;
  // The second path names the symbol itself, so that request leaves it out of the query. The
  // lambda captures locals by reference; they stay valid across each co_await because they live in
  // the coroutine's frame.
  const auto queryFor = [&](bool withSymbol) {
    QUrlQuery query;
    if (withSymbol) addQueryValue(query, QStringLiteral("symbol"), symbol);
    addQueryValue(query, QStringLiteral("interval"), request.interval);
    // With now at 10,000,000 ms the limit is 9,400,000: an end of 9,399,999 sends from and to, an
    // end of 9,400,000 sends neither. The row limit goes along in both cases.
    if (ranged) {
      addQueryValue(query, QStringLiteral("from"), QString::number(request.fromMs));
      addQueryValue(query, QStringLiteral("to"), QString::number(request.toMs));
    }
    addQueryValue(query, QStringLiteral("limit"), QString::number(ForexCandleRequest::kLimit));
    return query;
  };
  // Older backends serve candles under other paths; the first that has rows wins.
  try {
    const ApiResponse response = co_await client_->get(QStringLiteral("/api/forex/chart"), queryFor(true));
    // An empty answer does not count as success; it leads to the next path just as an AppException
    // does. Other exception types are not caught and end the search.
    if (auto rows = candleRows(response.data); !rows.isEmpty()) co_return rows;
  } catch (const AppException&) {
  }
  try {
    const ApiResponse response =
        co_await client_->get(QStringLiteral("/api/forex/market/candles/") + pathSegment(symbol), queryFor(false));
    if (auto rows = candleRows(response.data); !rows.isEmpty()) co_return rows;
  } catch (const AppException&) {
  }
  // The last try has no catch: its failure reaches the caller, and its answer stands even when it
  // has no rows.
  const ApiResponse response = co_await client_->get(QStringLiteral("/api/forex/market/candles"), queryFor(true));
  co_return candleRows(response.data);
}

// ---- Trade actions -------------------------------------------------------------

QString ForexService::makeIdempotencyKey(const QString& action, const QString& id) {
  using namespace std::chrono;
  const qint64 micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  const quint32 nonce = QRandomGenerator::system()->generate();
  // All four values go in with one arg call, so a "%3" inside an id is not taken for a
  // placeholder.
  return QStringLiteral("mobile:%1:%2:%3:%4").arg(action, id, QString::number(micros), QString::number(nonce));
}

// Builds the key by which runSingleFlight tells orders apart. A market buy of 0.1 lots without
// price or levels gives "open:A1:EURUSD:BUY:MARKET:0.1:::"; the empty parts stay, so a price can't
// be mistaken for a stop loss. Upper-casing makes "buy" and "BUY" the same action, while the body
// sends the text as given.
QString ForexService::orderActionKey(const ForexOrderRequest& order) {
  // Only an identical order (a double click, a retry) is the same action.
  return QStringList{QStringLiteral("open"),
                     order.accountId,
                     order.symbol.toUpper(),
                     order.side.toUpper(),
                     order.type.toUpper(),
                     numberPart(order.lots),
                     numberPart(order.price),
                     numberPart(order.stopLossPrice),
                     numberPart(order.takeProfitPrice)}
      .join(u':');
}

// The position of each part matters: a stop loss of 1.1 alone gives "modify:P1:1.1:", a take
// profit of 1.1 alone "modify:P1::1.1".
QString ForexService::modifyActionKey(const QString& positionId, std::optional<double> stopLossPrice,
                                      std::optional<double> takeProfitPrice) {
  return QStringList{QStringLiteral("modify"), positionId, numberPart(stopLossPrice), numberPart(takeProfitPrice)}.join(
      u':');
}

// "close:P1" without a volume and "close:P1:0.5" with one are different actions, so neither joins
// the other nor reuses its key.
QString ForexService::closeActionKey(const QString& positionId, std::optional<double> lots) {
  const QString key = QStringLiteral("close:") + positionId;
  return lots ? key + u':' + numberPart(lots) : key;
}

QString ForexService::cancelActionKey(const QString& orderId) {
  return QStringLiteral("cancel-order:") + orderId;
}

bool ForexService::withinWindow(const IdempotencyKey& held) const {
  // A key without an unanswered send has no window and stays valid while its action runs.
  // Otherwise the limit is inclusive: 120,000 ms after the failure the key still holds, at 120,001
  // it does not.
  return !held.unansweredSinceMs || clock_.nowMs() - *held.unansweredSinceMs <= kIntentWindowMs;
}

bool ForexService::resendsKey(const QString& actionKey) const {
  const auto it = idempotencyKeys_.constFind(actionKey);
  // False for a first send that is still running, since no failure is recorded for it yet. An
  // expired key also gives false but is not removed here; idempotencyKeyFor does that.
  return it != idempotencyKeys_.cend() && it->unansweredSinceMs && withinWindow(*it);
}

void ForexService::endKey(const QString& actionKey) {
  // A send of it under way keeps its key until it ends.
  if (inFlightActions_.value(actionKey).isRunning() || inFlightCancels_.value(actionKey).isRunning()) return;
  idempotencyKeys_.remove(actionKey);
}

// Called by runSingleFlight just before a send. An expired key is erased first and then replaced
// like a missing one, so the action goes out as a new request.
QString ForexService::idempotencyKeyFor(const QString& actionKey, bool& resend) {
  auto it = idempotencyKeys_.find(actionKey);
  if (it != idempotencyKeys_.end() && !withinWindow(*it)) {
    idempotencyKeys_.erase(it);
    it = idempotencyKeys_.end();
  }
  if (it == idempotencyKeys_.end()) {
    // The first colon splits action from id: "modify:P1:1.1:" becomes action "modify" and id
    // "P1:1.1:". Later colons stay in the id, so each action key must start with its action and a
    // colon.
    const qsizetype colon = actionKey.indexOf(u':');
    it = idempotencyKeys_.insert(actionKey,
                                 {makeIdempotencyKey(actionKey.left(colon), actionKey.mid(colon + 1)), std::nullopt});
  }
  // Set only when an earlier send of this same key got no answer; finishAction needs it to judge a
  // refusal.
  resend = it->unansweredSinceMs.has_value();
  return it->key;
}

namespace {

// A refusal of a key sent again says the backend saw the key, not that the first
// send was refused. The account's and the session's refusals stand as they are.
bool refusesTheKey(const std::exception& error) {
  // When this is false, finishAction treats the refusal as a final answer and drops the key.
  return isRefusedByServer(error) && !dynamic_cast<const AuthException*>(&error) &&
         !dynamic_cast<const ForbiddenException*>(&error) && !isAccountNotFound(error);
}

}  // namespace

// Waits for one send, then settles the shared state in a fixed order: leave the in-flight map,
// keep or drop the idempotency key, and only then hand the result or error to the waiters. A
// caller that retries on failure therefore finds the maps already up to date. The key is taken by
// value because the coroutine outlives the call that started it.
template <class T>
QCoro::Task<T> ForexService::finishAction(QHash<QString, SharedTask<T>>& inFlight, QString key, bool resend,
                                          QCoro::Task<T> task) {
  using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
  // For an action without a result the optional holds a std::monostate, so both kinds share the
  // same code.
  std::optional<Value> value;
  std::exception_ptr error;
  bool unanswered = false;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await task;
      value.emplace();
    } else {
      value.emplace(co_await task);
    }
  } catch (const NetworkException&) {
    // No answer came: the server may have taken the action all the same.
    error = std::current_exception();
    unanswered = true;
  } catch (const AppException& e) {
    // The same refusal means different things: on a first send it is the answer and ends the key;
    // on a resend it leaves the outcome open, and the caller gets ResendRefusedException with the
    // server's message.
    unanswered = resend && refusesTheKey(e);
    error = unanswered ? std::make_exception_ptr(ResendRefusedException(e.message())) : std::current_exception();
  } catch (...) {
    // Any other exception counts as answered, so the key is dropped below.
    error = std::current_exception();
  }
  inFlight.remove(key);
  if (unanswered) {
    // The same action again soon is a retry of this one: it reuses the key. A resend
    // that gets no answer either does not hold the key any longer than the first send.
    if (auto it = idempotencyKeys_.find(key); it != idempotencyKeys_.end() && !it->unansweredSinceMs) {
      // Written once per key. If the first send fails at 0 s and a resend at 60 s, the window
      // still ends at 120 s, and a call at 121 s gets a new key.
      it->unansweredSinceMs = clock_.nowMs();
    }
  } else {
    // Answered: the next action with this key is a new request with a new key.
    idempotencyKeys_.remove(key);
  }
  // The error is kept until here because rethrowing inside the handlers would skip the cleanup
  // above.
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) co_return std::move(*value);
}

// Callers with an equal action key share one task. `send` is called at most once per call and not
// at all by a caller that joins, so a joining call makes no idempotency key either.
template <class T>
QCoro::Task<T> ForexService::runSingleFlight(QHash<QString, SharedTask<T>>& inFlight, QString key, Send<T> send) {
  // A copy of the shared task, not a reference into the map: finishAction removes the entry while
  // callers are still waiting on it.
  SharedTask<T> running = inFlight.value(key);
  if (!running.isRunning()) {
    bool resend = false;
    // The key is stored before the send starts, so finishAction finds an entry to mark when no
    // answer comes.
    const QString idempotencyKey = idempotencyKeyFor(key, resend);
    running = SharedTask<T>(finishAction(inFlight, key, resend, send(idempotencyKey)));
    // An action that finished at once has already cleaned up after itself.
    if (running.isRunning()) inFlight.insert(key, running);
  }
  if constexpr (std::is_void_v<T>) {
    co_await running;
  } else {
    co_return co_await running;
  }
}

// Path and body are taken by value so that they live in this coroutine's frame; the `send` lambda
// that built them has returned long before the answer arrives.
QCoro::Task<Json> ForexService::postAction(QString path, Json body, bool unwrapData) {
  const ApiResponse response = co_await client_->post(path, body);
  co_return unwrapData ? dataObjectOrBody(response.data) : bodyObject(response.data);
}

QCoro::Task<Json> ForexService::createOrder(ForexOrderRequest order) {
  const QString key = orderActionKey(order);
  // The lambda owns a copy of the order and puts the idempotency key in the body, not in a header.
  const Send<Json> send = [this, order](QString idempotencyKey) {
    Json body = Json::object();
    body["idempotencyKey"] = json::toStd(idempotencyKey);
    body["accountId"] = json::toStd(order.accountId);
    body["symbol"] = json::toStd(order.symbol);
    body["side"] = json::toStd(order.side);
    body["lots"] = order.lots;
    body["type"] = json::toStd(order.type);
    // Unset values are left out of an order, whereas modifyPosition sends them as null.
    if (order.price) body["price"] = *order.price;
    if (order.stopLossPrice) body["stopLossPrice"] = *order.stopLossPrice;
    if (order.takeProfitPrice) body["takeProfitPrice"] = *order.takeProfitPrice;
    return postAction(QStringLiteral("/api/forex/trade/order"), std::move(body), true);
  };
  co_return co_await runSingleFlight<Json>(inFlightActions_, key, send);
}

QCoro::Task<Json> ForexService::modifyPosition(QString accountId, QString positionId,
                                               std::optional<double> stopLossPrice,
                                               std::optional<double> takeProfitPrice) {
  const Send<Json> send = [this, accountId, positionId, stopLossPrice, takeProfitPrice](QString idempotencyKey) {
    Json body = Json::object();
    body["idempotencyKey"] = json::toStd(idempotencyKey);
    body["accountId"] = json::toStd(accountId);
    body["positionId"] = json::toStd(positionId);
    body["stopLossPrice"] = json::orNull(stopLossPrice);  // null removes the level
    body["takeProfitPrice"] = json::orNull(takeProfitPrice);
    return postAction(QStringLiteral("/api/forex/trade/positions/modify"), std::move(body), false);
  };
  // Calls that set different levels on one position have different keys, so they do not wait for
  // each other here.
  co_return co_await runSingleFlight<Json>(inFlightActions_,
                                           modifyActionKey(positionId, stopLossPrice, takeProfitPrice), send);
}

QCoro::Task<Json> ForexService::closePosition(QString accountId, QString positionId, std::optional<double> lots) {
  const Send<Json> send = [this, accountId, positionId](QString idempotencyKey) {
    Json body = Json::object();
    body["idempotencyKey"] = json::toStd(idempotencyKey);
    body["accountId"] = json::toStd(accountId);
    body["positionId"] = json::toStd(positionId);
    return postAction(QStringLiteral("/api/forex/trade/positions/close"), std::move(body), true);
  };
  co_return co_await runSingleFlight<Json>(inFlightActions_, closeActionKey(positionId, lots), send);
}

QCoro::Task<Json> ForexService::bulkClosePositions(QString accountId, QStringList positionIds) {
  // The key sorts the ids so the same set joins whatever its order; the body keeps the caller's order.
  QStringList sorted = positionIds;
  // For account A1, ["b", "a"] and ["a", "b"] both give "bulk-close:A1:a,b". Duplicates are not
  // removed, so ["a", "a"] is another action than ["a"].
  std::sort(sorted.begin(), sorted.end());
  const QString key = QStringLiteral("bulk-close:") + accountId + u':' + sorted.join(u',');
  const Send<Json> send = [this, accountId, positionIds](QString idempotencyKey) {
    Json ids = Json::array();
    for (const QString& positionId : positionIds) ids.push_back(json::toStd(positionId));
    Json body = Json::object();
    body["idempotencyKey"] = json::toStd(idempotencyKey);
    body["accountId"] = json::toStd(accountId);
    body["positionIds"] = std::move(ids);
    return postAction(QStringLiteral("/api/forex/trade/positions/bulk-close"), std::move(body), true);
  };
  co_return co_await runSingleFlight<Json>(inFlightActions_, key, send);
}

QCoro::Task<void> ForexService::deleteWithKey(QString path, QString idempotencyKey) {
  // The request has no body, so the idempotency key travels as a header, unlike in the POST
  // actions.
  co_await client_->del(path, std::nullopt, keyedOptions(idempotencyKey));
}

QCoro::Task<void> ForexService::cancelOrder(QString orderId) {
  const Send<void> send = [this, orderId](QString idempotencyKey) {
    return deleteWithKey(QStringLiteral("/api/forex/trade/orders/") + pathSegment(orderId), idempotencyKey);
  };
  // This map is separate because its tasks carry no result, and a QHash holds a single task type.
  co_await runSingleFlight<void>(inFlightCancels_, cancelActionKey(orderId), send);
}

// ---- Funding ---------------------------------------------------------------------

QCoro::Task<QList<double>> ForexService::listEpaymeAllowedUsd() {
  Json settings;
  try {
    const ApiResponse response =
        co_await client_->get(QStringLiteral("/api/finance/deposit/fiat/epayme/allowed-amounts"));
    settings = dataObjectOrBody(response.data);
  } catch (const std::exception&) {
    co_return defaultEpaymeAmounts();
  }
  // Direct amounts win over "tiers". Once either list is present its result stands, even when no
  // positive amount is left; the defaults serve only a failed request or an answer with neither
  // list.
  if (const Json* amounts = json::firstOf(settings, {"usdAmounts", "amounts"}); amounts && amounts->is_array()) {
    // The pointers lead into `settings`, which must stay unchanged until positiveAmounts has
    // copied the numbers.
    QList<const Json*> items;
    for (const Json& item : *amounts) items.append(&item);
    co_return positiveAmounts(items);
  }
  if (const Json* tiers = json::find(settings, "tiers"); tiers && tiers->is_array()) {
    QList<const Json*> items;
    for (const Json& tier : *tiers) {
      // Takes the "usd" field of each tier: [{"usd": 50}, {"usd": 0}] ends as [50]. Tiers that are
      // no objects are skipped.
      if (tier.is_object()) items.append(json::find(tier, "usd"));
    }
    co_return positiveAmounts(items);
  }
  co_return defaultEpaymeAmounts();
}

// Funding calls bypass runSingleFlight: two calls are two requests, and the caller supplies the
// key and decides whether to repeat it.
QCoro::Task<Json> ForexService::depositEpayme(QString forexAccountId, QString paymentMethod, double amount,
                                              std::optional<QString> idempotencyKey) {
  Json body = Json::object();
  body["forexAccountId"] = json::toStd(forexAccountId);
  body["amount"] = amount;
  body["currency"] = "USD";
  body["paymentMethod"] = json::toStd(paymentMethod);
  const ApiResponse response =
      co_await client_->post(QStringLiteral("/api/finance/deposit/fiat/epayme"), body, fundingOptions(idempotencyKey));
  // The whole body is returned, so a caller finds a "data" envelope still in place.
  co_return bodyObject(response.data);
}

QCoro::Task<Json> ForexService::depositCoinsbuy(QString forexAccountId, double amount,
                                                std::optional<QString> idempotencyKey) {
  Json body = Json::object();
  body["forexAccountId"] = json::toStd(forexAccountId);
  body["amount"] = amount;
  body["currency"] = "USD";
  const ApiResponse response = co_await client_->post(QStringLiteral("/api/finance/deposit/fiat/coinsbuy"), body,
                                                      fundingOptions(idempotencyKey));
  co_return bodyObject(response.data);
}

QCoro::Task<Json> ForexService::depositStatus(QString gateway, QString reference) {
  // Checked before the name becomes part of the path, and case-sensitively: "Epayme" is refused.
  // As this is a coroutine, the exception arrives when the task is awaited, not at the call.
  if (gateway != u"epayme" && gateway != u"coinsbuy") {
    throw std::invalid_argument(("Unknown gateway " + gateway).toStdString());
  }
  QUrlQuery query;
  addQueryValue(query, QStringLiteral("reference"), reference);
  const ApiResponse response =
      co_await client_->get(QStringLiteral("/api/finance/deposit/fiat/%1/status").arg(gateway), query);
  co_return bodyObject(response.data);
}

QCoro::Task<Json> ForexService::coinsbuyCancel(QString referenceId) {
  Json body = Json::object();
  body["referenceId"] = json::toStd(referenceId);
  // Sent with the default options: neither an idempotency key nor sendOnce, unlike the deposit
  // starts.
  const ApiResponse response =
      co_await client_->post(QStringLiteral("/api/finance/deposit/fiat/coinsbuy/cancel"), body);
  co_return bodyObject(response.data);
}

QCoro::Task<QList<Json>> ForexService::listFiatWithdrawMethods(QString currency) {
  QUrlQuery query;
  addQueryValue(query, QStringLiteral("action"), QStringLiteral("withdraw"));
  Json body;
  try {
    const ApiResponse response =
        co_await client_->get(QStringLiteral("/api/finance/currency/FIAT/") + pathSegment(currency), query);
    // Copied out because the response ends with the try block, while `list` below points into this
    // body.
    body = response.data;
  } catch (const std::exception&) {
    co_return QList<Json>{};
  }
  const Json* list = body.is_array() ? &body : json::firstOf(body, {"methods", "data"});
  QList<Json> methods;
  for (const Json& method : objectRows(list)) {
    const Json* status = json::find(method, "status");
    // A method without a "status" is kept. One that has it must pass the check, and text is
    // compared case-sensitively.
    if (!status || json::isTrueOneOrTrueText(status, Qt::CaseSensitive)) methods.append(method);
  }
  co_return methods;
}

QCoro::Task<Json> ForexService::withdraw(ForexWithdrawRequest request) {
  Json body = Json::object();
  body["amount"] = request.amount;
  body["type"] = json::toStd(request.type);
  body["currency"] = json::toStd(request.currency);
  // Chain and payment method are left out when unset, while customFields is sent every time, as {}
  // by default.
  if (request.chain) body["chain"] = json::toStd(*request.chain);
  if (request.paymentMethodId) body["paymentMethodId"] = json::toStd(*request.paymentMethodId);
  body["customFields"] = request.customFields;
  const ApiResponse response = co_await client_->post(
      QStringLiteral("/api/forex/account/") + pathSegment(request.accountId) + QStringLiteral("/withdraw"), body,
      fundingOptions(request.idempotencyKey));
  co_return bodyObject(response.data);
}

bool isAccountNotFound(const std::exception& error) {
  // The pointer form of dynamic_cast gives null for any other error type instead of throwing. With
  // the text check, "Account not found" matches and a bare "Not found" does not.
  const auto* missing = dynamic_cast<const NotFoundException*>(&error);
  return missing && missing->message().contains(u"account", Qt::CaseInsensitive);
}

}  // namespace qv
