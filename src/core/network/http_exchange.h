#pragma once
// One HTTP exchange on a QNetworkAccessManager: the request, its redirects, and
// the time limits of its phases. Shared by ApiClient and the plain HTTP client;
// neither lets Qt follow redirects or keep cookies on its own.
//
// Phases: connect (until the connection is up), send (until the request is out),
// receive (until the answer is in; restarted by every chunk that arrives), plus an
// optional limit on the whole exchange, which a body dripping in chunk by chunk
// cannot stretch. A phase that runs out aborts the reply and the outcome names
// that phase. A body growing past its cap aborts the reply as well.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;

namespace qv {

class Clock;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

namespace http {

// First value under `name` (case-insensitive); null when absent.
QByteArray headerValue(const HttpHeaders& headers, const QByteArray& name);
bool hasHeader(const HttpHeaders& headers, const QByteArray& name);
// Replaces every `name` entry (case-insensitive) with one entry holding `value`.
void setHeader(HttpHeaders& headers, const QByteArray& name, const QByteArray& value);
void removeHeader(HttpHeaders& headers, const QByteArray& name);

// Same scheme, host and port (default ports filled in).
bool sameOrigin(const QUrl& a, const QUrl& b);

// A "." or ".." segment in the path. Percent-encoding cannot keep one literal
// ("%2E%2E" is ".." to QUrl and to servers), so an id of ".." placed in a path
// would move the request to another endpoint; such addresses are never sent.
bool hasDotSegment(const QUrl& url);

enum class Failure {
  none,
  connectTimeout,
  sendTimeout,
  receiveTimeout,
  totalTimeout,
  badCertificate,
  cancelled,
  connectionError,
  tooManyRedirects,
  tooLarge,  // the body passed Request::maxBodyBytes
  unknown,
};

struct Timeouts {
  // 0 means no limit.
  qint64 connectMs = 0;
  qint64 sendMs = 0;
  qint64 receiveMs = 0;
  qint64 totalMs = 0;
};

struct Request {
  QByteArray method = "GET";
  QUrl url;
  HttpHeaders headers;
  std::optional<QByteArray> body;
  Timeouts timeouts;
  int maxRedirects = 5;
  // 0 means no cap.
  qint64 maxBodyBytes = 0;
  // Dropped from the request as soon as a redirect leaves the origin of `url`.
  QList<QByteArray> originBoundHeaders;
  // The body goes to Qt as a stream it cannot rewind. Qt otherwise sends a request
  // again on a new connection when the first one closes after the request went out,
  // and a server that acted on the first copy would act on the second too: such a
  // request then fails (Failure::connectionError, requestSent) instead.
  bool sendOnce = false;
};

struct Outcome {
  Failure failure = Failure::none;
  // True once some hop's request was written out in full: the server may have acted on it.
  bool requestSent = false;
  int status = 0;  // 0 when no answer arrived
  QByteArray body;
  HttpHeaders headers;  // as received; every "Set-Cookie" line is its own entry
  QUrl url;             // of the last hop
  int redirects = 0;

  bool answered() const { return failure == Failure::none; }
};

// Ends with Failure::cancelled when the connection object (and with it the reply)
// is destroyed mid-exchange.
QCoro::Task<Outcome> exchange(QNetworkAccessManager& connection, Clock& clock, Request request);

}  // namespace http
}  // namespace qv
