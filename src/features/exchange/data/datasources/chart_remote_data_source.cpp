/*
 * Fetches candles in three steps: build the query, send it, and turn the answer into models or an
 * exception. Error statuses come back as ordinary answers, so the backend's own message can be
 * read from the body. The public call lets network and server exceptions through and wraps other
 * standard exceptions as a ServerException.
 */
#include "features/exchange/data/datasources/chart_remote_data_source.h"

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/network/api_client.h"

namespace qv::exchange {

namespace {

const QString kChartFailedText = QStringLiteral("Chart history request failed");
const QString kChartInvalidText = QStringLiteral("Invalid response from chart history API");
const QString kChartUnexpectedText = QStringLiteral("Unexpected error fetching chart history: ");

// The answer of any status; a connection that gave none throws NetworkException.
QCoro::Task<ApiResponse> chartGet(std::shared_ptr<ApiClient> api, QUrlQuery query) {
  // Without this option an error status would not arrive here as an answer, and readChartAnswer
  // could not take the message from its body.
  RequestOptions options;
  options.returnErrorAnswers = true;
  std::optional<QString> networkError;
  try {
    co_return co_await api->get(ChartRemoteDataSourceImpl::kPath, std::move(query), std::move(options));
  } catch (const NetworkException& e) {
    // Only the text leaves the handler; the prefixed exception is thrown after it. Other
    // exceptions pass on to getChartHistory.
    networkError = e.message();
  }
  throw NetworkException(QStringLiteral("Network error: ") + *networkError);
}

// A 404 with a message throws that message with code "404"; a missing or empty message gives the
// fixed text. A 204, or a 200 with a null body, throws the invalid-response text with its own
// status. Errors in reading the candles are left to the caller.
QList<OhlcvModel> readChartAnswer(const ApiResponse& response) {
  const QString status = QString::number(response.status);
  if (response.status < 200 || response.status > 299) {
    const std::optional<QString> message = json::stringOrNull(json::find(response.data, "message"));
    throw ServerException(message && !message->isEmpty() ? *message : kChartFailedText, status);
  }
  if (response.status != 200 || response.data.is_null()) throw ServerException(kChartInvalidText, status);
  return readChartHistoryBody(response.data);
}

}  // namespace

ChartRemoteDataSourceImpl::ChartRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}

// An absent bound is left out of the query, not sent as empty. With from 1000 and to 5000 the
// duration is 4000; with either missing and a limit of 100 it is 100 * 3600000 = 360000000,
// whatever the timeframe.
QUrlQuery chartHistoryQuery(const QString& symbol, ChartTimeframe timeframe, std::optional<qint64> from,
                            std::optional<qint64> to, qint64 limit) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("symbol"), symbol);
  query.addQueryItem(QStringLiteral("interval"), chartTimeframeInterval(timeframe));
  if (from) query.addQueryItem(QStringLiteral("from"), QString::number(*from));
  if (to) query.addQueryItem(QStringLiteral("to"), QString::number(*to));
  query.addQueryItem(QStringLiteral("limit"), QString::number(limit));
  // 64-bit arithmetic that wraps like the backend's integers instead of overflowing.
  const quint64 span = from && to ? quint64(*to) - quint64(*from) : quint64(limit) * ChartRemoteDataSourceImpl::kHourMs;
  // Back to signed, so a `to` before `from` gives a negative duration: 1000 - 5000 is sent as
  // -4000.
  const qint64 duration = qint64(span);
  query.addQueryItem(QStringLiteral("duration"), QString::number(duration));
  return query;
}

QCoro::Task<QList<OhlcvModel>> ChartRemoteDataSourceImpl::getChartHistory(QString symbol, ChartTimeframe timeframe,
                                                                          std::optional<qint64> from,
                                                                          std::optional<qint64> to, qint64 limit) {
  QUrlQuery query = chartHistoryQuery(symbol, timeframe, from, to, limit);
  std::optional<QString> unexpected;
  try {
    // chartGet receives its own share of the client, and no member is read after the wait.
    const ApiResponse response = co_await chartGet(api_, std::move(query));
    co_return readChartAnswer(response);
  } catch (const NetworkException&) {
    // Already in final form. Handlers are tried in order, so these two must stand before the
    // general one to keep their message and code.
    throw;
  } catch (const ServerException&) {
    throw;
  } catch (const std::exception& e) {
    unexpected = errorMessageText(e);
  }
  throw ServerException(kChartUnexpectedText + *unexpected, QStringLiteral("500"));
}

}  // namespace qv::exchange
