#pragma once
// The HTTP client of the feature data sources (REST/JSON to the trading backend).
//
// Paths are relative to AppConfig::baseUrl() (whole "http://" / "https://" addresses
// pass through unchanged). Session headers are added to requests for the backend's
// own origin only; a request to that origin fails over to the fallback host once per
// run (a request to any other address never does); every failure is raised as an
// exception of the AppException family (an answer outside 200 to 299 too, unless the
// request asks for it with RequestOptions::returnErrorAnswers). Answers larger than wire::kMaxRestBodyBytes
// or nested deeper than wire::kMaxJsonDepth are refused with FormatException
// ("The server's answer was too large", "The server's answer was nested too deeply").

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <optional>

#include "core/json/json_reader.h"
#include "core/network/http_exchange.h"

class QNetworkAccessManager;

namespace qv {

class Clock;
class SecureStore;

struct ApiResponse {
  int status = 0;
  // The decoded body: JSON when the body is JSON, else a JSON string holding the text;
  // null for an empty body.
  Json data;
  QByteArray rawBody;
  HttpHeaders headers;  // as received, including every "Set-Cookie"

  QByteArray header(const QByteArray& name) const;               // first match, case-insensitive
  QList<QByteArray> headerValues(const QByteArray& name) const;  // every match
};

struct RequestOptions {
  HttpHeaders headers;  // added to (and overriding) the defaults
  std::optional<qint64> connectTimeoutMs;
  std::optional<qint64> sendTimeoutMs;
  std::optional<qint64> receiveTimeoutMs;
  // The whole request, however its answer trickles in; by default the largest limit
  // the request sets of its own, else the sum of the default limits.
  std::optional<qint64> totalTimeoutMs;
  // Hands an answer with a status outside 200 to 299 back as it came (its status and
  // decoded body) instead of raising it; transport failures still throw. For callers
  // that read the backend's error answers themselves.
  bool returnErrorAnswers = false;
  // Leaves a 2xx answer's body to a caller with a reader of its own: `data` stays
  // null and `rawBody` holds the body, still refused unread when too large, too
  // deeply nested or holding too many items.
  bool leaveBodyUnread = false;
  // A request that moves money without a key the backend is bound to honour (a
  // withdrawal, a deposit start): it goes out once. Neither the host failover nor
  // the HTTP stack beneath sends it again, whatever headers it carries; a failure
  // after it went out leaves its outcome to the caller's check.
  bool sendOnce = false;
};

// One part of a multipart form (uploads). A part with a file name is a file.
struct MultipartField {
  QByteArray name;
  QByteArray value;        // the text, or the file's bytes
  QString fileName;        // empty for a text field
  QByteArray contentType;  // of a file; "application/octet-stream" when empty
};

class ApiClient {
 public:
  // Reads AppConfig::baseUrl(); throws PlainException when the configuration is not loaded.
  ApiClient(std::shared_ptr<QNetworkAccessManager> connection, std::shared_ptr<SecureStore> secureStore);
  // Phase time limits run on `clock` (tests drive them with a ManualClock).
  ApiClient(std::shared_ptr<QNetworkAccessManager> connection, std::shared_ptr<SecureStore> secureStore, Clock& clock);
  ~ApiClient();
  ApiClient(const ApiClient&) = delete;
  ApiClient& operator=(const ApiClient&) = delete;

  QCoro::Task<ApiResponse> get(QString path, QUrlQuery query = {}, RequestOptions options = {});
  QCoro::Task<ApiResponse> post(QString path, std::optional<Json> body = std::nullopt, RequestOptions options = {});
  QCoro::Task<ApiResponse> put(QString path, Json body, RequestOptions options = {});
  QCoro::Task<ApiResponse> del(QString path, std::optional<Json> body = std::nullopt, RequestOptions options = {});
  // A multipart form POST (document uploads); replaces the JSON "Content-Type".
  QCoro::Task<ApiResponse> postMultipart(QString path, QList<MultipartField> fields, RequestOptions options = {});

  // The base address requests are sent to: AppConfig::baseUrl() at construction,
  // the fallback address after the failover.
  QString baseUrl() const;
  // True once this client switched to the fallback host (at most once per run).
  bool failedOver() const;
  // Requests sent and not yet answered or failed (their callers have not resumed).
  int requestsInFlight() const;

  static constexpr qint64 kDefaultConnectTimeoutMs = 30'000;
  static constexpr qint64 kDefaultReceiveTimeoutMs = 30'000;
  // Replaces the default connect and receive limits of every later request.
  void setDefaultTimeouts(qint64 connectMs, qint64 receiveMs);

  struct State;  // internal

 private:
  std::shared_ptr<State> d_;
};

}  // namespace qv
