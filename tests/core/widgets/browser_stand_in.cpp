// qv_test_browser_stand_in: plays the browser's program (src/browser) on its
// channel without any engine, for tests of the web view and the pages that hold
// one. Started by the view as the real program is (BrowserProcess::setProgramForTesting).
//
// QV_TEST_BROWSER says how it behaves, in words separated by commas:
//   unavailable        says the engine cannot run here, then ends
//   die                ends before it is ready
//   hang               reaches the view, then hangs and never says it is ready
//                      (it answers nothing, not even "close")
//   fail:CODE:DOMAIN   every allowed load fails with CODE in DOMAIN (else its page
//                      draws, then it finishes)
//   undrawn            every allowed load starts and stays on its way, its page not drawn
// QV_TEST_BROWSER_LOG names a file that gets a line for each message received
// ("load <url>", "reload", "resize <w>x<h>", "close") and for each navigation
// answered ("allowed <url>", "refused <url>").

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QThread>
#include <QUrl>

#include "core/widgets/browser_channel.h"

namespace {

namespace channel = qv::browserChannel;

void note(const QString& line) {
  const QString path = qEnvironmentVariable("QV_TEST_BROWSER_LOG");
  if (path.isEmpty()) return;
  QFile log(path);
  if (log.open(QIODevice::Append)) log.write(line.toUtf8() + '\n');
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  const QCommandLineOption channelOption(channel::kChannelOption, {}, QStringLiteral("name"));
  const QCommandLineOption parentOption(channel::kParentWindowOption, {}, QStringLiteral("id"));
  const QCommandLineOption sizeOption(channel::kSizeOption, {}, QStringLiteral("size"));
  const QCommandLineOption backgroundOption(channel::kBackgroundOption, {}, QStringLiteral("colour"));
  parser.addOptions({channelOption, parentOption, sizeOption, backgroundOption});
  parser.process(app);
  const QStringList behaviour = qEnvironmentVariable("QV_TEST_BROWSER").split(u',', Qt::SkipEmptyParts);
  if (behaviour.contains(u"die")) return 1;

  QLocalSocket socket;
  socket.connectToServer(parser.value(channelOption));
  if (!socket.waitForConnected(10'000)) return 2;
  auto send = [&](const QJsonObject& message) {
    socket.write(channel::encode(message));
    socket.flush();
  };
  if (behaviour.contains(u"hang")) {
    note(QStringLiteral("hang"));
    // Stuck as an engine that does not start; it ends by itself long after any test.
    QThread::sleep(120);
    return 4;
  }
  if (behaviour.contains(u"unavailable")) {
    send({{"type", "unavailable"}, {"reason", "a stand-in without an engine"}});
    socket.waitForBytesWritten(1000);
    return 3;
  }
  QString failure;
  for (const QString& word : behaviour) {
    if (word.startsWith(u"fail:")) failure = word;
  }

  int question = 0;
  bool asking = false;  // the question reads the socket itself
  // Puts `url` to the view and waits for its answer, as the real program does.
  auto ask = [&](const QString& url) {
    const int id = ++question;
    send({{"type", "navigate"}, {"id", id}, {"url", url}});
    asking = true;
    const auto done = qScopeGuard([&] { asking = false; });
    while (socket.state() == QLocalSocket::ConnectedState) {
      bool broken = false;
      if (auto message = channel::readMessage(socket, broken)) {
        if (message->value("type").toString() == u"navigation" && message->value("id").toInt() == id) {
          const bool allow = message->value("allow").toBool();
          note((allow ? QStringLiteral("allowed ") : QStringLiteral("refused ")) + url);
          return allow;
        }
        continue;
      }
      if (broken || !socket.waitForReadyRead(channel::kNavigationAnswerMs)) return false;
    }
    return false;
  };
  auto load = [&](const QString& url) {
    if (!ask(url)) {
      send({{"type", "loadFailed"}, {"url", url}, {"code", -3}, {"domain", "internal"}});
      return;
    }
    send({{"type", "loadStarted"}, {"url", url}});
    if (behaviour.contains(u"undrawn")) return;
    if (failure.isEmpty()) {
      send({{"type", "drawn"}, {"url", url}});
      send({{"type", "loadFinished"}, {"url", url}});
    } else {
      const QStringList parts = failure.split(u':');
      send({{"type", "loadFailed"}, {"url", url}, {"code", parts.value(1).toInt()}, {"domain", parts.value(2)}});
    }
  };

  QString current;
  QObject::connect(&socket, &QLocalSocket::readyRead, &app, [&] {
    if (asking) return;
    bool broken = false;
    while (auto message = channel::readMessage(socket, broken)) {
      const QString type = message->value("type").toString();
      if (type == u"load") {
        current = message->value("url").toString();
        note(QStringLiteral("load ") + current);
        load(current);
      } else if (type == u"reload") {
        note(QStringLiteral("reload"));
        load(current);
      } else if (type == u"resize") {
        note(QStringLiteral("resize %1x%2").arg(message->value("width").toInt()).arg(message->value("height").toInt()));
      } else if (type == u"close") {
        note(QStringLiteral("close"));
        QCoreApplication::quit();
      }
    }
  });
  QObject::connect(&socket, &QLocalSocket::disconnected, &app, &QCoreApplication::quit);
  send({{"type", "ready"}, {"window", "0"}, {"embedded", false}, {"sandboxOff", false}});
  return app.exec();
}
