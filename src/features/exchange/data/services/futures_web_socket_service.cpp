/*
 * Closes down a futures socket channel: it sends the unsubscribe frames, closes the socket and
 * resets the connection state. Only the test hook attaches a channel, since connect() throws.
 * connected_, channel_ and currentSymbol_ change together, and disconnect() clears them before it
 * waits for the socket.
 */
#include "features/exchange/data/services/futures_web_socket_service.h"

#include <QWebSocket>

#include "core/async/detached.h"
#include "core/async/next_emission.h"
#include "core/errors/repo_call.h"
#include "core/json/json_reader.h"
#include "core/time/clock.h"

namespace qv::exchange {

QStringList futuresUnsubscribeFrames(const QString& symbol) {
  const std::string s = json::toStd(symbol);
  const auto frame = [](Json payload) {
    Json out = Json::object();
    out["action"] = "UNSUBSCRIBE";
    out["payload"] = std::move(payload);
    return json::toQString(out.dump());
  };
  return {frame(Json{{"type", "ticker"}, {"symbol", s}}),
          frame(Json{{"type", "orderbook"}, {"symbol", s}, {"limit", 15}}),
          frame(Json{{"type", "trades"}, {"symbol", s}})};
}

FuturesWebSocketService::FuturesWebSocketService(QObject* parent) : QObject(parent) {}

FuturesWebSocketService::~FuturesWebSocketService() = default;

QCoro::Task<void> FuturesWebSocketService::connect(QString symbol) {
  // The co_return after the throw makes this a coroutine, so the exception is stored in the task
  // and surfaces when it is awaited, not at the call.
  Q_UNUSED(symbol);
  throw NotAvailableException(kConnectOperation);
  co_return;
}

void FuturesWebSocketService::attachChannelForTesting(QWebSocket* channel, const QString& symbol) {
  // channel_ is a QPointer: the service does not own the socket, and the pointer turns null if the
  // socket is destroyed elsewhere.
  channel_ = channel;
  connected_ = true;
  currentSymbol_ = symbol;
}

QCoro::Task<void> FuturesWebSocketService::disconnect() {
  // This must come first, because sendMessage() drops frames once connected_ or channel_ is
  // cleared.
  if (connected_ && !currentSymbol_.isEmpty()) unsubscribeFromFeeds(currentSymbol_);
  timer_.reset();
  if (QWebSocket* socket = channel_.data()) {
    // State is cleared before the await, so a second call during the wait finds no channel and
    // finishes at once; no member is touched after the wait.
    channel_ = nullptr;
    connected_ = false;
    currentSymbol_.clear();
    if (socket->state() != QAbstractSocket::UnconnectedState) {
      socket->close(QWebSocketProtocol::CloseCodeNormal);
      // A close that fails or a socket that dies ends the wait all the same.
      if (socket->state() != QAbstractSocket::UnconnectedState)
        co_await nextEmission(socket, &QWebSocket::disconnected);
    }
    co_return;
  }
  connected_ = false;
  currentSymbol_.clear();
}

void FuturesWebSocketService::dispose() {
  if (disposed_) return;
  // Set before the work starts, so a repeated call neither disconnects again nor emits the closed
  // signals twice.
  disposed_ = true;
  runDetached(disconnect());
  emit tickerClosed();
  emit orderBookClosed();
  emit tradesClosed();
}

void FuturesWebSocketService::unsubscribeFromFeeds(const QString& symbol) {
  for (const QString& frame : futuresUnsubscribeFrames(symbol)) sendMessage(frame);
}

void FuturesWebSocketService::sendMessage(const QString& frame) {
  if (!connected_ || !channel_) return;
  channel_->sendTextMessage(frame);
}

}  // namespace qv::exchange
