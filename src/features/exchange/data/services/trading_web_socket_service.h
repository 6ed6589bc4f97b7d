#pragma once
// The exchange client's one live market-data connection. 500 ms after it is built
// it connects to the market socket for the configured default pair and subscribes
// to four feeds (ticker, one-hour candles, order book, public trades); it pings
// every 30 s and publishes what arrives whether or not anybody listens. Nothing
// reconnects it: after a failed start or a drop it stays idle until a caller
// connects it again.
//
// The address is always the configured socket base + "/api/exchange/market";
// symbols go into the messages only.

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

#include "core/json/json_reader.h"
#include "core/time/clock.h"
#include "features/exchange/data/services/market_socket_records.h"
#include "features/exchange/domain/entities/market_entities.h"

class QWebSocket;

namespace qv::exchange {

class TradingWebSocketService : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kStartDelayMs = 500;
  static constexpr qint64 kPingIntervalMs = 30'000;
  static constexpr const char* kPath = "/api/exchange/market";
  static inline const QString kCandleInterval = QStringLiteral("1h");

  explicit TradingWebSocketService(Clock& clock = Clock::system(), QObject* parent = nullptr);
  ~TradingWebSocketService() override;

  // Follows `symbol`: connects when idle, else moves the feeds to it. A failure
  // leaves the service idle and is passed on.
  QCoro::Task<void> connect(QString symbol);
  QCoro::Task<void> changeSymbol(QString symbol);
  // Closes the connection (code 1000) and stays idle.
  QCoro::Task<void> disconnect();

  bool isConnected() const { return connected_; }
  // The pair as it was asked for, not reformatted.
  const QString& currentSymbol() const { return currentSymbol_; }

 signals:
  // {"timestamp", "open", "high", "low", "close", "volume", "stream"} for one
  // candle, {"candles", "stream"} for a batch.
  void ohlcvStream(const qv::Json& candle);
  // Only tickers with a positive last price.
  void chartTickerStream(const qv::exchange::MarketDataEntity& market);
  void tickerStream(const qv::exchange::TickerEntity& ticker);
  void orderBookStream(const qv::exchange::OrderBookData& book);
  void tradesStream(const QList<qv::exchange::TradeDataPoint>& trades);

 private:
  QCoro::Task<void> connectInternal(QString symbol);
  QCoro::Task<void> connectMarketWebSocket(QString symbol);
  QCoro::Task<void> disconnectMarketWebSocket();
  QCoro::Task<void> changeSymbolInternal(QString symbol);
  void subscribeToMarketData(const QString& symbol);
  void subscribeOnce(const QString& key, const QString& frame);
  void unsubscribeFromAllData(const QString& symbol);
  QString subscribedCandleInterval(const QString& wsSymbol) const;
  void sendMessage(const QString& frame);
  void startPingTimer();
  void handleDisconnection();
  void handleMarketMessage(const QString& text);
  // Forgets the channel without closing it; it is deleted once it has finished.
  void releaseChannel(bool close);

  Clock& clock_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<ClockTimer> startTimer_;
  std::unique_ptr<ClockTimer> pingTimer_;
  QPointer<QWebSocket> channel_;
  bool connected_ = false;
  QString currentSymbol_;
  QStringList subscribedStreams_;  // in the order subscribed
};

}  // namespace qv::exchange
