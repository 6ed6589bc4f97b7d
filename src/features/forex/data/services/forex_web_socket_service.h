#pragma once
// The one live connection of the forex terminal: price ticks for a set of symbols,
// pushed position lists, balance snapshots, order events and forced logouts over a
// single WebSocket, plus a REST ticker poll for the symbols the socket leaves silent.
//
// One instance lives for the whole run. It reconnects 1 s after every drop, pings
// every 25 s, and screens every tick (socket or REST) with the tick sanity rules.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

#include "core/time/clock.h"
#include "features/forex/data/models/forex_account_balance_update.h"
#include "features/forex/data/models/forex_position.h"
#include "features/forex/data/models/forex_price_tick.h"
#include "features/forex/data/services/forex_push_merge.h"
#include "features/forex/data/services/forex_socket_message.h"
#include "features/forex/data/services/tick_sanity_rules.h"

class QWebSocket;
class QNetworkAccessManager;

namespace qv {

class PlainHttpClient;
class SecureStore;

class ForexWebSocketService : public QObject {
  Q_OBJECT
 public:
  // Always part of the requested symbols, in this order.
  static const QStringList& defaultPriceSymbols();
  static constexpr qint64 kPingIntervalMs = 25'000;
  static constexpr qint64 kReconnectDelayMs = 1'000;
  static constexpr qint64 kHandshakeTimeoutMs = 20'000;
  static constexpr qint64 kTokenWatchIntervalMs = 2'000;
  static constexpr qint64 kPollIntervalMs = 900;
  static constexpr qint64 kPollFreshnessMs = 1'100;
  static constexpr qint64 kBackfillFreshnessMs = 800;
  static constexpr qint64 kPollTimeoutMs = 3'500;
  static constexpr qint64 kPollChunkSize = 50;
  static constexpr qint64 kAuthPauseMs = 30'000;
  static constexpr qint64 kFailurePauseMs = 15'000;
  static constexpr int kFailuresBeforePause = 3;
  static constexpr int kAllowedFallbackCount = 25;

  explicit ForexWebSocketService(std::shared_ptr<SecureStore> storage, Clock& clock = Clock::system(),
                                 QObject* parent = nullptr);
  ~ForexWebSocketService() override;

  // Adds symbols to the requested set (it only grows), asks the ticker at once for
  // those without a recent tick, and recomputes the effective set.
  QCoro::Task<void> subscribePrices(QStringList symbols);
  // Cuts the effective set to the symbols the active account may quote.
  QCoro::Task<void> setAllowedPriceSymbols(QStringList symbols);
  // Trimmed, upper-cased, without "", "*" and "ALL", first occurrence kept. When
  // `allowedSymbols` is given the result is built from it alone.
  static QStringList mergePriceSubscriptions(const QStringList& requested,
                                             const std::optional<QStringList>& allowedSymbols = std::nullopt);
  // Replaces the subscribed position ids (positions become wanted).
  QCoro::Task<void> subscribePositions(QStringList positionIds);
  // Adds `added` to and drops `dropped` from the subscribed ids at the cost of the
  // change (positions become wanted); when that changed the ids, the whole list is
  // sent, as the server replaces what it follows with each list.
  QCoro::Task<void> followPositions(QStringList added, QStringList dropped);
  // Drops a closed position's id from what the next list and every (re)connection
  // send, without a message of its own.
  void forgetPosition(const QString& id);
  // The ids last asked for, which every (re)connection sends again.
  const QStringList& subscribedPositionIds() const { return positionIds_; }
  bool positionsWanted() const { return positionsWanted_; }
  // Replaces the subscribed account ids.
  QCoro::Task<void> subscribeAccounts(QStringList accountIds);
  // The account ids last asked for, which every (re)connection sends again.
  const QStringList& subscribedAccountIds() const { return accountIds_; }
  QCoro::Task<void> ensurePositionsSocket();
  // Fills the latest prices from a cache without replacing live ones; publishes nothing.
  void seedCachedPrices(const QList<ForexPriceTick>& ticks);
  // A snapshot: later ticks do not change it.
  QHash<QString, ForexPriceTick> latestPrices() const { return latestPrices_; }
  // The latest prices in the order their symbols first got an entry, at most `limit`.
  QList<ForexPriceTick> latestPricesInArrivalOrder(qsizetype limit) const;
  // Handles one text frame as if the current connection had received it
  // (replays, benchmarks of the tick pipeline).
  void handleText(const QString& text);

  // Frames of kWorkerReadBytes or more are read on a worker thread; frames are
  // still handled in the order they arrived, the small ones behind a large one
  // waiting for it. Awaiting this resumes once every frame received so far has
  // been handled (at once when none is being read), before any later one.
  class FramesHandled {
   public:
    explicit FramesHandled(ForexWebSocketService& socket) : socket_(socket) {}
    bool await_ready() const noexcept { return socket_.queue_.empty(); }
    void await_suspend(std::coroutine_handle<> waiting) { socket_.queue_.push_back(Arrival{.resume = waiting}); }
    void await_resume() const noexcept {}

   private:
    ForexWebSocketService& socket_;
  };
  FramesHandled framesReceivedSoFar() { return FramesHandled(*this); }
  // Makes, when a large frame arrives, the merge of a pushed list it may hold into
  // the held positions as they stand then, run on the worker that reads the frame.
  void setPushMerge(std::function<ForexPushMergeJob()> make) { pushMerge_ = std::move(make); }
  // While positionsStream hands over a list read on a worker: the merge made for it
  // there (none for a list read on this thread). For the session that set it.
  std::shared_ptr<ForexPushMerge> preparedPush() const { return preparedPush_; }

  // Frames received and not yet handled, with the steps waiting behind them.
  qsizetype framesWaiting() const { return qsizetype(queue_.size()); }
  // Frames received so far, counted as they arrive (before they are read); and, while
  // one is handled, its place in that count. A push whose place is past the count
  // taken when a read was asked arrived after the read was asked.
  quint64 framesReceived() const { return framesReceived_; }
  quint64 frameHandled() const { return frameHandled_; }

  QStringList effectivePriceSymbols() const { return effective_.order; }
  QStringList requestedPriceSymbols() const { return requested_.order; }
  bool isConnected() const;
  // The poll's failure count and pause, for diagnostics.
  int pollFailures() const { return pollFailures_; }
  qint64 pollPausedUntilMs() const { return pollPausedUntilMs_; }

  // The socket address: the WebSocket base with "/api/ws/forex/prices" and, when a
  // token is given, the token percent-encoded in the "token" query parameter.
  static QString socketAddress(const QString& wsBase, const QString& token);

 signals:
  // Accepted ticks from the socket and the poll, symbol trimmed and upper-cased.
  void pricesStream(const qv::ForexPriceTick& tick);
  // One list per "position_update" message.
  void positionsStream(const QList<qv::ForexPosition>& positions);
  void accountStream(const qv::ForexAccountBalanceUpdate& update);
  // "position_update", "order_update" or "position_opened".
  void orderEventsStream(const QString& type);
  // The reason of a "force_logout" message ("disconnected" when it has none).
  void forceLogoutStream(const QString& reason);

 private:
  struct SymbolSet {
    QStringList order;
    QSet<QString> members;
    bool add(const QString& symbol);
    bool contains(const QString& symbol) const { return members.contains(symbol); }
    bool isEmpty() const { return order.isEmpty(); }
  };

  // Connection.
  QCoro::Task<void> connectPrices();
  void disposePrices();
  QCoro::Task<void> ensureUnifiedSocket();
  QCoro::Task<void> refreshEffectivePriceSymbols();
  void scheduleReconnectPrices(QWebSocket* socket);
  void reconnectIfWanted();
  bool hasStreamListeners() const;
  void send(const QString& text);
  void handleFrame(QWebSocket* socket, const std::optional<ForexSocketMessage>& message,
                   std::shared_ptr<ForexPushMerge> merged = nullptr);
  // A frame off the connection (a text or its bytes): handled now, or queued behind
  // frames being read.
  template <class Frame>
  void receiveFrame(QWebSocket* socket, const Frame& frame);
  void handleArrivals();
  void dispatch(const std::optional<ForexSocketMessage>& message, std::shared_ptr<ForexPushMerge> merged = nullptr);
  void storeLatestPrice(const QString& key, const ForexPriceTick& tick);
  void handlePrice(const ForexPriceTick& tick);
  QCoro::Task<QString> readToken();
  void startTokenWatch();
  QCoro::Task<void> checkSignedOut();
  void forgetSymbol(const QString& symbol);

  // REST price poll.
  void syncFallbackPoller();
  void ensureFallbackPoller();
  void stopFallbackPoller();
  QStringList symbolsNeedingRestBackfill() const;
  QCoro::Task<void> pollFallback();
  QCoro::Task<void> pollBackendTickerChunk(QStringList chunk);
  void countPollFailure();
  std::optional<ForexPriceTick> acceptIncomingTick(const ForexPriceTick& tick);

  std::shared_ptr<SecureStore> storage_;
  Clock& clock_;
  // Cleared first on destruction, so coroutines resumed by the teardown stop at once.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  // A received frame (decoded, or still being read) or a waiting step, in arrival order.
  struct Arrival {
    QPointer<QWebSocket> socket;
    std::optional<ForexSocketMessage> message;
    std::shared_ptr<ForexPushMerge> merged;  // a pushed list's, made where it was read
    bool read = true;
    std::coroutine_handle<> resume;
    quint64 serial = 0;  // its place among the frames received
  };
  std::deque<Arrival> queue_;
  quint64 framesReceived_ = 0;
  quint64 frameHandled_ = 0;
  bool handlingArrivals_ = false;
  std::function<ForexPushMergeJob()> pushMerge_;
  std::shared_ptr<ForexPushMerge> preparedPush_;

  QPointer<QWebSocket> channel_;
  std::unique_ptr<ClockTimer> pingTimer_;
  std::unique_ptr<ClockTimer> reconnectTimer_;
  std::unique_ptr<ClockTimer> tokenWatchTimer_;
  bool connecting_ = false;
  bool checkingToken_ = false;
  std::optional<QString> connectedToken_;

  QHash<QString, ForexPriceTick> latestPrices_;
  QStringList priceArrivalOrder_;  // symbols of latestPrices_ in the order of their first entry
  QHash<QString, qint64> lastTickAtMs_;
  SymbolSet effective_;
  SymbolSet requested_;
  SymbolSet allowed_;
  bool allowedKnown_ = false;
  QStringList positionIds_;
  QSet<QString> positionIdSet_;  // the same ids, for a change at its own cost
  QStringList accountIds_;
  bool positionsWanted_ = false;

  std::shared_ptr<QNetworkAccessManager> http_;
  std::unique_ptr<PlainHttpClient> poller_;  // the REST price poll
  std::unique_ptr<ClockTimer> fallbackTimer_;
  bool pollInFlight_ = false;
  int pollFailures_ = 0;
  qint64 pollPausedUntilMs_ = 0;
  QHash<QString, FxLastQuote> lastQuotes_;
};

}  // namespace qv
