#pragma once
// co_await WebSocketOpen{socket, request}: opens the socket and resumes once the
// handshake succeeded or failed (or the socket died). Resumes directly from the
// socket's signals, so nothing depends on a later event-loop turn; the caller
// reads the outcome from the socket's state. Name the awaiter before awaiting it
// (g++ 12 destroys temporaries inside co_await twice).

#include <QNetworkRequest>
#include <QWebSocket>
#include <coroutine>
#include <memory>
#include <vector>

namespace qv {

struct WebSocketOpen {
  QWebSocket* socket;
  QNetworkRequest request;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    // The coroutine may resume (and this awaiter die) inside open(): use locals only.
    QWebSocket* s = socket;
    const QNetworkRequest r = request;
    auto done = std::make_shared<bool>(false);
    auto links = std::make_shared<std::vector<QMetaObject::Connection>>();
    auto finish = [handle, done, links] {
      if (*done) return;
      *done = true;
      for (const auto& link : *links) QObject::disconnect(link);
      handle.resume();
    };
    links->push_back(QObject::connect(s, &QWebSocket::connected, s, finish));
    links->push_back(QObject::connect(s, &QWebSocket::disconnected, s, finish));
    links->push_back(QObject::connect(s, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), s, finish));
    links->push_back(QObject::connect(s, &QObject::destroyed, finish));
    s->open(r);
  }
  void await_resume() const noexcept {}
};

}  // namespace qv
