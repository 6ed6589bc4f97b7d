// Whole-client figures, each next to the bare window (qv_bare_window: a Qt Widgets
// window with a label, linking only Qt Widgets) measured the same way in the same run:
//  - time from process start to the first painted window (goal: at most 1.3x): to
//    its first paint event, and to the end of that first frame;
//  - time from process start to the home shell with the session a first run left behind;
//  - resident memory (Linux RSS) signed out, 3 s after the window shows (goal: at
//    most 1.5x), and signed in with 25 streamed symbols on the quotes tab (at most 2x);
//  - processor time over the last 30 s of that signed-in hold, as a share of one
//    core (goal: at most 1 %);
//  - the longest stall of the interface thread from the trade tab's DEPOSIT to the
//    gateway's page in the run's first browser (goal: at most 200 ms), beside the
//    bare window's longest over a hold as long, on a quiet machine and with four
//    cores kept busy by other work;
//  - the longest stall of the interface thread over the 1.5 s after Escape closes
//    the deposit's "Deposit Completed" (goal: at most 200 ms in every run), beside
//    the bare window's longest over a hold as long;
//  - signed in on the quotes tab (25 streamed symbols), processor time and memory
//    before the run's first payment page opened and after it closed (goal after: at
//    most 1.5 % of a core, and at most 1.5x the memory before), beside the bare window.
// Each is measured twice: on the headless platform (offscreen) and as on a desktop
// (the xcb platform on a virtual X server of this program's own, Xvfb, where OpenGL
// draws with Mesa's software renderer, as on a machine without a GPU).
// The client processes are qv_app_probe runs against the simulated backend, which
// this program serves in-process on an ephemeral loopback port. Every run gets
// fresh data folders; both probe programs are dropped from the page cache first
// (see dropFromPageCache). QV_BENCH_HOLD_MS sets the signed-in hold (default 60 s; the
// processor time counts its last 30 s, or all of a shorter one).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "probe_report.h"
#include "sim_backend.h"

namespace {

using qv::backend::SimBackend;

enum class Platform { offscreen, xcb };

// An X server of the run's own, on the first free display.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    server_.setProgram(QStringLiteral("Xvfb"));
    // -displayfd 1: the server picks a free display and writes its number to standard output.
    server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")});
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start();
    if (!server_.waitForStarted(5000)) return;
    QByteArray number;
    while (!number.endsWith('\n') && server_.waitForReadyRead(10'000)) number += server_.readAllStandardOutput();
    if (!number.trimmed().isEmpty()) name_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
  }
  ~VirtualDisplay() {
    server_.terminate();
    server_.waitForFinished(5000);
  }

  // ":N", or empty when Xvfb did not start.
  QString name() const { return name_; }

 private:
  QProcess server_;
  QString name_;
};

struct ProbeRun {
  double startedAt = 0;           // epoch ms
  QHash<QString, double> values;  // line name -> number
  bool ok = false;

  double millisTo(const QString& mark) const { return values.value(mark) - startedAt; }
};

// A program just written by the linker sits in the page cache in the writer's
// chunks, and the kernel then maps more of it around each page a start touches
// (about 2 MB more resident here) than when it was paged in by reading, as a
// user's copy is. Dropping both probes from the cache first makes the first run
// read them, so every build is measured the same way.
void dropFromPageCache(const QString& file) {
  const QByteArray path = QFileInfo(file).canonicalFilePath().toLocal8Bit();
  const int fd = ::open(path.constData(), O_RDONLY);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

QString besideThisProgram(const QString& name) {
  return QCoreApplication::applicationDirPath() + u'/' + name;
}

// What opening the first browser reads from disk: the browser's program, the
// engine's and Qt Quick's libraries and the engine's resources, and the software
// OpenGL renderer's libraries. A trader opens the payment page long after start,
// when they are seldom in the page cache; dropped before each run, every run reads
// them as that trader's does (pages other processes map stay).
void dropBrowserFromPageCache() {
  dropFromPageCache(besideThisProgram(QStringLiteral("quovana-browser")));
  const QDir libraries(QLibraryInfo::path(QLibraryInfo::LibrariesPath));
  const QStringList patterns{QStringLiteral("libQt6WebEngine*.so.6"),  QStringLiteral("libQt6Quick*.so.6"),
                             QStringLiteral("libQt6Qml*.so.6"),        QStringLiteral("libQt6WebChannel.so.6"),
                             QStringLiteral("libQt6Positioning.so.6"), QStringLiteral("libLLVM-*.so.1")};
  for (const QString& name : libraries.entryList(patterns, QDir::Files)) dropFromPageCache(libraries.filePath(name));
  dropFromPageCache(libraries.filePath(QStringLiteral("dri/swrast_dri.so")));
  const QDir resources(QLibraryInfo::path(QLibraryInfo::DataPath) + QStringLiteral("/resources"));
  for (const QString& name : resources.entryList(QDir::Files)) dropFromPageCache(resources.filePath(name));
  dropFromPageCache(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess"));
}

// The simulated backend and a configuration file pointing at it.
class Environment {
 public:
  Environment() {
    SimBackend::Options options;
    options.demoPassword = QStringLiteral("bench-password-%1").arg(QDateTime::currentMSecsSinceEpoch());
    sim_ = std::make_unique<SimBackend>(options);
    if (!sim_->start()) qFatal("the simulated backend did not start");
    password_ = options.demoPassword;
    configPath_ = dir_.filePath(QStringLiteral("app_config.json"));
    QFile config(configPath_);
    config.open(QIODevice::WriteOnly);
    const nlohmann::ordered_json json{
        {"baseUrl", QStringLiteral("http://127.0.0.1:%1").arg(sim_->server().port()).toStdString()},
        {"appName", "Quovana Dezivoz"}};
    config.write(QByteArray::fromStdString(json.dump()));
  }

  QString configPath() const { return configPath_; }
  QString email() const { return QStringLiteral("demo@example.com"); }
  QString password() const { return password_; }
  QString symbols(int count) const { return sim_->exchange().symbols().mid(0, count).join(u','); }

  // A trader's history behind the demo user's accounts: `trades` positions opened
  // and closed on each, and `deposits` deposits, as the history tab then lists them.
  // Once per program: the runs after share it.
  void seedHistory(int trades, int deposits) {
    if (seeded_) return;
    seeded_ = true;
    auto& exchange = sim_->exchange();
    const QString user = sim_->demoUserId();
    const QStringList symbols = exchange.symbols().mid(0, 5);
    int key = 0;
    for (const auto& account : exchange.accountList(user)) {
      const std::string id = account.value("id", "");
      for (int i = 0; i < deposits; ++i) exchange.deposit(user, QString::fromStdString(id), 100);
      for (int i = 0; i < trades; ++i) {
        const nlohmann::ordered_json order{{"accountId", id},
                                           {"symbol", symbols.at(i % symbols.size()).toStdString()},
                                           {"side", i % 2 ? "SELL" : "BUY"},
                                           {"type", "MARKET"},
                                           {"lots", 0.01}};
        const auto opened = exchange.placeOrder(user, order, QStringLiteral("day-%1").arg(++key));
        const std::string position =
            opened.body.value("data", nlohmann::ordered_json::object()).value("positionId", "");
        if (position.empty()) continue;
        exchange.closePosition(user, {{"accountId", id}, {"positionId", position}},
                               QStringLiteral("day-%1").arg(++key));
      }
    }
  }

  // A data folder of its own for a client run (or a chain of runs sharing it).
  std::unique_ptr<QTemporaryDir> freshHome() const { return std::make_unique<QTemporaryDir>(); }

  // Whether probes can run on `platform` here.
  bool supports(Platform platform) const { return platform == Platform::offscreen || !display_.name().isEmpty(); }

  ProbeRun run(Platform platform, const QStringList& args, const QString& home, int holdMs,
               const QString& program = QStringLiteral("qv_app_probe")) const {
    QProcess probe;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    if (platform == Platform::xcb) {
      env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
      env.insert(QStringLiteral("DISPLAY"), display_.name());
    } else {
      env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    ProbeRun result;
    QEventLoop loop;
    QObject::connect(&probe, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &probe, &QProcess::kill);
    guard.start(holdMs + 60'000);
    result.startedAt = probe::epochMillis();  // the clock the probes print
    probe.start(QCoreApplication::applicationDirPath() + u'/' + program, args);
    loop.exec();  // the backend keeps serving while the probe runs
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
      const auto parts = line.trimmed().split(' ');
      if (parts.size() == 2) result.values.insert(QString::fromUtf8(parts[0]), parts[1].toDouble());
    }
    result.ok = probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    return result;
  }

  ProbeRun bare(Platform platform, int holdMs, int idleAfterMs = 0, bool watchStalls = false) const {
    auto home = freshHome();
    QStringList args{QStringLiteral("--hold-ms"), QString::number(holdMs), QStringLiteral("--idle-after-ms"),
                     QString::number(idleAfterMs)};
    if (watchStalls) args << QStringLiteral("--watch-stalls");
    return run(platform, args, home->path(), holdMs, QStringLiteral("qv_bare_window"));
  }

  // Client runs sharing `home` share its stand-in keyring too.
  QStringList clientArgs(const QString& home, bool signIn, int symbolCount, int holdMs) const {
    QStringList args{QStringLiteral("client"),
                     QStringLiteral("--config"),
                     configPath_,
                     QStringLiteral("--hold-ms"),
                     QString::number(holdMs),
                     QStringLiteral("--keyring-file"),
                     home + QStringLiteral("/keyring.bin")};
    if (signIn) args << QStringLiteral("--email") << email() << QStringLiteral("--password") << password();
    if (symbolCount > 0) args << QStringLiteral("--symbols") << symbols(symbolCount);
    return args;
  }

 private:
  QTemporaryDir dir_;
  VirtualDisplay display_;
  std::unique_ptr<SimBackend> sim_;
  bool seeded_ = false;
  QString configPath_;
  QString password_;
};

Environment* environment = nullptr;

int holdMs() {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue("QV_BENCH_HOLD_MS", &ok);
  return ok ? value : 60'000;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Both sides each iteration, so a busy machine slows both alike. The counters are
// medians over the iterations; the marks split the client's time: libraries and
// platform (app-object), start-up up to the window (window-built), its show().
void BM_FirstWindow(benchmark::State& state, Platform platform) {
  if (!environment->supports(platform)) return state.SkipWithError("no X server (Xvfb) for the xcb platform");
  const QString mark = QStringLiteral("first-window");
  std::vector<double> bare;
  std::vector<double> client;
  QHash<QString, std::vector<double>> marks;
  for (auto _ : state) {
    const auto bareRun = environment->bare(platform, 0);
    auto home = environment->freshHome();
    const auto clientRun =
        environment->run(platform, environment->clientArgs(home->path(), true, 0, 0), home->path(), 0);
    if (!bareRun.ok || !clientRun.ok || !bareRun.values.contains(mark) || !clientRun.values.contains(mark)) {
      return state.SkipWithError("probe failed");
    }
    bare.push_back(bareRun.millisTo(mark));
    client.push_back(clientRun.millisTo(mark));
    marks[QStringLiteral("bare_app_object_ms")].push_back(bareRun.millisTo(QStringLiteral("app-object")));
    marks[QStringLiteral("bare_first_frame_ms")].push_back(bareRun.millisTo(QStringLiteral("first-frame")));
    marks[QStringLiteral("client_first_frame_ms")].push_back(clientRun.millisTo(QStringLiteral("first-frame")));
    for (const char* name : {"app-object", "window-built", "window-shown", "home-shell"}) {
      marks[QStringLiteral("client_%1_ms").arg(QString::fromLatin1(name).replace(u'-', u'_'))].push_back(
          clientRun.millisTo(QString::fromLatin1(name)));
    }
    state.SetIterationTime(clientRun.millisTo(mark) / 1000.0);
  }
  state.counters["bare_ms"] = median(bare);
  state.counters["client_ms"] = median(client);
  state.counters["client_to_bare"] = median(client) / median(bare);
  state.counters["frame_client_to_bare"] = median(marks.value(QStringLiteral("client_first_frame_ms"))) /
                                           median(marks.value(QStringLiteral("bare_first_frame_ms")));
  for (auto it = marks.cbegin(); it != marks.cend(); ++it) state.counters[it.key().toStdString()] = median(it.value());
}

// The second run starts on the session and caches the first one left behind.
void BM_HomeShellCachedState(benchmark::State& state, Platform platform) {
  if (!environment->supports(platform)) return state.SkipWithError("no X server (Xvfb) for the xcb platform");
  for (auto _ : state) {
    state.PauseTiming();
    auto home = environment->freshHome();
    const auto first =
        environment->run(platform, environment->clientArgs(home->path(), true, 0, 500), home->path(), 500);
    state.ResumeTiming();
    const auto again = environment->run(platform, environment->clientArgs(home->path(), false, 0, 0), home->path(), 0);
    if (!first.ok || !again.ok || !again.values.contains(QStringLiteral("home-shell"))) {
      return state.SkipWithError("no home shell from the cached session");
    }
    state.SetIterationTime(again.millisTo(QStringLiteral("home-shell")) / 1000.0);
    state.counters["first_window_ms"] = again.millisTo(QStringLiteral("first-window"));
  }
}

void BM_ResidentMemorySignedOut(benchmark::State& state, Platform platform) {
  if (!environment->supports(platform)) return state.SkipWithError("no X server (Xvfb) for the xcb platform");
  constexpr int kHoldMs = 3000;
  std::vector<double> bareMb;
  std::vector<double> clientMb;
  for (auto _ : state) {
    const auto bare = environment->bare(platform, kHoldMs);
    auto home = environment->freshHome();
    QStringList args = environment->clientArgs(home->path(), false, 0, kHoldMs);
    args << QStringLiteral("--signed-out");
    const auto client = environment->run(platform, args, home->path(), kHoldMs);
    const auto bareKb = static_cast<qint64>(bare.values.value(QStringLiteral("rss-kb")));
    const auto clientKb = static_cast<qint64>(client.values.value(QStringLiteral("rss-kb")));
    if (!bare.ok || !client.ok || bareKb <= 0 || clientKb <= 0) return state.SkipWithError("probe failed");
    state.SetIterationTime(kHoldMs / 1000.0);
    bareMb.push_back(bareKb / 1024.0);
    clientMb.push_back(clientKb / 1024.0);
  }
  state.counters["bare_rss_MB"] = median(bareMb);
  state.counters["client_rss_MB"] = median(clientMb);
  state.counters["client_to_bare"] = median(clientMb) / median(bareMb);
}

// Signed in, 25 symbols streaming on the quotes tab (the first tab): memory at the
// end of the hold and processor time over its last 30 s.
void BM_SignedInStreaming(benchmark::State& state, Platform platform) {
  if (!environment->supports(platform)) return state.SkipWithError("no X server (Xvfb) for the xcb platform");
  const int hold = holdMs();
  const int idleAfter = std::max(0, hold - 30'000);
  const double idleMs = hold - idleAfter;
  for (auto _ : state) {
    const auto bare = environment->bare(platform, hold, idleAfter);
    auto home = environment->freshHome();
    QStringList args = environment->clientArgs(home->path(), true, 25, hold);
    args << QStringLiteral("--idle-after-ms") << QString::number(idleAfter);
    const auto client = environment->run(platform, args, home->path(), hold);
    const auto bareKb = static_cast<qint64>(bare.values.value(QStringLiteral("rss-kb")));
    const auto clientKb = static_cast<qint64>(client.values.value(QStringLiteral("rss-kb")));
    if (!bare.ok || !client.ok || bareKb <= 0 || clientKb <= 0) return state.SkipWithError("probe failed");
    state.SetIterationTime(hold / 1000.0);
    state.counters["bare_rss_MB"] = bareKb / 1024.0;
    state.counters["client_rss_MB"] = clientKb / 1024.0;
    state.counters["client_to_bare"] = static_cast<double>(clientKb) / static_cast<double>(bareKb);
    state.counters["bare_cpu_pct"] = 100.0 * bare.values.value(QStringLiteral("cpu-ms")) / idleMs;
    state.counters["client_cpu_pct"] = 100.0 * client.values.value(QStringLiteral("cpu-ms")) / idleMs;
  }
}

// Keeps `cores` cores busy (threads spinning at normal priority) while it lives:
// other programs using the machine.
class BusyCores {
 public:
  explicit BusyCores(int cores) {
    for (int i = 0; i < cores; ++i) {
      threads_.emplace_back([this] {
        unsigned long long spins = 0;
        while (!stop_.load(std::memory_order_relaxed)) ++spins;
        sink_ += spins;
      });
    }
  }
  ~BusyCores() {
    stop_ = true;
    for (auto& thread : threads_) thread.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<unsigned long long> sink_{0};
  std::vector<std::thread> threads_;
};

// Signed in, from the trade tab's DEPOSIT to the gateway's page in the run's first
// browser (its files read from disk, dropBrowserFromPageCache), the deposit page's submit pressed as soon as its
// amounts are in (0) or after a trader's few seconds on it: the interface thread's longest stall (the median and the
// worst of the runs), beside the bare window's over as long a hold. The second
// argument is the number of cores kept busy meanwhile (BusyCores).
void BM_PaymentPageStall(benchmark::State& state, Platform platform) {
  if (!environment->supports(platform)) return state.SkipWithError("no X server (Xvfb) for the xcb platform");
  const auto pauseMs = static_cast<int>(state.range(0));
  const BusyCores busy(static_cast<int>(state.range(1)));
  std::vector<double> clientStalls;
  std::vector<double> bareStalls;
  std::vector<double> openMs;
  double browsers = 0;
  for (auto _ : state) {
    dropBrowserFromPageCache();
    auto home = environment->freshHome();
    QStringList args = environment->clientArgs(home->path(), true, 0, 0);
    args << QStringLiteral("--open-payment") << QStringLiteral("--deposit-pause-ms") << QString::number(pauseMs);
    const auto client = environment->run(platform, args, home->path(), 0);
    const double opened = client.values.value(QStringLiteral("payment-open-ms"));
    const auto bare = environment->bare(platform, static_cast<int>(opened) + 1000, 0, true);
    if (!client.ok || !client.values.contains(QStringLiteral("payment-stall-ms")) ||
        !bare.values.contains(QStringLiteral("longest-stall-ms"))) {
      return state.SkipWithError("probe failed");
    }
    state.SetIterationTime(opened / 1000.0);
    clientStalls.push_back(client.values.value(QStringLiteral("payment-stall-ms")));
    bareStalls.push_back(bare.values.value(QStringLiteral("longest-stall-ms")));
    openMs.push_back(opened);
    browsers += client.values.value(QStringLiteral("payment-browser"));
  }
  state.counters["client_stall_ms"] = median(clientStalls);
  state.counters["client_worst_stall_ms"] = clientStalls.empty() ? 0 : *std::ranges::max_element(clientStalls);
  state.counters["bare_stall_ms"] = median(bareStalls);
  state.counters["open_ms"] = median(openMs);
  state.counters["browsers_built"] = browsers;
}

// Signed in, with a trader's history behind the account (seedHistory: a day's
// trades, months of deposits) and the chart and history tabs opened, through the payment page until the simulated
// deposit settles and the deposit page shows "Deposit Completed", then Escape on it `escape_after_ms` after it showed
// (qv_app_probe --escape-completed): the interface thread's longest stall over the next 1.5 s (the median and the worst
// of the runs, each run's on the standard error), beside the bare window's over a hold as long. A run whose walk does
// not reach the dialog, or whose Escape does not close it, ends the benchmark with an error. The second argument is the
// number of cores kept busy (BusyCores).
void BM_DepositCompletedEscapeStall(benchmark::State& state, Platform platform) {
  if (!environment->supports(platform)) return state.SkipWithError("no X server (Xvfb) for the xcb platform");
  constexpr int kWatchMs = 1500;
  constexpr int kTrades = 200;
  constexpr int kDeposits = 100;
  environment->seedHistory(kTrades, kDeposits);
  const auto afterMs = static_cast<int>(state.range(0));
  const BusyCores busy(static_cast<int>(state.range(1)));
  std::vector<double> clientStalls;
  std::vector<double> bareStalls;
  for (auto _ : state) {
    auto home = environment->freshHome();
    QStringList args = environment->clientArgs(home->path(), true, 0, 0);
    // The trader's day: the chart and history tabs were opened before the deposit.
    args << QStringLiteral("--visit-tabs") << QStringLiteral("chart,history") << QStringLiteral("--escape-completed")
         << QStringLiteral("--escape-after-ms") << QString::number(afterMs);
    const auto client = environment->run(platform, args, home->path(), 0);
    const auto bare = environment->bare(platform, kWatchMs, 0, true);
    if (!client.ok || !client.values.contains(QStringLiteral("escape-stall-ms"))) {
      return state.SkipWithError("the walk did not reach \"Deposit Completed\" or Escape did not close it");
    }
    if (!bare.ok || !bare.values.contains(QStringLiteral("longest-stall-ms"))) {
      return state.SkipWithError("bare window probe failed");
    }
    const double stall = client.values.value(QStringLiteral("escape-stall-ms"));
    clientStalls.push_back(stall);
    bareStalls.push_back(bare.values.value(QStringLiteral("longest-stall-ms")));
    std::fprintf(stderr, "escape run %zu: client %.1f ms, bare %.1f ms\n", clientStalls.size(), stall,
                 bareStalls.back());
    state.SetIterationTime(stall / 1000.0);
  }
  state.counters["client_stall_ms"] = median(clientStalls);
  state.counters["client_worst_stall_ms"] = clientStalls.empty() ? 0 : *std::ranges::max_element(clientStalls);
  state.counters["bare_stall_ms"] = median(bareStalls);
  state.counters["bare_worst_stall_ms"] = bareStalls.empty() ? 0 : *std::ranges::max_element(bareStalls);
}

// Signed in, 25 symbols streaming on the quotes tab: processor time over the last
// 30 s of a 40 s hold and memory at its end, before the run's first payment page
// and again after it closed (qv_app_probe --payment-round-trip), beside the bare
// window over a hold as long.
void BM_PaymentPageFootprint(benchmark::State& state, Platform platform) {
  if (!environment->supports(platform)) return state.SkipWithError("no X server (Xvfb) for the xcb platform");
  constexpr int kHoldMs = 40'000;
  constexpr int kIdleMs = 30'000;
  for (auto _ : state) {
    dropBrowserFromPageCache();
    const auto bare = environment->bare(platform, kHoldMs, kHoldMs - kIdleMs);
    auto home = environment->freshHome();
    QStringList args = environment->clientArgs(home->path(), true, 25, kHoldMs);
    args << QStringLiteral("--payment-round-trip") << QStringLiteral("--idle-after-ms")
         << QString::number(kHoldMs - kIdleMs);
    const auto client = environment->run(platform, args, home->path(), 3 * kHoldMs);
    const auto bareKb = bare.values.value(QStringLiteral("rss-kb"));
    const auto beforeKb = client.values.value(QStringLiteral("before-rss-kb"));
    const auto afterKb = client.values.value(QStringLiteral("after-rss-kb"));
    if (!bare.ok || !client.ok || bareKb <= 0 || beforeKb <= 0 || afterKb <= 0) {
      return state.SkipWithError("probe failed");
    }
    state.SetIterationTime(2.0 * kHoldMs / 1000.0);
    state.counters["bare_rss_MB"] = bareKb / 1024.0;
    state.counters["bare_cpu_pct"] = 100.0 * bare.values.value(QStringLiteral("cpu-ms")) / kIdleMs;
    state.counters["before_rss_MB"] = beforeKb / 1024.0;
    state.counters["before_cpu_pct"] = 100.0 * client.values.value(QStringLiteral("before-cpu-ms")) / kIdleMs;
    state.counters["after_rss_MB"] = afterKb / 1024.0;
    state.counters["after_cpu_pct"] = 100.0 * client.values.value(QStringLiteral("after-cpu-ms")) / kIdleMs;
    state.counters["after_to_before_rss"] = afterKb / beforeKb;
    state.counters["browsers_built"] = client.values.value(QStringLiteral("payment-browser"));
  }
}

}  // namespace

#define QV_FOOTPRINT_BENCHMARK(name, iterations)          \
  BENCHMARK_CAPTURE(name, offscreen, Platform::offscreen) \
      ->UseManualTime()                                   \
      ->Unit(benchmark::kMillisecond)                     \
      ->Iterations(iterations);                           \
  BENCHMARK_CAPTURE(name, xcb, Platform::xcb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iterations)

QV_FOOTPRINT_BENCHMARK(BM_FirstWindow, 15);
QV_FOOTPRINT_BENCHMARK(BM_HomeShellCachedState, 3);
QV_FOOTPRINT_BENCHMARK(BM_ResidentMemorySignedOut, 3);
QV_FOOTPRINT_BENCHMARK(BM_SignedInStreaming, 1);
// The desktop's only: the headless platform draws no browser.
BENCHMARK_CAPTURE(BM_PaymentPageStall, xcb, Platform::xcb)
    ->ArgNames({"pause_ms", "busy_cores"})
    ->Args({0, 0})
    ->Args({3000, 0})
    ->Args({0, 4})
    ->Args({3000, 4})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_PaymentPageFootprint, xcb, Platform::xcb)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Last: it leaves a history behind the demo user (seedHistory).
BENCHMARK_CAPTURE(BM_DepositCompletedEscapeStall, xcb, Platform::xcb)
    ->ArgNames({"escape_after_ms", "busy_cores"})
    ->Args({0, 0})
    ->Args({300, 0})
    ->Args({300, 4})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  dropFromPageCache(besideThisProgram(QStringLiteral("qv_app_probe")));
  dropFromPageCache(besideThisProgram(QStringLiteral("qv_bare_window")));
  Environment env;
  environment = &env;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
