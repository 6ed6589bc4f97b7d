#pragma once
// Live tickers of the exchange markets: a stream of maps from symbol to ticker and
// the latest map. The application's generic WebSocketService offers no operation
// to feed them, so connecting throws NotAvailableException and both stay empty.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include "features/exchange/data/models/ticker_model.h"

namespace qv::exchange {

class MarketRealtimeDataSource : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual QCoro::Task<void> connect() = 0;
  virtual void disconnect() = 0;
  // The latest ticker of each symbol.
  virtual QHash<QString, TickerModel> tickers() const = 0;

 signals:
  void tickersStream(const QHash<QString, qv::exchange::TickerModel>& tickers);
};

class MarketRealtimeDataSourceImpl : public MarketRealtimeDataSource {
  Q_OBJECT
 public:
  using MarketRealtimeDataSource::MarketRealtimeDataSource;
  QCoro::Task<void> connect() override;
  void disconnect() override {}
  QHash<QString, TickerModel> tickers() const override { return tickers_; }

 private:
  QHash<QString, TickerModel> tickers_;
};

}  // namespace qv::exchange
