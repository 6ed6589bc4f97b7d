#pragma once
// The futures counterpart of the market socket: one connection that would carry
// the ticker, order book and trade feeds of one futures symbol. No futures socket
// address is known, so connect() fails with the not-available failure and the
// service stays idle; disconnect and dispose work on whatever channel it holds.

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

#include "features/exchange/data/services/market_socket_records.h"
#include "features/exchange/domain/entities/market_entities.h"

class QWebSocket;

namespace qv {
class ClockTimer;
}

namespace qv::exchange {

class FuturesWebSocketService : public QObject {
  Q_OBJECT
 public:
  static inline const QString kConnectOperation = QStringLiteral("Futures market socket connection");

  explicit FuturesWebSocketService(QObject* parent = nullptr);
  ~FuturesWebSocketService() override;

  // Throws NotAvailableException: the backend's futures socket is not defined.
  QCoro::Task<void> connect(QString symbol);
  // Unsubscribes the three feeds when connected with a symbol, closes the channel
  // (code 1000, waiting for the close) and ends idle with an empty symbol.
  QCoro::Task<void> disconnect();
  // Disconnects without waiting, then closes the three streams; called once, by
  // the registry.
  void dispose();

  bool isConnected() const { return connected_; }
  const QString& currentSymbol() const { return currentSymbol_; }

  // Tests: a channel opened elsewhere, as connect would hold it.
  void attachChannelForTesting(QWebSocket* channel, const QString& symbol);

 signals:
  void tickerStream(const qv::exchange::TickerEntity& ticker);
  void orderBookStream(const qv::exchange::OrderBookData& book);
  void tradesStream(const QList<qv::exchange::TradeDataPoint>& trades);
  void tickerClosed();
  void orderBookClosed();
  void tradesClosed();

 private:
  void unsubscribeFromFeeds(const QString& symbol);
  void sendMessage(const QString& frame);

  QPointer<QWebSocket> channel_;
  std::unique_ptr<ClockTimer> timer_;
  bool connected_ = false;
  QString currentSymbol_;
  bool disposed_ = false;
};

// The three UNSUBSCRIBE frames for `symbol` as stored: ticker, order book (limit
// 15), trades.
QStringList futuresUnsubscribeFrames(const QString& symbol);

}  // namespace qv::exchange
