#include "features/forex/data/services/forex_web_socket_service.h"

#include <QFutureWatcher>
#include <QMetaMethod>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QWebSocket>
#include <coroutine>

#include "core/async/detached.h"
#include "core/async/next_turn.h"
#include "core/async/worker_thread.h"
#include "core/config/app_config.h"
#include "core/constants/api_constants.h"
#include "core/network/plain_http_client.h"
#include "core/network/web_socket_limits.h"
#include "core/network/web_socket_open.h"
#include "core/storage/secure_store.h"
#include "core/utils/release_memory.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/services/ticker_symbols.h"

namespace qv {

const QStringList& ForexWebSocketService::defaultPriceSymbols() {
  static const QStringList symbols = {"EURUSD", "GBPUSD", "USDJPY", "USDCHF", "USDCAD", "AUDUSD", "NZDUSD",
                                      "XAUUSD", "BTCUSD", "ETHUSD", "US30",   "NAS100", "US500"};
  return symbols;
}

namespace {

// A frame of megabytes (refused or read) leaves its decoding's memory in the
// allocator's arenas: given back once the frame and its records are gone.
void releaseAfterFrame(qsizetype bytes) {
  if (bytes >= kLargeMessageBytes) releaseFreedMemory();
}

const QString kTokenKey = QStringLiteral("access_token");

// A pushed list of thousands of records takes milliseconds to free: that happens on
// a worker thread once its listeners have taken what they keep.
void releaseLargeMessage(std::optional<ForexSocketMessage> message) {
  const auto* pushed = message ? std::get_if<ForexSocketPositions>(&*message) : nullptr;
  if (pushed && pushed->positions.size() >= kBackgroundReleaseRows) releaseOnWorkerThread(std::move(message));
}

// From this many position ids the subscription is written on a turn of its own.
constexpr qsizetype kLargeIdList = 1000;

}  // namespace

bool ForexWebSocketService::SymbolSet::add(const QString& symbol) {
  if (members.contains(symbol)) return false;
  members.insert(symbol);
  order.append(symbol);
  return true;
}

ForexWebSocketService::ForexWebSocketService(std::shared_ptr<SecureStore> storage, Clock& clock, QObject* parent)
    : QObject(parent), storage_(std::move(storage)), clock_(clock) {}

ForexWebSocketService::~ForexWebSocketService() {
  *alive_ = false;
  // Steps waiting for frames still being read go on now; their owners check that
  // they are still alive (their service holds this one, so it is gone by now).
  std::deque<Arrival> waiting = std::move(queue_);
  for (Arrival& a : waiting) {
    if (a.resume) a.resume.resume();
  }
  // Requests still out end here, not on a later turn of the event loop (at exit
  // there is none): a deleted reply resumes its waiting frame at once, which then
  // unwinds and lets go of the connection object it shares.
  if (http_) {
    QList<QPointer<QNetworkReply>> replies;
    for (QNetworkReply* reply : http_->findChildren<QNetworkReply*>()) replies.append(reply);
    for (const QPointer<QNetworkReply>& reply : replies) {
      if (!reply) continue;
      reply->abort();
      delete reply.data();
    }
  }
  if (channel_) {
    channel_->disconnect(this);
    delete channel_.data();
  }
}

QStringList ForexWebSocketService::mergePriceSubscriptions(const QStringList& requested,
                                                           const std::optional<QStringList>& allowedSymbols) {
  SymbolSet out;
  for (const QString& raw : allowedSymbols ? *allowedSymbols : requested) {
    const QString symbol = normalizeForexSymbol(raw);
    if (symbol.isEmpty() || symbol == QLatin1String("*") || symbol == QLatin1String("ALL")) continue;
    out.add(symbol);
  }
  return out.order;
}

QString ForexWebSocketService::socketAddress(const QString& wsBase, const QString& token) {
  QString address = joinSocketAddress(wsBase, QStringLiteral("/api/ws/forex/prices"));
  if (!token.isEmpty()) {
    address += address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    address += QStringLiteral("token=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
  }
  return address;
}

bool ForexWebSocketService::isConnected() const {
  return channel_ && channel_->state() == QAbstractSocket::ConnectedState;
}

// ---- Subscriptions ----

QCoro::Task<void> ForexWebSocketService::subscribePrices(QStringList symbols) {
  const QStringList set = mergePriceSubscriptions(symbols);
  for (const QString& symbol : set) requested_.add(symbol);

  const qint64 now = clock_.nowMs();
  QStringList backfill;
  for (const QString& symbol : set) {
    const auto seen = lastTickAtMs_.constFind(symbol);
    if (seen == lastTickAtMs_.constEnd() || now - *seen > kBackfillFreshnessMs) backfill.append(symbol);
  }
  if (!backfill.isEmpty()) runDetached(pollBackendTickerChunk(backfill));
  co_await refreshEffectivePriceSymbols();
}

QCoro::Task<void> ForexWebSocketService::setAllowedPriceSymbols(QStringList symbols) {
  allowedKnown_ = true;
  allowed_ = {};
  for (const QString& symbol : mergePriceSubscriptions({}, symbols)) allowed_.add(symbol);
  co_await refreshEffectivePriceSymbols();
}

QCoro::Task<void> ForexWebSocketService::subscribePositions(QStringList positionIds) {
  // The ids without repeats, in their order, and their set: one pass over them.
  QSet<QString> idSet;
  idSet.reserve(positionIds.size());
  QStringList unique;
  unique.reserve(positionIds.size());
  for (const QString& id : positionIds) {
    const qsizetype before = idSet.size();
    idSet.insert(id);
    if (idSet.size() != before) unique.append(id);
  }
  positionIds_ = std::move(unique);
  positionIdSet_ = std::move(idSet);
  positionsWanted_ = true;
  const QStringList held = positionIds_;
  auto alive = alive_;
  co_await ensureUnifiedSocket();
  if (!*alive) co_return;
  if (positionIds.size() >= kLargeIdList) {
    // Writing thousands of ids takes milliseconds: not in the turn that worked
    // them out. The ids changed meanwhile are sent as they stand now.
    NextTurn turn;
    co_await turn;
    if (!*alive) co_return;
    if (positionIds_.constData() != held.constData()) positionIds = positionIds_;
  }
  if (channel_ && !positionIds.isEmpty()) send(forexSubscribePositionsCommand(positionIds));
}

QCoro::Task<void> ForexWebSocketService::followPositions(QStringList added, QStringList dropped) {
  bool changed = false;
  for (const QString& id : dropped) {
    if (!positionIdSet_.remove(id)) continue;
    // Mostly the newest positions close: searched from the end.
    positionIds_.removeAt(positionIds_.lastIndexOf(id));
    changed = true;
  }
  for (const QString& id : added) {
    if (positionIdSet_.contains(id)) continue;
    positionIdSet_.insert(id);
    positionIds_.append(id);
    changed = true;
  }
  positionsWanted_ = true;
  auto alive = alive_;
  co_await ensureUnifiedSocket();
  if (!*alive) co_return;
  if (changed && channel_ && !positionIds_.isEmpty()) send(forexSubscribePositionsCommand(positionIds_));
}

void ForexWebSocketService::forgetPosition(const QString& id) {
  if (positionIdSet_.remove(id)) positionIds_.removeAt(positionIds_.lastIndexOf(id));
}

QCoro::Task<void> ForexWebSocketService::subscribeAccounts(QStringList accountIds) {
  accountIds_ = QStringList(accountIds);
  accountIds_.removeDuplicates();
  auto alive = alive_;
  co_await ensureUnifiedSocket();
  if (!*alive) co_return;
  if (channel_ && !accountIds.isEmpty()) send(forexSubscribeAccountsCommand(accountIds));
}

QCoro::Task<void> ForexWebSocketService::ensurePositionsSocket() {
  positionsWanted_ = true;
  co_await ensureUnifiedSocket();
}

void ForexWebSocketService::seedCachedPrices(const QList<ForexPriceTick>& ticks) {
  for (const ForexPriceTick& tick : ticks) {
    const QString key = normalizeForexSymbol(tick.symbol);
    if (key.isEmpty()) continue;
    if (tick.price <= 0 && (!tick.bid || *tick.bid <= 0)) continue;
    if (!latestPrices_.contains(key)) storeLatestPrice(key, tick);
  }
}

QCoro::Task<void> ForexWebSocketService::refreshEffectivePriceSymbols() {
  SymbolSet next;
  for (const QString& symbol : requested_.order) next.add(symbol);
  for (const QString& symbol : defaultPriceSymbols()) next.add(symbol);
  if (allowedKnown_ && !allowed_.isEmpty()) {
    SymbolSet cut;
    for (const QString& symbol : next.order) {
      if (allowed_.contains(symbol)) cut.add(symbol);
    }
    if (cut.isEmpty()) {
      for (const QString& symbol : allowed_.order.mid(0, kAllowedFallbackCount)) cut.add(symbol);
    }
    next = std::move(cut);
  }

  QStringList removed;
  QStringList added;
  for (const QString& symbol : effective_.order) {
    if (!next.contains(symbol)) removed.append(symbol);
  }
  for (const QString& symbol : next.order) {
    if (!effective_.contains(symbol)) added.append(symbol);
  }
  const bool changed = !removed.isEmpty() || !added.isEmpty();

  effective_ = std::move(next);
  for (const QString& symbol : removed) forgetSymbol(symbol);

  auto alive = alive_;
  if (!channel_) {
    co_await connectPrices();
    if (!*alive) co_return;
  } else if (changed) {
    // Everything that left goes in one message, then everything new in another.
    if (!removed.isEmpty()) send(forexUnsubscribeCommand(removed));
    if (!added.isEmpty()) send(forexSubscribeCommand(added));
  }
  syncFallbackPoller();
}

void ForexWebSocketService::forgetSymbol(const QString& symbol) {
  if (latestPrices_.remove(symbol)) priceArrivalOrder_.removeOne(symbol);
  lastTickAtMs_.remove(symbol);
  lastQuotes_.remove(symbol);
}

// ---- Connection ----

QCoro::Task<QString> ForexWebSocketService::readToken() {
  const auto token = co_await storage_->read(kTokenKey);
  co_return token.value_or(QString());
}

QCoro::Task<void> ForexWebSocketService::ensureUnifiedSocket() {
  auto alive = alive_;
  const QString token = co_await readToken();
  if (!*alive) co_return;
  const QString connected = connectedToken_.value_or(QString());
  // A new sign-in replaces the connection; so does a sign-out, so the previous
  // user's positions and balances stop streaming.
  const bool changed = token != connected && (!token.isEmpty() || channel_);
  if (!channel_ || changed) co_await connectPrices();
}

QCoro::Task<void> ForexWebSocketService::connectPrices() {
  if (connecting_) co_return;
  connecting_ = true;
  reconnectTimer_.reset();  // this attempt stands in for a pending reconnect
  auto alive = alive_;
  try {
    disposePrices();
    const QString connectedToken = co_await readToken();
    if (!*alive) co_return;
    connectedToken_ = connectedToken;
    const QString token = co_await readToken();
    if (!*alive) co_return;

    // The backend reads the token from the query; it also goes in the handshake
    // header. The address itself never appears in a message or a log.
    QNetworkRequest request{QUrl(socketAddress(ApiConstants::wsBaseUrl(), token))};
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());

    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    applyWireLimits(*socket);
    channel_ = socket;
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& text) { receiveFrame(socket, text); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket](const QByteArray& bytes) { receiveFrame(socket, bytes); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { scheduleReconnectPrices(socket); });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, socket] { scheduleReconnectPrices(socket); });

    // A server that accepts the connection but never answers the handshake.
    auto handshakeLimit = clock_.singleShot(kHandshakeTimeoutMs, socket, [socket] { socket->abort(); });
    WebSocketOpen opening{socket, request};  // named: g++ 12 destroys temporaries in co_await twice
    co_await opening;
    if (!*alive) co_return;
    handshakeLimit.reset();

    if (channel_ == socket && socket->state() == QAbstractSocket::ConnectedState) {
      if (!effective_.isEmpty()) send(forexSubscribeCommand(effective_.order));
      if (positionsWanted_ || !positionIds_.isEmpty()) send(forexSubscribePositionsCommand(positionIds_));
      if (!accountIds_.isEmpty()) send(forexSubscribeAccountsCommand(accountIds_));

      pingTimer_ = clock_.createTimer();
      QPointer<QWebSocket> pinged = socket;
      connect(pingTimer_.get(), &ClockTimer::timeout, socket, [pinged] {
        if (pinged && pinged->state() == QAbstractSocket::ConnectedState) pinged->sendTextMessage(forexPingCommand());
      });
      pingTimer_->start(kPingIntervalMs, false);
      startTokenWatch();
    }
  } catch (...) {
    if (*alive) connecting_ = false;
    throw;
  }
  connecting_ = false;
}

void ForexWebSocketService::disposePrices() {
  pingTimer_.reset();
  tokenWatchTimer_.reset();
  QWebSocket* socket = channel_.data();
  channel_ = nullptr;
  if (!socket) return;
  socket->disconnect(this);
  if (socket->state() == QAbstractSocket::UnconnectedState) {
    socket->deleteLater();
    return;
  }
  connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
  socket->close(QWebSocketProtocol::CloseCodeNormal);
}

void ForexWebSocketService::scheduleReconnectPrices(QWebSocket* socket) {
  if (socket != channel_) return;  // a connection already replaced or forgotten
  pingTimer_.reset();
  tokenWatchTimer_.reset();
  channel_ = nullptr;
  socket->disconnect(this);
  socket->deleteLater();
  reconnectTimer_ = clock_.singleShot(kReconnectDelayMs, this, [this] { reconnectIfWanted(); });
}

void ForexWebSocketService::reconnectIfWanted() {
  if (!effective_.isEmpty() || positionsWanted_ || !accountIds_.isEmpty() || hasStreamListeners()) {
    runDetached(connectPrices());
  }
}

bool ForexWebSocketService::hasStreamListeners() const {
  return isSignalConnected(QMetaMethod::fromSignal(&ForexWebSocketService::pricesStream)) ||
         isSignalConnected(QMetaMethod::fromSignal(&ForexWebSocketService::positionsStream)) ||
         isSignalConnected(QMetaMethod::fromSignal(&ForexWebSocketService::accountStream));
}

void ForexWebSocketService::startTokenWatch() {
  tokenWatchTimer_.reset();
  if (connectedToken_.value_or(QString()).isEmpty()) return;
  tokenWatchTimer_ = clock_.createTimer();
  connect(tokenWatchTimer_.get(), &ClockTimer::timeout, this, [this] { runDetached(checkSignedOut()); });
  tokenWatchTimer_->start(kTokenWatchIntervalMs, false);
}

// Signing out removes the stored token: the connection opened with it is replaced
// by one without a token.
QCoro::Task<void> ForexWebSocketService::checkSignedOut() {
  if (checkingToken_ || connecting_) co_return;
  checkingToken_ = true;
  auto alive = alive_;
  QString token;
  try {
    token = co_await readToken();
  } catch (...) {
    if (*alive) checkingToken_ = false;
    co_return;
  }
  if (!*alive) co_return;
  checkingToken_ = false;
  if (token.isEmpty() && !connectedToken_.value_or(QString()).isEmpty() && channel_) co_await connectPrices();
}

void ForexWebSocketService::send(const QString& text) {
  if (!isConnected()) return;
  channel_->sendTextMessage(text);
}

void ForexWebSocketService::handleFrame(QWebSocket* socket, const std::optional<ForexSocketMessage>& message,
                                        std::shared_ptr<ForexPushMerge> merged) {
  if (socket != channel_) return;
  dispatch(message, std::move(merged));
}

namespace {

std::optional<ForexSocketMessage> decodeFrame(const QString& text) {
  return decodeForexSocketText(text);
}
std::optional<ForexSocketMessage> decodeFrame(const QByteArray& bytes) {
  return decodeForexSocketBinary(bytes);
}
template <class Frame>
qsizetype frameBytes(const Frame& frame) {
  return frame.size() * qsizetype(sizeof(typename Frame::value_type));
}

// A frame read on a worker thread, with the merge of the list of positions it holds.
struct ReadFrame {
  std::optional<ForexSocketMessage> message;
  std::shared_ptr<ForexPushMerge> merged;
};

// Reads `frame` on a worker thread (and merges a pushed list with `merge`, when
// given), then hands the outcome to `done` on the service's thread (never once the
// service is gone). The result comes back through a watcher the service owns: it
// goes with the service, so a frame still being read at sign-out or exit is
// dropped. (QFuture::then with a context object asserts when the context dies
// before the work ends, and reads it from the worker thread.)
template <class Frame, class Done>
void readOnWorker(QObject* owner, Frame frame, ForexPushMergeJob merge, Done done) {
  using Outcome = WorkerResult<ReadFrame>;
  auto read = [frame = std::move(frame), merge = std::move(merge)]() mutable {
    ReadFrame out{.message = decodeFrame(frame)};
    const qsizetype bytes = frameBytes(frame);
    frame = Frame();
    const auto* pushed = out.message ? std::get_if<ForexSocketPositions>(&*out.message) : nullptr;
    if (pushed && merge) out.merged = std::make_shared<ForexPushMerge>(merge(pushed->positions));
    merge = nullptr;  // its share of the held list goes here, off the interface thread
    releaseAfterFrame(bytes);
    return out;
  };
  auto* watcher = new QFutureWatcher<Outcome>(owner);
  QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, done = std::move(done)] {
    watcher->deleteLater();
    ReadFrame read;
    try {
      read = watcher->result()->take();
    } catch (...) {  // a decoder that threw: the frame is unreadable, as a malformed one
    }
    done(std::move(read));
  });
  watcher->setFuture(runOnWorkerThread(std::move(read)));
}

}  // namespace

template <class Frame>
void ForexWebSocketService::receiveFrame(QWebSocket* socket, const Frame& frame) {
  // A large frame (a list of thousands of positions) is read off the interface
  // thread; a small one behind it waits, so pushes apply in arrival order. (A
  // text's length stands for its size on the wire, as the socket sent it in UTF-8.)
  const bool small = frame.size() < kWorkerReadBytes;
  const quint64 serial = ++framesReceived_;
  if (small && queue_.empty()) {
    frameHandled_ = serial;
    handleFrame(socket, decodeFrame(frame));
    releaseAfterFrame(frameBytes(frame));
    return;
  }
  if (small) {
    queue_.push_back(Arrival{.socket = socket, .message = decodeFrame(frame), .serial = serial});
    return;
  }
  queue_.push_back(Arrival{.socket = socket, .read = false, .serial = serial});
  Arrival* slot = &queue_.back();  // a deque keeps its elements in place when it grows at either end
  // A pushed list is merged there too, into the held list as it stands now; the
  // session uses that merge if nothing changed the held list by the time it applies.
  readOnWorker(this, frame, pushMerge_ ? pushMerge_() : ForexPushMergeJob(), [this, slot](ReadFrame read) {
    slot->message = std::move(read.message);
    slot->merged = std::move(read.merged);
    slot->read = true;
    handleArrivals();
  });
}

// Handles the frames at the front that are read, and resumes the steps waiting
// behind them, in order, until one still being read.
void ForexWebSocketService::handleArrivals() {
  if (handlingArrivals_) return;  // a handler that received a frame: the running loop takes it
  handlingArrivals_ = true;
  auto alive = alive_;
  while (*alive && !queue_.empty() && queue_.front().read) {
    Arrival next = std::move(queue_.front());
    queue_.pop_front();
    if (next.resume) {
      next.resume.resume();
    } else if (next.socket) {
      frameHandled_ = next.serial;
      handleFrame(next.socket, next.message, std::move(next.merged));
      releaseLargeMessage(std::move(next.message));
    }
  }
  if (*alive) handlingArrivals_ = false;
}

void ForexWebSocketService::handleText(const QString& text) {
  frameHandled_ = ++framesReceived_;
  dispatch(decodeFrame(text));
  releaseAfterFrame(frameBytes(text));
}

void ForexWebSocketService::dispatch(const std::optional<ForexSocketMessage>& message,
                                     std::shared_ptr<ForexPushMerge> merged) {
  if (!message) return;
  if (const auto* price = std::get_if<ForexSocketPrice>(&*message)) {
    handlePrice(price->tick);
  } else if (const auto* positions = std::get_if<ForexSocketPositions>(&*message)) {
    preparedPush_ = std::move(merged);
    emit positionsStream(positions->positions);
    preparedPush_.reset();
    emit orderEventsStream(QStringLiteral("position_update"));
  } else if (const auto* balance = std::get_if<ForexSocketBalance>(&*message)) {
    emit accountStream(balance->update);
  } else if (const auto* event = std::get_if<ForexSocketOrderEvent>(&*message)) {
    emit orderEventsStream(event->type);
  } else if (const auto* logout = std::get_if<ForexSocketForceLogout>(&*message)) {
    emit forceLogoutStream(logout->reason);
  }
}

void ForexWebSocketService::handlePrice(const ForexPriceTick& tick) {
  const QString key = normalizeForexSymbol(tick.symbol);
  if (!effective_.contains(key)) return;
  lastTickAtMs_.insert(key, clock_.nowMs());
  syncFallbackPoller();
  const auto accepted = acceptIncomingTick(tick);
  if (!accepted) return;
  storeLatestPrice(key, *accepted);
  emit pricesStream(*accepted);
}

void ForexWebSocketService::storeLatestPrice(const QString& key, const ForexPriceTick& tick) {
  auto it = latestPrices_.find(key);
  if (it != latestPrices_.end()) {
    *it = tick;
    return;
  }
  latestPrices_.insert(key, tick);
  priceArrivalOrder_.append(key);
}

QList<ForexPriceTick> ForexWebSocketService::latestPricesInArrivalOrder(qsizetype limit) const {
  QList<ForexPriceTick> out;
  for (const QString& key : priceArrivalOrder_) {
    if (out.size() >= limit) break;
    out.append(latestPrices_.value(key));
  }
  return out;
}

std::optional<ForexPriceTick> ForexWebSocketService::acceptIncomingTick(const ForexPriceTick& tick) {
  return fxAcceptIncomingTick(lastQuotes_, tick, clock_);
}

// ---- REST price poll ----

void ForexWebSocketService::syncFallbackPoller() {
  if (effective_.isEmpty()) {
    stopFallbackPoller();
  } else {
    ensureFallbackPoller();
  }
}

void ForexWebSocketService::ensureFallbackPoller() {
  if (fallbackTimer_) return;
  fallbackTimer_ = clock_.createTimer();
  connect(fallbackTimer_.get(), &ClockTimer::timeout, this, [this] { runDetached(pollFallback()); });
  fallbackTimer_->start(kPollIntervalMs, false);
  runDetached(pollFallback());
}

void ForexWebSocketService::stopFallbackPoller() {
  fallbackTimer_.reset();
}

QStringList ForexWebSocketService::symbolsNeedingRestBackfill() const {
  const qint64 now = clock_.nowMs();
  QStringList requestedFirst;
  QStringList others;
  for (const QString& symbol : effective_.order) {
    const auto seen = lastTickAtMs_.constFind(symbol);
    if (seen != lastTickAtMs_.constEnd() && now - *seen <= kPollFreshnessMs) continue;
    (requested_.contains(symbol) ? requestedFirst : others).append(symbol);
  }
  return requestedFirst + others;
}

QCoro::Task<void> ForexWebSocketService::pollFallback() {
  if (pollInFlight_) co_return;
  const QStringList symbols = symbolsNeedingRestBackfill();
  if (symbols.isEmpty()) co_return;
  if (clock_.nowMs() <= pollPausedUntilMs_) co_return;

  pollInFlight_ = true;
  auto alive = alive_;
  // Every chunk at once; each one counts its own failure.
  std::vector<QCoro::Task<void>> chunks;
  for (qsizetype at = 0; at < symbols.size(); at += kPollChunkSize) {
    chunks.push_back(pollBackendTickerChunk(symbols.mid(at, kPollChunkSize)));
  }
  for (auto& chunk : chunks) {
    co_await chunk;
    if (!*alive) co_return;
  }
  pollInFlight_ = false;
}

void ForexWebSocketService::countPollFailure() {
  if (++pollFailures_ >= kFailuresBeforePause) {
    pollPausedUntilMs_ = clock_.nowMs() + kFailurePauseMs;
    pollFailures_ = 0;
  }
}

namespace {

struct TickerAnswer {
  int status = 0;
  bool transportOk = false;
  QByteArray body;
};

QUrl tickerUrl(const QStringList& symbols) {
  QString base = AppConfig::baseUrl();
  if (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return QUrl(base + QStringLiteral("/api/forex/market/ticker?symbols=") +
              QString::fromLatin1(QUrl::toPercentEncoding(symbols.join(QLatin1Char(',')))));
}

}  // namespace

QCoro::Task<void> ForexWebSocketService::pollBackendTickerChunk(QStringList chunk) {
  if (chunk.isEmpty()) co_return;
  auto alive = alive_;
  TickerAnswer answer;
  try {
    HttpHeaders headers{{"Accept", "application/json"}};
    const QString token = co_await readToken();
    if (!*alive) co_return;
    if (!token.isEmpty()) {
      headers.append({"Authorization", "Bearer " + token.toUtf8()});
      headers.append({"accesstoken", token.toUtf8()});
    }
    if (!http_) {
      http_ = std::make_shared<QNetworkAccessManager>();
      poller_ = std::make_unique<PlainHttpClient>(http_, clock_);
    }
    const PlainHttpResponse reply = co_await poller_->get(tickerUrl(chunk), std::move(headers), kPollTimeoutMs);
    if (!*alive) co_return;
    answer.status = reply.status;
    answer.transportOk = reply.status > 0;
    if (answer.transportOk) answer.body = reply.body;
  } catch (...) {
    if (!*alive) co_return;
    answer = {};
  }

  if (!answer.transportOk) {
    countPollFailure();
    co_return;
  }
  if (answer.status == 401 || answer.status == 403) {
    ++pollFailures_;
    pollPausedUntilMs_ = clock_.nowMs() + kAuthPauseMs;
    co_return;
  }
  if (answer.status < 200 || answer.status > 299) {
    countPollFailure();
    co_return;
  }

  pollFailures_ = 0;
  const Json body = json::parse(answer.body);
  if (body.is_discarded()) {
    countPollFailure();
    co_return;
  }
  const Json* rows = body.is_array() ? &body : json::find(body, "data");
  if (!rows || !rows->is_array()) co_return;

  for (const Json& row : *rows) {
    if (!row.is_object()) {
      countPollFailure();
      co_return;
    }
    const auto symbol = matchOriginalSymbol(json::text(json::find(row, "symbol")), chunk);
    if (!symbol || !effective_.contains(*symbol)) continue;
    ForexPriceTick tick = ForexPriceTick::fromJson(row, QStringLiteral("rest"));
    if (tick.price <= 0 && (!tick.bid || *tick.bid <= 0)) continue;
    tick.symbol = *symbol;
    if (!tick.timestamp) tick.timestamp = clock_.nowMs();
    const auto accepted = acceptIncomingTick(tick);
    if (!accepted) continue;

    // A socket tick (or one this poll published) younger than the freshness window wins.
    const qint64 now = clock_.nowMs();
    const auto seen = lastTickAtMs_.constFind(*symbol);
    if (seen == lastTickAtMs_.constEnd() || now - *seen >= kPollFreshnessMs) {
      storeLatestPrice(*symbol, *accepted);
      lastTickAtMs_.insert(*symbol, now);
      emit pricesStream(*accepted);
      if (!*alive) co_return;
    } else if (!latestPrices_.contains(*symbol)) {
      storeLatestPrice(*symbol, *accepted);
    }
  }
}

}  // namespace qv
