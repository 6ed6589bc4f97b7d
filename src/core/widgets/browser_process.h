#pragma once
// The web view's browser program (quovana-browser, beside the executable) as seen
// from the client: started on a local socket of its own, told what to load, and
// asked nothing; it reports, and puts every navigation to `navigationRequested`,
// which answers at once (browser_channel.h).
//
// The client never loads the engine: starting the program is all the interface
// thread does, the engine starts in the other process, and when the program ends
// (the page closed, a crash, a kill, out of memory) the client goes on as before.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QWindow>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QProcess;

namespace qv {

class Clock;
class ClockTimer;

class BrowserProcess : public QObject {
  Q_OBJECT
 public:
  struct Options {
    QString program;
    WId parentWindow = 0;  // the native window to show the page in; 0: a window of its own
    QSize size;
    QColor background = Qt::white;
    // The clock the start's time limit runs on; the system's when none.
    Clock* clock = nullptr;
  };

  // How long the program may take from its start to its browser being ready: a
  // cold start of the engine on a slow, busy machine takes a few seconds.
  static constexpr qint64 kStartLimitMs = 20'000;

  // Where the program is looked for: beside the executable, under the built name;
  // empty where the build has no browser.
  static QString programPath();
  // Looks at `file` instead (tests); an empty text restores the program's folder.
  static void setProgramForTesting(const QString& file);

  explicit BrowserProcess(QObject* parent = nullptr);
  // Asks the program to end and lets it go (it is killed if it lingers); reports nothing more.
  ~BrowserProcess() override;

  // Starts the program; reports ready, or why there is no browser.
  void start(const Options& options);
  void load(const QUrl& url);
  void reload();
  void resize(const QSize& size);

  bool isReady() const { return state_ == State::ready; }
  // The program's process id while it runs; 0 otherwise.
  qint64 processId() const;

  // Answers every navigation the page attempts: true lets it proceed.
  std::function<bool(const QUrl&)> navigationRequested;

 signals:
  // The browser exists (its engine started), showing in `window`; `sandboxOff`:
  // the program runs its engine without the sandbox (as root).
  void ready(WId window, bool sandboxOff);
  void loadStarted(const QUrl& url);
  // The page of the load under way drew for the first time (or, painting nothing
  // of its own, finished a moment ago): until then the browser's window has
  // nothing of the page to show.
  void drawn(const QUrl& url);
  void loadFinished(const QUrl& url);
  // `domain` is the engine's word for where the error arose ("dns",
  // "connection", "certificate", "http", "status", ...), `code` its error number.
  void loadFailed(const QUrl& url, int code, const QString& domain);
  // The program says the browser engine cannot run here.
  void unavailable();
  // The program is not there, or cannot be run.
  void missing();
  // The browser was not ready within the start's time limit: the program is ended.
  void notStarted();
  // The program ended (crashed, killed, out of memory), or its page did, before
  // or after the browser was ready.
  void stopped();

 private:
  enum class State { idle, starting, ready, over };

  void onConnection();
  void onMessages();
  void onMessage(const QJsonObject& message);
  void onProcessEnded();
  void onStartTimedOut();
  void send(const QJsonObject& message);
  // Lets the program go and says how with `outcome`.
  void end(void (BrowserProcess::*outcome)());

  State state_ = State::idle;
  QProcess* process_ = nullptr;
  QLocalServer* server_ = nullptr;
  QPointer<QLocalSocket> socket_;
  std::unique_ptr<ClockTimer> startLimit_;
  QSize size_;
};

}  // namespace qv
