#pragma once
// The exchange chart history: GET "/api/exchange/chart". It reads the backend's
// error answers itself (ApiClient's returnErrorAnswers) with the client's base
// address, time-outs, session headers and failover.
//
// Failures: a failed connection is NetworkException "Network error: <message>";
// an error answer is ServerException with its body's "message" (else "Chart
// history request failed") and the status as code; another success than 200, or
// no body, is ServerException "Invalid response from chart history API"; a candle
// that does not read is ServerException "Unexpected error fetching chart
// history: <error>" with code "500". Nothing is logged.

#include <QCoro/QCoroTask>
#include <QList>
#include <QUrlQuery>
#include <memory>
#include <optional>

#include "features/exchange/data/models/ohlcv_model.h"

namespace qv {
class ApiClient;
}

namespace qv::exchange {

class ChartRemoteDataSource {
 public:
  virtual ~ChartRemoteDataSource() = default;
  // The candles in the order received.
  virtual QCoro::Task<QList<OhlcvModel>> getChartHistory(QString symbol, ChartTimeframe timeframe,
                                                         std::optional<qint64> from, std::optional<qint64> to,
                                                         qint64 limit) = 0;
};

class ChartRemoteDataSourceImpl : public ChartRemoteDataSource {
 public:
  static inline const QString kPath = QStringLiteral("/api/exchange/chart");
  static constexpr qint64 kHourMs = 3'600'000;

  explicit ChartRemoteDataSourceImpl(std::shared_ptr<ApiClient> api);

  QCoro::Task<QList<OhlcvModel>> getChartHistory(QString symbol, ChartTimeframe timeframe, std::optional<qint64> from,
                                                 std::optional<qint64> to, qint64 limit) override;

 private:
  std::shared_ptr<ApiClient> api_;
};

// symbol, interval, from and to when given, limit, and duration: to - from when
// both are given, else one hour per candle.
QUrlQuery chartHistoryQuery(const QString& symbol, ChartTimeframe timeframe, std::optional<qint64> from,
                            std::optional<qint64> to, qint64 limit);

}  // namespace qv::exchange
