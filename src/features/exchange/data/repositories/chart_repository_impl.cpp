/*
 * Fetches candles and converts them to chart points, with or without a list of volumes. Both
 * public methods go through fetchCandles, which checks the connection, runs the request and
 * catches what either step throws; chartFailure then turns the exception into a Failure. Request
 * errors thus reach the caller inside the Result, and conversion starts only after a successful
 * fetch.
 */
#include "features/exchange/data/repositories/chart_repository_impl.h"

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/network/network_info.h"
#include "features/exchange/data/datasources/chart_remote_data_source.h"

namespace qv::exchange {

namespace {

// Rethrows the stored exception so that the catch clauses can sort it by type. They are tried in
// order, so the general ones must stay last.
Failure chartFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const NetworkException& e) {
    return NetworkFailure(e.message());
  } catch (const ServerException& e) {
    return ServerFailure(e.message());
  } catch (const std::exception& e) {
    return ServerFailure(QStringLiteral("Failed to fetch chart history: ") + errorMessageText(e));
  } catch (...) {
    return ServerFailure(QStringLiteral("Failed to fetch chart history: unknown error"));
  }
}

// The candles of one request, or the failure it mapped to.
QCoro::Task<Result<QList<OhlcvModel>>> fetchCandles(std::shared_ptr<ChartRemoteDataSource> remote,
                                                    std::shared_ptr<NetworkInfo> network, QString symbol,
                                                    ChartTimeframe timeframe, std::optional<qint64> from,
                                                    std::optional<qint64> to, qint64 limit) {
  std::exception_ptr error;
  try {
    if (!co_await network->isConnected()) co_return fail(NetworkFailure(QStringLiteral("No internet connection")));
    // Awaiting inside the try block lets the handler below see the errors of the request itself.
    co_return co_await remote->getChartHistory(std::move(symbol), timeframe, from, to, limit);
  } catch (...) {
    error = std::current_exception();
  }
  co_return fail(chartFailure(error));
}

}  // namespace

ChartRepositoryImpl::ChartRepositoryImpl(std::shared_ptr<ChartRemoteDataSource> remote,
                                         std::shared_ptr<NetworkInfo> network)
    : remote_(std::move(remote)), network_(std::move(network)) {}

QCoro::Task<Result<QList<ChartDataPoint>>> ChartRepositoryImpl::getChartHistory(
    QString symbol, ChartTimeframe timeframe, std::optional<qint64> from, std::optional<qint64> to, qint64 limit) {
  // The shared pointers are passed by value, so the fetch keeps both objects alive while it is
  // suspended.
  auto fetch = fetchCandles(remote_, network_, std::move(symbol), timeframe, from, to, limit);
  const Result<QList<OhlcvModel>> candles = co_await std::move(fetch);
  // The fetch failure is passed on unchanged. An empty candle list is a success and gives an empty
  // list of points.
  if (!candles) co_return fail(candles.error());
  QList<ChartDataPoint> points;
  points.reserve(candles->size());
  for (const OhlcvModel& candle : *candles) points.append(candle.toChartDataPoint());
  co_return points;
}

QCoro::Task<Result<ChartWithVolumeData>> ChartRepositoryImpl::getChartHistoryWithVolume(
    QString symbol, ChartTimeframe timeframe, std::optional<qint64> from, std::optional<qint64> to, qint64 limit) {
  auto fetch = fetchCandles(remote_, network_, std::move(symbol), timeframe, from, to, limit);
  const Result<QList<OhlcvModel>> candles = co_await std::move(fetch);
  if (!candles) co_return fail(candles.error());
  ChartWithVolumeData data;
  data.points.reserve(candles->size());
  data.volumes.reserve(candles->size());
  // Both lists grow in the same pass, so volumes[i] belongs to points[i] and their lengths stay
  // equal.
  for (const OhlcvModel& candle : *candles) {
    data.points.append(candle.toChartDataPoint());
    data.volumes.append(candle.volume);
  }
  co_return data;
}

}  // namespace qv::exchange
