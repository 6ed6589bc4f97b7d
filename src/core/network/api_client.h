#pragma once
// The HTTP client of the feature data sources (REST/JSON to the trading backend).
//
// Paths are relative to AppConfig::baseUrl() (whole "http://" / "https://" addresses
// pass through unchanged). Session headers are added to requests for the backend's
// own origin only; the client fails over to the fallback host once per run; every
// failure is raised as an exception of the AppException family.

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <optional>

#include "core/json/json_reader.h"

class QNetworkAccessManager;

namespace qv {

class SecureStore;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct ApiResponse {
  int status = 0;
  // The decoded body: JSON when the body is JSON, else a JSON string holding the text.
  Json data;
  QByteArray rawBody;
  HttpHeaders headers;  // as received, including every "Set-Cookie"

  QByteArray header(const QByteArray& name) const;          // first match, case-insensitive
  QList<QByteArray> headerValues(const QByteArray& name) const;  // every match
};

struct RequestOptions {
  HttpHeaders headers;                   // added to (and overriding) the defaults
  std::optional<qint64> connectTimeoutMs;
  std::optional<qint64> sendTimeoutMs;
  std::optional<qint64> receiveTimeoutMs;
};

class ApiClient {
 public:
  ApiClient(std::shared_ptr<QNetworkAccessManager> connection, std::shared_ptr<SecureStore> secureStore);
  ~ApiClient();

  QCoro::Task<ApiResponse> get(QString path, QUrlQuery query = {}, RequestOptions options = {});
  QCoro::Task<ApiResponse> post(QString path, std::optional<Json> body = std::nullopt, RequestOptions options = {});
  QCoro::Task<ApiResponse> put(QString path, Json body, RequestOptions options = {});
  QCoro::Task<ApiResponse> del(QString path, std::optional<Json> body = std::nullopt, RequestOptions options = {});
};

}  // namespace qv
