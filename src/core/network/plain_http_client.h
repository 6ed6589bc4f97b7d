#pragma once
// The plain HTTP client: GET with the caller's own headers and one time limit for
// the whole answer. No session headers, no host failover, no conversion of
// failures into the AppException family beyond a network failure and a time-out.
// Used by the update check, the REST price poll and the exchange market list.

#include <QCoro/QCoroTask>
#include <QUrl>
#include <memory>
#include <optional>

#include "core/network/http_exchange.h"

class QNetworkAccessManager;

namespace qv {

class Clock;

struct PlainHttpResponse {
  int status = 0;
  QByteArray body;
  HttpHeaders headers;

  QByteArray header(const QByteArray& name) const { return http::headerValue(headers, name); }
};

class PlainHttpClient {
 public:
  // Without a connection the client makes its own.
  explicit PlainHttpClient(std::shared_ptr<QNetworkAccessManager> connection = nullptr);
  PlainHttpClient(std::shared_ptr<QNetworkAccessManager> connection, Clock& clock);
  ~PlainHttpClient();

  static constexpr qint64 kDefaultTimeoutMs = 30'000;

  // Answers every status (the caller judges it). Throws TimeoutException
  // "Request timed out" when the whole answer took longer than `timeoutMs`, and
  // NetworkException "Request failed" when no answer arrived, and FormatException
  // "Response too large" for a body over `maxBodyBytes` (wire::kMaxRestBodyBytes
  // when not given; pictures ask for less).
  QCoro::Task<PlainHttpResponse> get(QUrl url, HttpHeaders headers = {}, std::optional<qint64> timeoutMs = std::nullopt,
                                     std::optional<qint64> maxBodyBytes = std::nullopt);

 private:
  std::shared_ptr<QNetworkAccessManager> connection_;
  Clock* clock_;
};

}  // namespace qv
