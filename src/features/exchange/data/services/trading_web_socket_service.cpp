/*
 * Runs one market socket: coroutines open, move and close it, and its signals drive the rest.
 * connectInternal either opens a socket or, when already connected, swaps the feeds through
 * changeSymbolInternal. Each text frame goes through handleMarketMessage to the decoder and leaves
 * as one or more signals. The channel, the connected flag, the ping timer and the list of
 * subscribed keys describe the same connection, so handleDisconnection resets them together.
 */
#include "features/exchange/data/services/trading_web_socket_service.h"

#include <QNetworkRequest>
#include <QUrl>
#include <QWebSocket>

#include "core/async/detached.h"
#include "core/config/app_config.h"
#include "core/constants/api_constants.h"
#include "core/errors/exceptions.h"
#include "core/network/web_socket_limits.h"
#include "core/network/web_socket_open.h"
#include "features/exchange/data/services/market_socket_message.h"

namespace qv::exchange {

namespace {

// The candle intervals an unsubscribe may name; any other text means one hour.
bool isChartInterval(const QString& text) {
  // The comparison is case-sensitive, which keeps one minute ("1m") apart from one month ("1M").
  static const QStringList kIntervals = {"1m", "3m", "5m",  "15m", "30m", "1h", "2h", "4h",
                                         "6h", "8h", "12h", "1d",  "3d",  "1w", "1M"};
  return kIntervals.contains(text);
}

}  // namespace

TradingWebSocketService::TradingWebSocketService(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {
  // The one start: a failure (no configuration, no server) is reported nowhere
  // and never retried.
  startTimer_ = clock_.singleShot(kStartDelayMs, this, [this] {
    QString pair;
    try {
      pair = AppConfig::defaultTradingPair();
    } catch (...) {
      return;
    }
    runDetached(connectInternal(pair));
  });
}

TradingWebSocketService::~TradingWebSocketService() {
  *alive_ = false;
  startTimer_.reset();
  pingTimer_.reset();
  if (QWebSocket* socket = channel_.data()) {
    // Cut first, so that signals from the socket's teardown do not call into a service being
    // destroyed.
    socket->disconnect(this);
    delete socket;  // a handshake still waiting resumes and sees the service gone
  }
}

QCoro::Task<void> TradingWebSocketService::connect(QString symbol) {
  co_await connectInternal(std::move(symbol));
}

QCoro::Task<void> TradingWebSocketService::changeSymbol(QString symbol) {
  co_await changeSymbolInternal(std::move(symbol));
}

QCoro::Task<void> TradingWebSocketService::disconnect() {
  co_await disconnectMarketWebSocket();
  // A requested close does not reach handleDisconnection, because releaseChannel has cut the
  // socket's signals, so the flag and the timer are cleared here.
  connected_ = false;
  pingTimer_.reset();
}

QCoro::Task<void> TradingWebSocketService::connectInternal(QString symbol) {
  // The copied pointer keeps the flag alive after the service is gone, so the coroutine can tell,
  // once resumed, whether members may still be touched.
  const auto alive = alive_;
  try {
    if (connected_) {
      co_await changeSymbolInternal(symbol);
    } else {
      co_await connectMarketWebSocket(symbol);
    }
  } catch (...) {
    if (*alive) handleDisconnection();
    throw;
  }
}

QCoro::Task<void> TradingWebSocketService::connectMarketWebSocket(QString symbol) {
  const auto alive = alive_;
  if (channel_) {
    co_await disconnectMarketWebSocket();
    if (!*alive) co_return;
  }
  const QUrl address(ApiConstants::socketAddress(QString::fromLatin1(kPath)));
  auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  applyWireLimits(*socket);
  // Stored before the wait, so that a disconnect or the destructor can reach a socket whose
  // handshake is still running.
  channel_ = socket;
  WebSocketOpen opening{socket, QNetworkRequest(address)};  // named: g++ 12 destroys temporaries in co_await twice
  co_await opening;
  if (!*alive) co_return;
  if (channel_ != socket || socket->state() != QAbstractSocket::ConnectedState) {
    const QString reason = socket->errorString();
    if (channel_ == socket) handleDisconnection();
    throw ConnectionException(QStringLiteral("Market socket not connected: ") + reason);
  }
  connected_ = true;
  currentSymbol_ = symbol;
  // Connected after the handshake, so these slots run only for a socket that had opened. The
  // QObject:: prefix is needed because this class's own connect hides the inherited one.
  QObject::connect(socket, &QWebSocket::textMessageReceived, this, &TradingWebSocketService::handleMarketMessage);
  QObject::connect(socket, &QWebSocket::disconnected, this, &TradingWebSocketService::handleDisconnection);
  QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                   &TradingWebSocketService::handleDisconnection);
  subscribeToMarketData(symbol);
  startPingTimer();
}

QCoro::Task<void> TradingWebSocketService::disconnectMarketWebSocket() {
  releaseChannel(/*close=*/true);
  // Keys left behind would make subscribeOnce skip the same feeds on the next connection.
  subscribedStreams_.clear();
  co_return;
}

QCoro::Task<void> TradingWebSocketService::changeSymbolInternal(QString symbol) {
  if (!connected_) {
    co_await connectInternal(symbol);
    co_return;
  }
  // Moving from BTCUSDT to ETHUSDT sends four unsubscribe frames for BTC/USDT, then four subscribe
  // frames for ETH/USDT. Asking for the symbol already followed also sends all eight, as its keys
  // are removed in between.
  if (!currentSymbol_.isEmpty()) unsubscribeFromAllData(currentSymbol_);
  currentSymbol_ = symbol;
  subscribeToMarketData(symbol);
}

void TradingWebSocketService::subscribeToMarketData(const QString& symbol) {
  const QString s = formatSymbolForWs(symbol);
  subscribeOnce(QStringLiteral("ticker:") + s, marketSubscribeTickerFrame(s));
  subscribeOnce(QStringLiteral("ohlcv:") + s + u':' + kCandleInterval, marketSubscribeCandlesFrame(s, kCandleInterval));
  subscribeOnce(QStringLiteral("orderbook:") + s, marketSubscribeOrderBookFrame(s));
  subscribeOnce(QStringLiteral("trades:") + s, marketSubscribeTradesFrame(s));
}

void TradingWebSocketService::subscribeOnce(const QString& key, const QString& frame) {
  if (subscribedStreams_.contains(key)) return;
  sendMessage(frame);
  subscribedStreams_.append(key);
}

// Reads the interval back from the key that subscribeToMarketData wrote: "ohlcv:BTC/USDT:1h"
// splits into three parts, the third being the interval. The search stops at the first matching
// key; without a usable one the default is returned.
QString TradingWebSocketService::subscribedCandleInterval(const QString& wsSymbol) const {
  const QString prefix = QStringLiteral("ohlcv:") + wsSymbol + u':';
  for (const QString& key : subscribedStreams_) {
    if (!key.contains(prefix)) continue;
    const QStringList parts = key.split(u':');
    if (parts.size() >= 3 && isChartInterval(parts[2])) return parts[2];
    break;
  }
  return kCandleInterval;
}

void TradingWebSocketService::unsubscribeFromAllData(const QString& symbol) {
  const QString s = formatSymbolForWs(symbol);
  // The frames are built before the keys are removed, since the interval is read from one of those
  // keys.
  for (const QString& frame : marketUnsubscribeFrames(s, subscribedCandleInterval(s))) sendMessage(frame);
  subscribedStreams_.removeIf([&s](const QString& key) { return key.contains(s); });
}

void TradingWebSocketService::sendMessage(const QString& frame) {
  if (channel_) channel_->sendTextMessage(frame);
}

void TradingWebSocketService::startPingTimer() {
  // Assigning destroys any earlier timer, so a reconnect does not leave two of them pinging.
  pingTimer_ = clock_.createTimer();
  QObject::connect(pingTimer_.get(), &ClockTimer::timeout, this, [this] {
    if (connected_ && channel_) sendMessage(marketPingFrame());
  });
  pingTimer_->start(kPingIntervalMs, /*singleShot=*/false);
}

// Returns the service to idle after a drop, a socket error or a failed connect, but keeps
// currentSymbol_. An error followed by a disconnect runs it once, because releaseChannel cuts both
// signals.
void TradingWebSocketService::handleDisconnection() {
  connected_ = false;
  pingTimer_.reset();
  releaseChannel(/*close=*/false);
  subscribedStreams_.clear();
}

void TradingWebSocketService::releaseChannel(bool close) {
  QWebSocket* socket = channel_.data();
  channel_ = nullptr;
  if (!socket) return;
  // Must come before close(), whose disconnected signal would otherwise be handled as a drop.
  socket->disconnect(this);
  if (close && socket->state() != QAbstractSocket::UnconnectedState) {
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    socket->close(QWebSocketProtocol::CloseCodeNormal);
    return;
  }
  // Deletion is deferred because this can run inside a slot called by the socket itself.
  socket->deleteLater();
}

void TradingWebSocketService::handleMarketMessage(const QString& text) {
  // Held in a variable because the decoder gets a view of these bytes, not a copy.
  const QByteArray utf8 = text.toUtf8();
  const MarketSocketContext context{currentSymbol_, clock_.nowMs()};
  std::optional<MarketSocketMessage> message =
      decodeMarketSocketUtf8(std::string_view(utf8.constData(), size_t(utf8.size())), context);
  if (!message) return;
  if (auto* ticker = std::get_if<MarketSocketTicker>(&*message)) {
    emit tickerStream(ticker->ticker);
    if (ticker->chartTicker) emit chartTickerStream(*ticker->chartTicker);
  } else if (auto* candles = std::get_if<MarketSocketCandles>(&*message)) {
    for (const Json& map : candles->maps) emit ohlcvStream(map);
  } else if (auto* book = std::get_if<MarketSocketOrderBook>(&*message)) {
    emit orderBookStream(book->book);
  } else if (auto* trades = std::get_if<MarketSocketTrades>(&*message)) {
    emit tradesStream(trades->trades);
  }
}

}  // namespace qv::exchange
