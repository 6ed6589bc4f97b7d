#pragma once
// Maps the chart data source's failures: NetworkException -> NetworkFailure,
// ServerException -> ServerFailure (their messages), anything else ->
// ServerFailure "Failed to fetch chart history: <error>". Asks NetworkInfo first.

#include <memory>

#include "features/exchange/domain/repositories/chart_repository.h"

namespace qv {
class NetworkInfo;
}

namespace qv::exchange {

class ChartRemoteDataSource;

class ChartRepositoryImpl : public ChartRepository {
 public:
  ChartRepositoryImpl(std::shared_ptr<ChartRemoteDataSource> remote, std::shared_ptr<NetworkInfo> network);

  QCoro::Task<Result<QList<ChartDataPoint>>> getChartHistory(QString symbol, ChartTimeframe timeframe,
                                                             std::optional<qint64> from, std::optional<qint64> to,
                                                             qint64 limit) override;
  QCoro::Task<Result<ChartWithVolumeData>> getChartHistoryWithVolume(QString symbol, ChartTimeframe timeframe,
                                                                     std::optional<qint64> from,
                                                                     std::optional<qint64> to, qint64 limit) override;

 private:
  std::shared_ptr<ChartRemoteDataSource> remote_;
  std::shared_ptr<NetworkInfo> network_;
};

}  // namespace qv::exchange
