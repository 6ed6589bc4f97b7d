/*
 * Runs one GET through http::exchange and turns its outcome into a response or one of three
 * exceptions. get() only fills in the request and hands it to fetch(), which awaits the exchange
 * and sorts the failures. An answer of whatever status counts as success here.
 */
#include "core/network/plain_http_client.h"

#include <QNetworkAccessManager>

#include "core/errors/exceptions.h"
#include "core/json/wire_reader.h"
#include "core/time/clock.h"

namespace qv {

namespace {

// Credentials a caller may add; dropped when a redirect leaves the first address's origin.
const QList<QByteArray> kCredentialHeaders = {"Authorization", "accesstoken", "X-CSRF-Token", "sessionid", "Cookie"};

// Takes the connection by value, so the coroutine keeps the manager alive until the exchange ends
// even if the client is destroyed first. The clock is a bare pointer and must outlive the call.
QCoro::Task<PlainHttpResponse> fetch(std::shared_ptr<QNetworkAccessManager> connection, Clock* clock,
                                     http::Request request) {
  const http::Outcome outcome = co_await http::exchange(*connection, *clock, std::move(request));
  switch (outcome.failure) {
    case http::Failure::none:
      co_return PlainHttpResponse{outcome.status, outcome.body, outcome.headers};
    case http::Failure::connectTimeout:
    case http::Failure::sendTimeout:
    case http::Failure::receiveTimeout:
    case http::Failure::totalTimeout:
      throw TimeoutException(QStringLiteral("Request timed out"));
    case http::Failure::tooLarge:
      throw FormatException(wire::refusalText(wire::Refusal::tooLarge));
    // A bad certificate, a cancelled exchange, a lost connection and too many redirects all end
    // here.
    default:
      throw NetworkException(QStringLiteral("Request failed"));
  }
}

}  // namespace

PlainHttpClient::PlainHttpClient(std::shared_ptr<QNetworkAccessManager> connection)
    : PlainHttpClient(std::move(connection), Clock::system()) {}

PlainHttpClient::PlainHttpClient(std::shared_ptr<QNetworkAccessManager> connection, Clock& clock)
    : connection_(connection ? std::move(connection) : std::make_shared<QNetworkAccessManager>()), clock_(&clock) {}

PlainHttpClient::~PlainHttpClient() = default;

QCoro::Task<PlainHttpResponse> PlainHttpClient::get(QUrl url, HttpHeaders headers, std::optional<qint64> timeoutMs,
                                                    std::optional<qint64> maxBodyBytes) {
  http::Request request;
  request.method = "GET";
  request.url = std::move(url);
  request.headers = std::move(headers);
  // The limits of the single phases stay at 0 (none). An explicit `timeoutMs` of 0 is kept by
  // value_or and so lifts the total limit too.
  request.timeouts.totalMs = timeoutMs.value_or(kDefaultTimeoutMs);
  request.originBoundHeaders = kCredentialHeaders;
  request.maxBodyBytes = maxBodyBytes.value_or(static_cast<qint64>(wire::kMaxRestBodyBytes));
  return fetch(connection_, clock_, std::move(request));
}

}  // namespace qv
