#pragma once
// The exchange chart's use cases: the spot chart's history, the chart feature's
// history with and without volumes, and the live ticker of one pair.

#include <QObject>
#include <memory>
#include <optional>

#include "core/usecases/usecase.h"
#include "features/exchange/domain/entities/chart_entities.h"
#include "features/exchange/domain/entities/market_entities.h"
#include "features/exchange/domain/repositories/chart_repository.h"

namespace qv::exchange {

class TradingWebSocketService;

struct GetTradingChartHistoryParams {
  QString symbol;
  ChartTimeframe timeframe = kDefaultChartTimeframe;
  qint64 from = 0;  // milliseconds since the epoch
  qint64 to = 0;
  qint64 limit = 100;

  bool operator==(const GetTradingChartHistoryParams&) const = default;
};

// The chart feature's request: without `from` the backend answers the newest candles.
struct GetChartHistoryParams {
  QString symbol;
  ChartTimeframe timeframe = kDefaultChartTimeframe;
  std::optional<qint64> from;
  std::optional<qint64> to;
  qint64 limit = 100;

  bool operator==(const GetChartHistoryParams&) const = default;
};

class GetTradingChartHistoryUseCase : public UseCase<QList<ChartDataPoint>, GetTradingChartHistoryParams> {
 public:
  explicit GetTradingChartHistoryUseCase(std::shared_ptr<ChartRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<ChartDataPoint>>> call(GetTradingChartHistoryParams params) override;

 private:
  std::shared_ptr<ChartRepository> repository_;
};

class GetChartHistoryUseCase : public UseCase<QList<ChartDataPoint>, GetChartHistoryParams> {
 public:
  explicit GetChartHistoryUseCase(std::shared_ptr<ChartRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<ChartDataPoint>>> call(GetChartHistoryParams params) override;

 private:
  std::shared_ptr<ChartRepository> repository_;
};

class GetChartWithVolumeUseCase : public UseCase<ChartWithVolumeData, GetChartHistoryParams> {
 public:
  explicit GetChartWithVolumeUseCase(std::shared_ptr<ChartRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<ChartWithVolumeData>> call(GetChartHistoryParams params) override;

 private:
  std::shared_ptr<ChartRepository> repository_;
};

// The market socket's tickers of one pair, compared in the socket's symbol form
// ("BTCUSDT" and "BTC/USDT" are one pair). It only listens: which pair the socket
// follows stays its owner's choice. Ends with the feed or the socket.
class RealtimeTickerFeed : public QObject {
  Q_OBJECT
 public:
  RealtimeTickerFeed(TradingWebSocketService& socket, const QString& symbol);
  const QString& symbol() const { return symbol_; }

 signals:
  void ticker(const qv::exchange::TickerEntity& ticker);

 private:
  QString symbol_;  // in the socket's form
};

class GetRealtimeTickerUseCase {
 public:
  explicit GetRealtimeTickerUseCase(std::shared_ptr<TradingWebSocketService> socket) : socket_(std::move(socket)) {}
  std::unique_ptr<RealtimeTickerFeed> call(const QString& symbol) const;

 private:
  std::shared_ptr<TradingWebSocketService> socket_;
};

}  // namespace qv::exchange
