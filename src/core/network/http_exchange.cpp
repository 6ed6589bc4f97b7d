#include "core/network/http_exchange.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "core/async/delete_later.h"
#include "core/async/next_emission.h"
#include "core/async/worker_thread.h"
#include "core/network/end_exchanges.h"
#include "core/time/clock.h"

namespace qv::http {

QByteArray headerValue(const HttpHeaders& headers, const QByteArray& name) {
  for (const auto& [k, v] : headers) {
    if (k.compare(name, Qt::CaseInsensitive) == 0) return v.isNull() ? QByteArray("", 0) : v;
  }
  return {};
}

bool hasHeader(const HttpHeaders& headers, const QByteArray& name) {
  for (const auto& h : headers) {
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

void removeHeader(HttpHeaders& headers, const QByteArray& name) {
  headers.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

void setHeader(HttpHeaders& headers, const QByteArray& name, const QByteArray& value) {
  removeHeader(headers, name);
  headers.append({name, value});
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
  const QString scheme = a.scheme().toLower();
  if (scheme != b.scheme().toLower()) return false;
  if (a.host().toLower() != b.host().toLower()) return false;
  const int defaultPort = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
  return a.port(defaultPort) == b.port(defaultPort);
}

bool hasDotSegment(const QUrl& url) {
  // Encoded form: a "%2F" inside an id stays part of its segment.
  const QString path = url.path(QUrl::FullyEncoded);
  for (const auto segment : QStringView(path).split(u'/')) {
    if (segment == u"." || segment == u"..") return true;
  }
  return false;
}

namespace {

using TimerPtr = std::unique_ptr<ClockTimer, DeleteLater>;

// What one exchange shares between its hops and its timers.
struct Progress {
  QPointer<QNetworkReply> current;
  Failure reason = Failure::none;  // set by a timer before it aborts the reply
  bool connected = false;
  bool sent = false;

  void expire(Failure why) {
    if (reason != Failure::none || (current && current->isFinished())) return;
    reason = why;
    if (current) current->abort();
  }
};

Failure classify(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
    // The connection closed after a request Qt may not send again (Request::sendOnce).
    case QNetworkReply::ContentReSendError:
      return Failure::connectionError;
    case QNetworkReply::SslHandshakeFailedError:
      return Failure::badCertificate;
    case QNetworkReply::OperationCanceledError:
      return Failure::cancelled;
    default:
      return Failure::unknown;
  }
}

// Errors below 200 are transport and proxy failures; the others come with an HTTP answer.
bool isTransportError(QNetworkReply::NetworkError error) {
  return error != QNetworkReply::NoError && static_cast<int>(error) < 200;
}

// Redirects are followed for reads (301, 302, 303, 307, 308); a POST follows only
// 303, as a GET. Any other 3xx answer is handed back as it is.
std::optional<QByteArray> redirectMethod(const QByteArray& method, int status) {
  const bool read = method == "GET" || method == "HEAD";
  if (read && (status == 301 || status == 302 || status == 303 || status == 307 || status == 308)) return method;
  if (method == "POST" && status == 303) return QByteArray("GET");
  return std::nullopt;
}

// A body Qt can read once and never rewind (see Request::sendOnce): sequential,
// so seeking back to its start fails, and Qt fails the request where it would
// otherwise send it again.
class OneReadBody : public QIODevice {
 public:
  OneReadBody(QByteArray body, QObject* parent) : QIODevice(parent), body_(std::move(body)) { open(ReadOnly); }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return body_.size() - read_ + QIODevice::bytesAvailable(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (read_ >= body_.size()) return -1;  // the end: Qt stops reading here
    const qint64 n = std::min<qint64>(maxSize, body_.size() - read_);
    std::memcpy(data, body_.constData() + read_, static_cast<size_t>(n));
    read_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray body_;
  qint64 read_ = 0;
};

// Starts one hop of `request` on `connection`.
QNetworkReply* startHop(QNetworkAccessManager& connection, QNetworkRequest netRequest, const Request& request) {
  if (!request.body) {
    return request.method == "GET" ? connection.get(netRequest)
                                   : connection.sendCustomRequest(netRequest, request.method);
  }
  if (!request.sendOnce) return connection.sendCustomRequest(netRequest, request.method, *request.body);
  // Unbuffered, with its length given: Qt reads the stream as it sends.
  netRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
  netRequest.setHeader(QNetworkRequest::ContentLengthHeader, request.body->size());
  auto* body = new OneReadBody(*request.body, nullptr);
  QNetworkReply* reply = connection.sendCustomRequest(netRequest, request.method, body);
  body->setParent(reply);  // read until the reply ends
  return reply;
}

QNetworkRequest networkRequest(const QUrl& url, const HttpHeaders& headers) {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // Cookies, cached answers and remembered credentials are never added behind the caller's back.
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  for (const auto& [name, value] : headers) {
    // An empty value is still sent (a null one would remove the header).
    request.setRawHeader(name, value.isNull() ? QByteArray("", 0) : value);
  }
  return request;
}

HttpHeaders receivedHeaders(const QNetworkReply& reply) {
  HttpHeaders out;
  for (const auto& [name, value] : reply.rawHeaderPairs()) {
    // Qt joins repeated "Set-Cookie" lines with line breaks; hand them out one by one.
    if (name.compare("set-cookie", Qt::CaseInsensitive) == 0) {
      for (const QByteArray& line : value.split('\n')) out.append({name, line});
    } else {
      out.append({name, value});
    }
  }
  return out;
}

void startTimer(const TimerPtr& timer, qint64 ms) {
  if (timer && ms > 0) timer->start(ms, true);
}

TimerPtr phaseTimer(Clock& clock, Progress& progress, Failure why) {
  TimerPtr timer(clock.createTimer().release());
  QObject::connect(timer.get(), &ClockTimer::timeout, timer.get(), [&progress, why] { progress.expire(why); });
  return timer;
}

// The reply of one hop: released with deleteLater, unless its connection object
// already destroyed it.
class HopReply {
 public:
  explicit HopReply(QNetworkReply* reply) : reply_(reply) {}
  ~HopReply() {
    if (reply_) reply_->deleteLater();
  }
  HopReply(const HopReply&) = delete;
  HopReply& operator=(const HopReply&) = delete;
  QNetworkReply* get() const { return reply_.data(); }

 private:
  QPointer<QNetworkReply> reply_;
};

bool overCap(qint64 bytes, qint64 cap) {
  return cap > 0 && bytes > cap;
}

// The replies of the exchanges under way, on every connection object (the
// interface thread's only), so that the program's exit can end them.
std::vector<QPointer<QNetworkReply>>& repliesUnderWay() {
  static std::vector<QPointer<QNetworkReply>> replies;
  return replies;
}

bool& exchangesClosed() {
  static bool closed = false;
  return closed;
}

void forgetReply(QNetworkReply* reply) {
  std::erase_if(repliesUnderWay(), [reply](const QPointer<QNetworkReply>& r) { return r.isNull() || r == reply; });
}

// Memory for a large answer, every page of it touched on a worker thread. Copying
// a few megabytes out of a reply into freshly mapped memory costs the interface
// thread tens of milliseconds of page faults (the first large answer of a run
// especially, before the allocator keeps such blocks); into touched memory the
// copy is a plain one.
using ReadyBuffer = QFuture<WorkerResult<QByteArray>>;

// With a little room past the end, which readers working in wide blocks (simdjson)
// need: the body is then read where it lies instead of copied.
constexpr qsizetype kRoomPastTheEnd = 64;

ReadyBuffer readyBuffer(qint64 bytes) {
  return runOnWorkerThread([bytes] {
    QByteArray buffer(static_cast<qsizetype>(bytes) + kRoomPastTheEnd, '\0');
    buffer.resize(static_cast<qsizetype>(bytes));  // keeps its memory
    return buffer;
  });
}

// The spare buffer of an exchange, made ready while the answer still downloads
// once its announced size is known.
struct SpareBuffer {
  std::optional<ReadyBuffer> ready;
  qint64 bytes = 0;

  void prepare(qint64 wanted) {
    if (wanted < kWorkerReadBytes || (ready && bytes >= wanted)) return;
    ready = readyBuffer(wanted);
    bytes = wanted;
  }
};

}  // namespace

int closeExchanges() {
  exchangesClosed() = true;
  // Aborted, not deleted: a caller resumed inside a reply's destruction could let go
  // of the last hold on the connection object, which would then delete that reply a
  // second time. An aborted reply finishes at once and its caller is resumed by a
  // queued call, delivered here. What the callers ask for next ends unsent.
  constexpr int kRounds = 16;
  int ended = 0;
  for (int round = 0; round < kRounds && !repliesUnderWay().empty(); ++round) {
    const std::vector<QPointer<QNetworkReply>> replies = repliesUnderWay();
    for (const QPointer<QNetworkReply>& reply : replies) {
      if (reply.isNull() || reply->isFinished()) continue;
      reply->abort();
      ++ended;
    }
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    std::erase_if(repliesUnderWay(), [](const QPointer<QNetworkReply>& r) { return r.isNull(); });
  }
  return ended;
}

void reopenExchanges() {
  exchangesClosed() = false;
}

QCoro::Task<Outcome> exchange(QNetworkAccessManager& connection, Clock& clock, Request request) {
  Outcome outcome;
  if (exchangesClosed()) {
    outcome.failure = Failure::cancelled;  // the program is stopping: nothing more is sent
    co_return outcome;
  }
  if (hasDotSegment(request.url)) {
    outcome.failure = Failure::unknown;  // the caller's own address is at fault: nothing is sent
    co_return outcome;
  }
  Progress progress;
  SpareBuffer spare;
  const Timeouts t = request.timeouts;
  TimerPtr total = phaseTimer(clock, progress, Failure::totalTimeout);
  startTimer(total, t.totalMs);
  const QUrl origin = request.url;

  for (;;) {
    TimerPtr connectTimer = phaseTimer(clock, progress, Failure::connectTimeout);
    TimerPtr sendTimer = phaseTimer(clock, progress, Failure::sendTimeout);
    TimerPtr receiveTimer = phaseTimer(clock, progress, Failure::receiveTimeout);
    progress.connected = false;
    progress.sent = false;

    HopReply reply(startHop(connection, networkRequest(request.url, request.headers), request));
    progress.current = reply.get();
    QNetworkReply* r = reply.get();
    repliesUnderWay().emplace_back(r);

    auto onConnected = [&progress, &connectTimer, &sendTimer, t] {
      if (progress.connected) return;
      progress.connected = true;
      connectTimer->stop();
      startTimer(sendTimer, t.sendMs);
    };
    auto onSent = [&progress, &sendTimer, &receiveTimer, &outcome, onConnected, t] {
      onConnected();
      if (progress.sent) return;
      progress.sent = true;
      outcome.requestSent = true;
      sendTimer->stop();
      startTimer(receiveTimer, t.receiveMs);
    };
    const QMetaObject::Connection watches[] = {
        QObject::connect(r, &QNetworkReply::encrypted, r, onConnected),
        QObject::connect(r, &QNetworkReply::uploadProgress, r,
                         [onConnected](qint64 sent, qint64) {
                           if (sent > 0) onConnected();
                         }),
        QObject::connect(r, &QNetworkReply::requestSent, r, onSent),
        // Qt also sends these while finishing a failed reply: only an actual answer counts.
        QObject::connect(r, &QNetworkReply::metaDataChanged, r,
                         [r, onSent] {
                           if (r->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) onSent();
                         }),
        QObject::connect(r, &QNetworkReply::downloadProgress, r,
                         [onSent, &receiveTimer, &progress, &spare, t, cap = request.maxBodyBytes](qint64 received,
                                                                                                   qint64 announced) {
                           // Refused as soon as the announced or the received size passes the cap.
                           if (overCap(received, cap) || overCap(announced, cap)) {
                             progress.expire(Failure::tooLarge);
                             return;
                           }
                           if (cap > 0) spare.prepare(announced);  // an uncapped size waits until it has come
                           if (received <= 0) return;
                           onSent();
                           startTimer(receiveTimer, t.receiveMs);  // the limit runs from the last chunk
                         }),
    };

    if (progress.reason != Failure::none) {
      r->abort();
    } else {
      startTimer(connectTimer, t.connectMs);
    }
    const bool alive = r->isFinished() || co_await nextEmission(r, &QNetworkReply::finished);
    forgetReply(r);
    if (!alive) {
      // The connection object went away with the reply: touch neither, just end.
      outcome.failure = Failure::cancelled;
      co_return outcome;
    }
    connectTimer->stop();
    sendTimer->stop();
    receiveTimer->stop();
    // Only this exchange's own handlers: Qt still talks to its worker through the reply.
    for (const auto& watch : watches) QObject::disconnect(watch);
    outcome.url = request.url;

    if (progress.reason != Failure::none) {
      total->stop();
      outcome.failure = progress.reason;
      co_return outcome;
    }
    const QVariant statusAttr = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportError(r->error()) || !statusAttr.isValid()) {
      total->stop();
      // Qt asks to send the request again only after it went out.
      if (r->error() == QNetworkReply::ContentReSendError) outcome.requestSent = true;
      outcome.failure = r->error() == QNetworkReply::NoError ? Failure::unknown : classify(r->error());
      co_return outcome;
    }

    const int status = statusAttr.toInt();
    const auto nextMethod = redirectMethod(request.method, status);
    const QByteArray location = r->rawHeader("Location");
    if (nextMethod && !location.isEmpty()) {
      const QUrl target = request.url.resolved(QUrl::fromEncoded(location));
      const QString scheme = target.scheme().toLower();
      if (outcome.redirects >= request.maxRedirects) {
        total->stop();
        outcome.failure = Failure::tooManyRedirects;
        co_return outcome;
      }
      if (!target.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        total->stop();
        outcome.failure = Failure::unknown;
        co_return outcome;
      }
      ++outcome.redirects;
      if (!sameOrigin(target, origin)) {
        for (const auto& name : request.originBoundHeaders) removeHeader(request.headers, name);
        request.originBoundHeaders.clear();
      }
      if (*nextMethod != request.method) {
        request.method = *nextMethod;
        request.body.reset();
      }
      request.url = target;
      continue;
    }

    total->stop();
    if (overCap(r->bytesAvailable(), request.maxBodyBytes)) {
      outcome.failure = Failure::tooLarge;
      co_return outcome;
    }
    outcome.status = status;
    const qint64 available = r->bytesAvailable();
    spare.prepare(available);  // a size not announced (chunked, compressed) is known now
    if (spare.ready && spare.bytes >= available) {
      const ReadyBuffer ready = *spare.ready;
      const WorkerResult<QByteArray> made = co_await ready;
      if (!reply.get()) {
        outcome.failure = Failure::cancelled;  // the connection object went away meanwhile
        co_return outcome;
      }
      QByteArray body = made->value ? std::move(*made->value) : QByteArray();
      // No spare memory came (the work failed): read as usual.
      const qint64 read = body.size() >= available ? std::max<qint64>(r->read(body.data(), available), 0) : 0;
      body.resize(static_cast<qsizetype>(read));
      if (read < available) body += r->readAll();
      outcome.body = std::move(body);
    } else {
      outcome.body = r->readAll();
    }
    outcome.headers = receivedHeaders(*r);
    co_return outcome;
  }
}

}  // namespace qv::http
