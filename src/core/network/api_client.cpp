#include "core/network/api_client.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QUrl>
#include <algorithm>

#include "core/async/worker_thread.h"
#include "core/config/app_config.h"
#include "core/errors/exceptions.h"
#include "core/json/wire_reader.h"
#include "core/network/session_headers.h"
#include "core/storage/secure_store.h"
#include "core/time/clock.h"
#include "core/utils/release_memory.h"

// Diagnostics name the method, the path and the outcome only: never header
// values, tokens, query strings or bodies.
Q_LOGGING_CATEGORY(lcApi, "qv.network.api")

namespace qv {

QByteArray ApiResponse::header(const QByteArray& name) const {
  return http::headerValue(headers, name);
}

QList<QByteArray> ApiResponse::headerValues(const QByteArray& name) const {
  QList<QByteArray> out;
  for (const auto& [k, v] : headers) {
    if (k.compare(name, Qt::CaseInsensitive) == 0) out.append(v);
  }
  return out;
}

struct ApiClient::State {
  std::shared_ptr<QNetworkAccessManager> connection;
  std::shared_ptr<SecureStore> store;
  Clock* clock = nullptr;
  QString baseUrl;
  bool failedOver = false;
  qint64 connectTimeoutMs = kDefaultConnectTimeoutMs;
  qint64 receiveTimeoutMs = kDefaultReceiveTimeoutMs;
  int inFlight = 0;
};

namespace {

const QString kUnexpected = QStringLiteral("Unexpected error occurred");
const QList<QByteArray> kSessionHeaders = {"Authorization", "accesstoken", "X-CSRF-Token", "sessionid"};

// One request as the caller gave it; every attempt builds its address anew from
// the base address current at that moment.
struct Call {
  QByteArray method;
  QString path;
  QUrlQuery query;
  std::optional<QByteArray> body;
  HttpHeaders headers;
  RequestOptions options;
  // A GET, or a request carrying an idempotency key the backend honours: safe to
  // send twice. Never one sent once (RequestOptions::sendOnce).
  bool replayable = false;
};

// What one pass through the stages produced.
struct Attempt {
  // The session headers could not be read: not a failure of the HTTP library.
  bool storeFailed = false;
  http::Outcome outcome;

  bool ok() const { return !storeFailed && outcome.answered() && outcome.status >= 200 && outcome.status <= 299; }
};

QByteArray encodeJson(const Json& value) {
  return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QUrl targetUrl(const QString& path, const QString& base, const QUrlQuery& query) {
  const bool whole = path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"));
  QUrl url(whole ? path : base + path);
  if (!query.isEmpty()) {
    const QString existing = url.query(QUrl::FullyEncoded);
    const QString extra = query.query(QUrl::FullyEncoded);
    url.setQuery(existing.isEmpty() ? extra : existing + QLatin1Char('&') + extra);
  }
  return url;
}

QCoro::Task<void> addSessionHeaders(SecureStore& store, HttpHeaders& headers) {
  // Read at every request, so a sign-in or sign-out counts at once.
  const auto session = co_await readSessionHeaders(store);
  for (const auto& [name, value] : session) http::setHeader(headers, name, value);
}

const char* failureName(http::Failure f) {
  switch (f) {
    case http::Failure::none:
      return "answer";
    case http::Failure::connectTimeout:
      return "connect time-out";
    case http::Failure::sendTimeout:
      return "send time-out";
    case http::Failure::receiveTimeout:
      return "receive time-out";
    case http::Failure::totalTimeout:
      return "time-out";
    case http::Failure::badCertificate:
      return "bad certificate";
    case http::Failure::cancelled:
      return "cancelled";
    case http::Failure::connectionError:
      return "connection error";
    case http::Failure::tooManyRedirects:
      return "too many redirects";
    case http::Failure::tooLarge:
      return "answer too large";
    case http::Failure::unknown:
      return "unknown failure";
  }
  return "unknown failure";
}

QCoro::Task<Attempt> attempt(std::shared_ptr<ApiClient::State> d, const Call& call);

// What a user reads about an answer refused unread; the exception's kind stays
// FormatException for the diagnostics.
const QString kAnswerTooLarge = QStringLiteral("The server's answer was too large");
const QString kAnswerTooDeep = QStringLiteral("The server's answer was nested too deeply");
const QString kAnswerTooManyItems = QStringLiteral("The server's answer held too many items");

// Throws FormatException for a body too large or too deeply nested to read.
void checkBody(std::string_view text) {
  switch (wire::check(text, wire::kMaxRestBodyBytes)) {
    case wire::Refusal::tooLarge:
      throw FormatException(kAnswerTooLarge);
    case wire::Refusal::tooDeep:
      throw FormatException(kAnswerTooDeep);
    case wire::Refusal::tooManyItems:
      throw FormatException(kAnswerTooManyItems);
    case wire::Refusal::none:
      break;
  }
}

Json decodeBody(const QByteArray& body) {
  if (body.isEmpty()) return Json();
  const std::string_view text(body.constData(), static_cast<std::size_t>(body.size()));
  checkBody(text);
  Json parsed = json::parse(text);
  if (!parsed.is_discarded()) return parsed;
  return Json(QString::fromUtf8(body).toStdString());
}

// The answer's own message: a non-empty "message" text of a JSON object, else a non-empty text body.
std::optional<QString> apiMessage(const Json& data) {
  if (data.is_object()) {
    const Json* message = json::find(data, "message");
    if (message && message->is_string() && !message->get<std::string>().empty()) {
      return json::toQString(message->get<std::string>());
    }
    return std::nullopt;
  }
  if (data.is_string() && !data.get<std::string>().empty()) return json::toQString(data.get<std::string>());
  return std::nullopt;
}

[[noreturn]] void raiseForStatus(int status, const Json& data) {
  const auto own = apiMessage(data);
  auto text = [&](const char* fixed) { return own.value_or(QString::fromUtf8(fixed)); };
  switch (status) {
    case 400:
      throw BadRequestException(text("Bad request"));
    case 401:
      throw UnauthorizedException(text("Unauthorized access"));
    case 403:
      throw ForbiddenException(text("Access forbidden"));
    case 404:
      throw NotFoundException(text("Resource not found"));
    case 422: {
      std::optional<Json> errors;
      if (const Json* e = json::find(data, "errors"); e && e->is_object()) errors = *e;
      throw ValidationException(text("Validation failed"), std::move(errors));
    }
    case 500:
      throw ServerException(text("Internal server error"));
    default:
      if (status >= 400 && status < 500) throw RequestRefusedException(text("Server error occurred"));
      throw ServerException(text("Server error occurred"));
  }
}

[[noreturn]] void raise(const Attempt& a) {
  if (a.storeFailed) throw NetworkException(kUnexpected);
  switch (a.outcome.failure) {
    case http::Failure::none:
      raiseForStatus(a.outcome.status, decodeBody(a.outcome.body));
    case http::Failure::connectTimeout:
    case http::Failure::sendTimeout:
    case http::Failure::receiveTimeout:
    case http::Failure::totalTimeout:
      throw NetworkException(QStringLiteral("Connection timeout"));
    case http::Failure::cancelled:
      throw NetworkException(QStringLiteral("Request cancelled"));
    case http::Failure::connectionError:
      throw NetworkException(QStringLiteral("Cannot reach Quovana Dezivoz. Check your connection and try again."));
    case http::Failure::tooLarge:
      // What the network thread buffered until the cap is given back.
      releaseFreedMemory();
      throw FormatException(kAnswerTooLarge);
    case http::Failure::badCertificate:
    case http::Failure::tooManyRedirects:
    case http::Failure::unknown:
      throw NetworkException(kUnexpected);
  }
  throw NetworkException(kUnexpected);
}

bool failoverKind(const Attempt& a) {
  if (a.storeFailed) return false;
  switch (a.outcome.failure) {
    case http::Failure::connectTimeout:
    case http::Failure::sendTimeout:
    case http::Failure::receiveTimeout:
    case http::Failure::totalTimeout:  // an answer dripping past the deadline counts as a receive time-out
    case http::Failure::connectionError:
      return true;
    default:
      return false;
  }
}

bool neverReachedBackend(const Attempt& a) {
  const auto f = a.outcome.failure;
  return (f == http::Failure::connectTimeout || f == http::Failure::connectionError) && !a.outcome.requestSent;
}

// Only a request that never reached the backend, or one that is safe to repeat,
// is sent again on the fallback host: a deposit must not arrive twice.
bool mayResend(const Call& call, const Attempt& a) {
  return (call.replayable && !call.options.sendOnce) || neverReachedBackend(a);
}

// A trade action sent again with its key after its first send may have reached the
// backend: a refusal of the second send (the key was seen) does not say the first
// was refused. Session refusals (401, 403) are the session's and pass on.
bool refusalLeavesFirstSendOpen(const Call& call, const Attempt& first, const AppException& refusal) {
  if (call.method == "GET" || neverReachedBackend(first) || !isRefusedByServer(refusal)) return false;
  return !dynamic_cast<const AuthException*>(&refusal) && !dynamic_cast<const ForbiddenException*>(&refusal);
}

void logRefusal(const QByteArray& method, const QString& path, qsizetype bytes, const FormatException& e) {
  // The path alone: a whole address given as the path may carry a query.
  qCWarning(lcApi).noquote() << "x" << method << QUrl(path).path() << "answer of" << bytes
                             << "bytes refused:" << e.message();
}

// decodeBody, or only its checks for a body its caller reads itself (`decode`
// false: null data).
Json readOrCheck(const QByteArray& body, bool decode) {
  if (decode) return decodeBody(body);
  if (!body.isEmpty()) checkBody(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
  return Json();
}

// readOrCheck, on a worker thread for a large body so the window keeps painting.
// A refusal is logged, and the memory a large refused body held is given back.
QCoro::Task<Json> readBody(QByteArray body, QByteArray method, QString path, bool decode = true) {
  const qsizetype bytes = body.size();
  if (bytes < kWorkerReadBytes) {
    try {
      co_return readOrCheck(body, decode);
    } catch (const FormatException& e) {
      logRefusal(method, path, bytes, e);
      throw;
    }
  }
  auto read = [body, decode] { return readOrCheck(body, decode); };
  QFuture<WorkerResult<Json>> reading = runOnWorkerThread(std::move(read));
  const WorkerResult<Json> outcome = co_await reading;
  if (outcome->error) {
    body = QByteArray();
    try {
      std::rethrow_exception(outcome->error);
    } catch (const FormatException& e) {
      logRefusal(method, path, bytes, e);
    } catch (...) {
    }
    releaseFreedMemory();
  }
  Json data = outcome->take();
  co_return data;
}

QCoro::Task<ApiResponse> responseOf(http::Outcome outcome, QByteArray method, QString path, bool leaveUnread) {
  ApiResponse r;
  r.status = outcome.status;
  const bool decode = !leaveUnread || outcome.status < 200 || outcome.status > 299;
  QCoro::Task<Json> reading = readBody(outcome.body, std::move(method), std::move(path), decode);
  Json data = co_await reading;
  r.data = std::move(data);
  r.rawBody = std::move(outcome.body);
  r.headers = std::move(outcome.headers);
  co_return r;
}

// raise(), with an answered error's body read as readBody reads it. Always throws.
QCoro::Task<void> raiseAnswered(Attempt a, QByteArray method, QString path) {
  if (a.storeFailed || a.outcome.failure != http::Failure::none) raise(a);
  QCoro::Task<Json> reading = readBody(a.outcome.body, std::move(method), std::move(path));
  const Json data = co_await reading;
  raiseForStatus(a.outcome.status, data);
}

// A limit the request sets of its own bounds the whole request, so an answer
// dripping in byte by byte (each byte restarts the receive limit) still ends on
// time; without one, the sum of the default limits does.
qint64 wholeRequestLimit(const RequestOptions& options, const http::Timeouts& phases) {
  qint64 own = 0;
  for (const auto& limit : {options.connectTimeoutMs, options.sendTimeoutMs, options.receiveTimeoutMs}) {
    if (limit) own = std::max(own, *limit);
  }
  return own > 0 ? own : phases.connectMs + phases.sendMs + phases.receiveMs;
}

QCoro::Task<Attempt> attempt(std::shared_ptr<ApiClient::State> d, const Call& call) {
  Attempt a;
  http::Request request;
  request.method = call.method;
  request.url = targetUrl(call.path, d->baseUrl, call.query);
  request.headers = call.headers;
  request.body = call.body;
  request.timeouts.connectMs = call.options.connectTimeoutMs.value_or(d->connectTimeoutMs);
  request.timeouts.sendMs = call.options.sendTimeoutMs.value_or(0);
  request.timeouts.receiveMs = call.options.receiveTimeoutMs.value_or(d->receiveTimeoutMs);
  request.timeouts.totalMs = call.options.totalTimeoutMs.value_or(wholeRequestLimit(call.options, request.timeouts));
  request.maxRedirects = 5;
  request.maxBodyBytes = static_cast<qint64>(wire::kMaxRestBodyBytes);
  request.sendOnce = call.options.sendOnce;
  const QString path = request.url.path();

  if (http::sameOrigin(request.url, QUrl(d->baseUrl))) {
    try {
      co_await addSessionHeaders(*d->store, request.headers);
    } catch (...) {
      a.storeFailed = true;
    }
    if (a.storeFailed) {
      qCDebug(lcApi).noquote() << "x" << call.method << path << "session headers unreadable";
      co_return a;
    }
    request.originBoundHeaders = kSessionHeaders;
  }

  qCDebug(lcApi).noquote() << ">" << call.method << path;
  a.outcome = co_await http::exchange(*d->connection, *d->clock, std::move(request));
  if (a.outcome.answered()) {
    qCDebug(lcApi).noquote() << "<" << a.outcome.status << call.method << path;
  } else {
    qCDebug(lcApi).noquote() << "x" << call.method << path << failureName(a.outcome.failure);
  }
  co_return a;
}

// Only the backend's own origin fails over: a slow outside service (the news
// feed) must not move the trading backend to its fallback host.
bool addressedToBackend(const Call& call, const QString& base) {
  return http::sameOrigin(targetUrl(call.path, base, {}), QUrl(base));
}

// A 2xx answer, or any answer when the caller reads error answers itself.
bool handedBack(const Call& call, const Attempt& a) {
  return a.ok() || (call.options.returnErrorAnswers && !a.storeFailed && a.outcome.answered());
}

QCoro::Task<ApiResponse> run(std::shared_ptr<ApiClient::State> d, Call call) {
  if (http::hasDotSegment(targetUrl(call.path, d->baseUrl, {}))) {
    qCDebug(lcApi).noquote() << "x" << call.method << "address with a dot segment, not sent";
    throw BadRequestException(QStringLiteral("Invalid request address"));
  }
  const bool toBackend = addressedToBackend(call, d->baseUrl);
  Attempt first = co_await attempt(d, call);
  if (handedBack(call, first)) {
    QCoro::Task<ApiResponse> answer =
        responseOf(std::move(first.outcome), call.method, call.path, call.options.leaveBodyUnread);
    co_return co_await answer;
  }

  // Host failover: decided by the address and the kind of failure, once per run.
  if (toBackend && !d->failedOver && failoverKind(first)) {
    const QString fallback = AppConfig::fallbackBaseUrl();
    if (!fallback.isEmpty() && AppConfig::baseUrl() != fallback) {
      d->failedOver = true;  // before anything else: failures arriving meanwhile pass on
      AppConfig::useFallbackHost();
      d->baseUrl = AppConfig::baseUrl();
      qCDebug(lcApi) << "switched to the fallback host";
      if (mayResend(call, first)) {
        Attempt retry = co_await attempt(d, call);
        if (handedBack(call, retry)) {
          QCoro::Task<ApiResponse> answer =
              responseOf(std::move(retry.outcome), call.method, call.path, call.options.leaveBodyUnread);
          co_return co_await answer;
        }
        if (!retry.storeFailed) {
          std::optional<ResendRefusedException> open;
          try {
            QCoro::Task<void> failing = raiseAnswered(std::move(retry), call.method, call.path);
            co_await failing;
          } catch (const AppException& e) {
            if (!refusalLeavesFirstSendOpen(call, first, e)) throw;
            open.emplace(e.message());
          }
          if (open) {
            qCDebug(lcApi).noquote() << "x" << call.method << QUrl(call.path).path()
                                     << "resend refused: the first send's outcome stays open";
            throw *open;
          }
        }
      } else {
        qCDebug(lcApi).noquote() << "not resent:" << call.method << "may have reached the backend";
      }
    }
  }
  QCoro::Task<void> failing = raiseAnswered(std::move(first), call.method, call.path);
  co_await failing;
  throw NetworkException(kUnexpected);  // not reached: raiseAnswered always throws
}

// Every failure reaches the caller as an AppException.
QCoro::Task<ApiResponse> guarded(std::shared_ptr<ApiClient::State> d, Call call) {
  ++d->inFlight;
  const auto done = qScopeGuard([d] { --d->inFlight; });
  try {
    co_return co_await run(d, std::move(call));
  } catch (const AppException&) {
    throw;
  } catch (...) {
  }
  throw NetworkException(kUnexpected);
}

Call makeCall(QByteArray method, QString path, std::optional<QByteArray> body, RequestOptions options) {
  Call call;
  call.method = std::move(method);
  call.path = std::move(path);
  call.body = std::move(body);
  call.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
  for (const auto& [name, value] : options.headers) http::setHeader(call.headers, name, value);
  call.replayable = call.method == "GET" || http::hasHeader(options.headers, "Idempotency-Key");
  call.options = std::move(options);
  return call;
}

Call jsonCall(QByteArray method, QString path, const std::optional<Json>& body, RequestOptions options) {
  Call call = makeCall(std::move(method), std::move(path),
                       body ? std::optional<QByteArray>(encodeJson(*body)) : std::nullopt, std::move(options));
  if (body && body->is_object() && body->contains("idempotencyKey")) call.replayable = true;
  return call;
}

// A quoted header parameter: quote and backslash escaped, line breaks made blanks and
// every other control character dropped, so no name (a picked file's, say) can end
// the header line or smuggle a byte a server might split on.
QByteArray quoted(const QByteArray& text) {
  QByteArray out;
  out.reserve(text.size() + 2);
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\r' || c == '\n') {
      out += ' ';
    } else if (byte >= 0x20 && byte != 0x7F) {
      out += c;
    }
  }
  out += '"';
  return out;
}

QByteArray multipartBody(const QList<MultipartField>& fields, const QByteArray& boundary) {
  QByteArray out;
  for (const auto& f : fields) {
    out += "--" + boundary + "\r\n";
    out += "Content-Disposition: form-data; name=" + quoted(f.name);
    if (!f.fileName.isEmpty()) {
      out += "; filename=" + quoted(f.fileName.toUtf8()) + "\r\n";
      out += "Content-Type: " + (f.contentType.isEmpty() ? QByteArray("application/octet-stream") : f.contentType);
    }
    out += "\r\n\r\n" + f.value + "\r\n";
  }
  out += "--" + boundary + "--\r\n";
  return out;
}

}  // namespace

ApiClient::ApiClient(std::shared_ptr<QNetworkAccessManager> connection, std::shared_ptr<SecureStore> secureStore)
    : ApiClient(std::move(connection), std::move(secureStore), Clock::system()) {}

ApiClient::ApiClient(std::shared_ptr<QNetworkAccessManager> connection, std::shared_ptr<SecureStore> secureStore,
                     Clock& clock)
    : d_(std::make_shared<State>()) {
  d_->baseUrl = AppConfig::baseUrl();
  d_->connection = std::move(connection);
  d_->store = std::move(secureStore);
  d_->clock = &clock;
  // Whoever else sends on the shared connection gets no automatic redirects either.
  d_->connection->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ApiClient::~ApiClient() = default;

QCoro::Task<ApiResponse> ApiClient::get(QString path, QUrlQuery query, RequestOptions options) {
  Call call = makeCall("GET", std::move(path), std::nullopt, std::move(options));
  call.query = std::move(query);
  return guarded(d_, std::move(call));
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, std::optional<Json> body, RequestOptions options) {
  return guarded(d_, jsonCall("POST", std::move(path), body, std::move(options)));
}

QCoro::Task<ApiResponse> ApiClient::put(QString path, Json body, RequestOptions options) {
  return guarded(d_, jsonCall("PUT", std::move(path), body, std::move(options)));
}

QCoro::Task<ApiResponse> ApiClient::del(QString path, std::optional<Json> body, RequestOptions options) {
  return guarded(d_, jsonCall("DELETE", std::move(path), body, std::move(options)));
}

QCoro::Task<ApiResponse> ApiClient::postMultipart(QString path, QList<MultipartField> fields, RequestOptions options) {
  const QByteArray boundary = "----qv" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
  Call call = makeCall("POST", std::move(path), multipartBody(fields, boundary), std::move(options));
  http::setHeader(call.headers, "Content-Type", "multipart/form-data; boundary=" + boundary);
  return guarded(d_, std::move(call));
}

QString ApiClient::baseUrl() const {
  return d_->baseUrl;
}

bool ApiClient::failedOver() const {
  return d_->failedOver;
}

int ApiClient::requestsInFlight() const {
  return d_->inFlight;
}

void ApiClient::setDefaultTimeouts(qint64 connectMs, qint64 receiveMs) {
  d_->connectTimeoutMs = connectMs;
  d_->receiveTimeoutMs = receiveMs;
}

}  // namespace qv
