/*
 * Runs the browser program as a child process and talks to it over a local socket. Starting opens
 * a server, hands its name to the program and sets a time limit; the first connection becomes the
 * conversation, and its messages are turned into signals. The state goes from idle through
 * starting to ready and ends at over, from which it does not return, so an object serves one
 * start. Failures and endings go through `end`, which emits the outcome.
 */
#include "core/widgets/browser_process.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

#include "core/time/clock.h"
#include "core/widgets/browser_channel.h"

Q_DECLARE_LOGGING_CATEGORY(lcWebView)

namespace qv {

namespace {

QString gProgramForTesting;

// How long a program told to end may take before it is killed.
constexpr int kEndGraceMs = 3000;

// The last resort for a program told to end that does not.
void killWhenLingering(QProcess* process) {
  // The process is the timer's context and the only thing captured: the timer works after the
  // BrowserProcess is gone, and is dropped when the process object is deleted first.
  QTimer::singleShot(kEndGraceMs, process, [process] {
    if (process->state() == QProcess::NotRunning) return;
    qCWarning(lcWebView) << "the browser program did not end when told to; it is killed";
    process->kill();
  });
}

}  // namespace

// A program set for testing wins, then the file beside the executable if its name was built in;
// otherwise the path is empty, which start answers with `missing`.
QString BrowserProcess::programPath() {
  if (!gProgramForTesting.isEmpty()) return gProgramForTesting;
#ifdef QV_BROWSER_PROGRAM_FILE
  return QCoreApplication::applicationDirPath() + u'/' + QStringLiteral(QV_BROWSER_PROGRAM_FILE);
#else
  return {};
#endif
}

void BrowserProcess::setProgramForTesting(const QString& file) {
  gProgramForTesting = file;
}

BrowserProcess::BrowserProcess(QObject* parent) : QObject(parent) {}

BrowserProcess::~BrowserProcess() {
  if (socket_) {
    // Cut off first, here and for the process, so that no late signal reaches an object being
    // destroyed. The socket itself still carries the "close" below.
    socket_->disconnect(this);
    send({{"type", "close"}});
  }
  if (process_) {
    process_->disconnect(this);
    if (process_->state() == QProcess::NotRunning) {
      process_->deleteLater();
    } else {
      // Let go without waiting: the program ends on "close" (or when its socket
      // goes), and is killed if it lingers.
      QObject::connect(process_, &QProcess::finished, process_, &QObject::deleteLater);
      killWhenLingering(process_);
    }
  }
}

qint64 BrowserProcess::processId() const {
  return process_ && process_->state() != QProcess::NotRunning ? process_->processId() : 0;
}

void BrowserProcess::start(const Options& options) {
  if (state_ != State::idle) return;
  state_ = State::starting;
  size_ = options.size;
  if (options.program.isEmpty() || !QFileInfo(options.program).isExecutable()) {
    qCWarning(lcWebView) << "the browser program is missing:" << options.program;
    // Reported from the event loop rather than from inside start, so the caller hears of it after
    // start has returned; the same holds when the channel cannot open.
    QTimer::singleShot(0, this, [this] { end(&BrowserProcess::missing); });
    return;
  }
  server_ = new QLocalServer(this);
  // Only the user who runs this application may connect.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  server_->setMaxPendingConnections(1);
  // The random part is padded to sixteen hexadecimal digits: 42 gives "000000000000002a". It keeps
  // apart the names of several browsers of one process.
  const QString name = QStringLiteral("quovana-browser-%1-%2")
                           .arg(QCoreApplication::applicationPid())
                           .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
  // The server must listen before the program runs, as the program is given this name to connect
  // to.
  if (!server_->listen(name)) {
    qCWarning(lcWebView) << "the browser's channel could not open:" << server_->errorString();
    QTimer::singleShot(0, this, [this] { end(&BrowserProcess::stopped); });
    return;
  }
  connect(server_, &QLocalServer::newConnection, this, &BrowserProcess::onConnection);

  // Owned by the application: a program told to end may outlive this object.
  process_ = new QProcess(QCoreApplication::instance());
  process_->setProgram(options.program);
  // A size of 800 by 600 on white is passed as "--size 800x600 --background #ffffff".
  QStringList args{QStringLiteral("--") + browserChannel::kChannelOption,
                   server_->fullServerName(),
                   QStringLiteral("--") + browserChannel::kSizeOption,
                   QStringLiteral("%1x%2").arg(options.size.width()).arg(options.size.height()),
                   QStringLiteral("--") + browserChannel::kBackgroundOption,
                   options.background.name(QColor::HexRgb)};
  // The option is left out for 0, which stands for no parent window.
  if (options.parentWindow != 0) {
    args << QStringLiteral("--") + browserChannel::kParentWindowOption << QString::number(options.parentWindow);
  }
  process_->setArguments(args);
  // The program's and the engine's messages are diagnostics, kept only when asked for.
  if (qEnvironmentVariable("QV_DIAGNOSTICS") == u"1") {
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  } else {
    process_->setStandardErrorFile(QProcess::nullDevice());
  }
  process_->setStandardOutputFile(QProcess::nullDevice());
  process_->setStandardInputFile(QProcess::nullDevice());
  // Only a failed start is handled here, because QProcess emits no `finished` for it; a crash
  // arrives through `finished`.
  connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart && state_ == State::starting) {
      qCWarning(lcWebView) << "the browser program could not be run:" << process_->errorString();
      end(&BrowserProcess::missing);
    }
  });
  connect(process_, &QProcess::finished, this, &BrowserProcess::onProcessEnded);
  // A program that hangs while its engine starts would leave the page waiting for good.
  startLimit_ =
      (options.clock ? *options.clock : Clock::system()).singleShot(kStartLimitMs, this, [this] { onStartTimedOut(); });
  process_->start();
}

void BrowserProcess::onStartTimedOut() {
  if (state_ != State::starting) return;
  qCWarning(lcWebView) << "the browser was not ready in" << kStartLimitMs << "ms; its program is ended";
  // The kill leads to `finished` later; by then the state is over, so onProcessEnded adds no
  // second outcome.
  if (process_) process_->kill();
  end(&BrowserProcess::notStarted);
}

void BrowserProcess::onConnection() {
  QLocalSocket* socket = server_->nextPendingConnection();
  if (!socket || socket_) return;
  // One program, one conversation: nobody else may connect.
  server_->close();
  socket_ = socket;
  // The server owns the sockets it hands out; the new parent ties this one to the BrowserProcess
  // instead.
  socket_->setParent(this);
  connect(socket_, &QLocalSocket::readyRead, this, &BrowserProcess::onMessages);
}

void BrowserProcess::onMessages() {
  bool broken = false;
  // One readyRead may bring several lines or only part of one. Whole lines are handled in order, a
  // part stays in the socket until the rest arrives, and nothing more is read once the state is
  // over.
  while (socket_ && state_ != State::over) {
    const std::optional<QJsonObject> message = browserChannel::readMessage(*socket_, broken);
    if (!message) break;
    onMessage(*message);
  }
  if (broken && socket_) {
    qCWarning(lcWebView) << "the browser program said something unreadable; it is ended";
    // No outcome is emitted here: the killed process reports `finished`, and onProcessEnded turns
    // that into `stopped`.
    if (process_) process_->kill();
  }
}

void BrowserProcess::onMessage(const QJsonObject& message) {
  const QString type = message.value("type").toString();
  // Diagnostics never carry page addresses: payment pages hold tokens in them.
  const QUrl url(message.value("url").toString(), QUrl::StrictMode);
  // Answered while starting as well as when ready, since the browser waits for it. An invalid
  // address or an unset handler gives a refusal, and the id goes back unchanged so the answer can
  // be matched to its question.
  if (type == u"navigate") {
    QPointer<BrowserProcess> self(this);
    const bool allow = url.isValid() && navigationRequested && navigationRequested(url);
    if (self) send({{"type", "navigation"}, {"id", message.value("id")}, {"allow", allow}});
  } else if (state_ == State::starting && type == u"ready") {
    // Set before the signal, so a handler of `ready` can call load at once without the request
    // being dropped.
    state_ = State::ready;
    startLimit_->stop();
    // The window id travels as decimal text; anything else reads as 0.
    emit ready(message.value("window").toString().toULongLong(), message.value("sandboxOff").toBool());
  } else if (state_ == State::starting && type == u"unavailable") {
    qCWarning(lcWebView) << "the browser cannot run here:" << message.value("reason").toString();
    end(&BrowserProcess::unavailable);
  } else if (state_ == State::ready && type == u"stopped") {
    end(&BrowserProcess::stopped);
  } else if (state_ == State::ready && type == u"loadStarted") {
    emit loadStarted(url);
  } else if (state_ == State::ready && type == u"drawn") {
    emit drawn(url);
  } else if (state_ == State::ready && type == u"loadFinished") {
    emit loadFinished(url);
  } else if (state_ == State::ready && type == u"loadFailed") {
    emit loadFailed(url, message.value("code").toInt(), message.value("domain").toString());
  }
}

void BrowserProcess::onProcessEnded() {
  if (socket_ && state_ != State::over) {
    // What the program said before it ended comes first: it may say why.
    socket_->waitForReadyRead(0);
    onMessages();
  }
  // A last message such as "stopped" may just have reported the outcome; it must not be followed
  // by a second one.
  if (state_ == State::over || state_ == State::idle) return;
  qCDebug(lcWebView) << "the browser program ended with" << (process_ ? process_->exitCode() : -1);
  // Before its browser was ready as after: a crash, a kill or want of memory, not a missing engine.
  end(&BrowserProcess::stopped);
}

void BrowserProcess::end(void (BrowserProcess::*outcome)()) {
  // Changed first, so that signals set off by the steps below find the conversation over.
  state_ = State::over;
  // Stopped, not dropped: this may run inside the limit's own signal.
  if (startLimit_) startLimit_->stop();
  // This only ends the calls into this object; the connection stays open for the "close" sent
  // below.
  if (socket_) socket_->disconnect(this);
  if (server_) server_->close();
  if (process_ && process_->state() != QProcess::NotRunning) {
    send({{"type", "close"}});
    killWhenLingering(process_);
  }
  emit(this->*outcome)();
}

void BrowserProcess::send(const QJsonObject& message) {
  // Without a connection the message is dropped, not queued.
  if (!socket_ || socket_->state() != QLocalSocket::ConnectedState) return;
  socket_->write(browserChannel::encode(message));
  // Written out now instead of on the next turn of the event loop, which the "close" from the
  // destructor would not live to see.
  socket_->flush();
}

void BrowserProcess::load(const QUrl& url) {
  // Requests before `ready` are dropped, so the first load has to wait for that signal. The
  // address is sent fully percent-encoded.
  if (state_ == State::ready) send({{"type", "load"}, {"url", url.toString(QUrl::FullyEncoded)}});
}

void BrowserProcess::reload() {
  if (state_ == State::ready) send({{"type", "reload"}});
}

void BrowserProcess::resize(const QSize& size) {
  // The size given to start counts as the first one, so repeating it sends nothing.
  if (size == size_) return;
  size_ = size;
  if (state_ == State::ready) send({{"type", "resize"}, {"width", size.width()}, {"height", size.height()}});
}

}  // namespace qv
