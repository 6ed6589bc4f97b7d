// The lines a probe process prints for bench_app_footprint, one per reading:
//   first-window <epoch ms>   when the first widget starts to paint
//   first-frame <epoch ms>    when that first frame is painted whole (every
//                             widget in it, images decoded at paint time too)
//   rss-kb <kilobytes>        resident memory at the end of the hold time
//   cpu-ms <milliseconds>     processor time used during the hold time, from
//                             `idleAfterMs` into it (the start-up settled)
//   app-object <epoch ms>     when the application object exists (libraries
//                             loaded, platform set up): the rest of the time to
//                             the first window is the program's own
//   longest-stall-ms <ms>     with stalls watched: the longest the interface
//                             thread went without serving a 1 ms timer in the hold
// Shared by the client probe and the bare window, so both are read the same way.
// With QV_PROBE_SMAPS=<folder> a probe also leaves its memory map at the reading
// (<folder>/<program>-<pid>.smaps) to see which mappings the memory is in.
#pragma once

#include <sys/resource.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

namespace probe {

inline void report(const char* what, qint64 value) {
  std::printf("%s %lld\n", what, static_cast<long long>(value));
  std::fflush(stdout);
}

// Milliseconds since the epoch to a hundredth: whole milliseconds hide the few
// milliseconds a start-up change moves.
inline double epochMillis() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

inline void reportNow(const char* what) {
  std::printf("%s %.2f\n", what, epochMillis());
  std::fflush(stdout);
}

inline qint64 residentKilobytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  }
  return -1;
}

// User and system time of the whole process, all threads.
inline qint64 processorMillis() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return -1;
  const auto ms = [](const timeval& t) { return static_cast<qint64>(t.tv_sec) * 1000 + t.tv_usec / 1000; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

inline bool& firstFrameShown() {
  static bool shown = false;
  return shown;
}

// What the hold left to do when it ended before the first frame was whole.
inline std::function<void()>& endAfterFirstFrame() {
  static std::function<void()> end;
  return end;
}

// Reports the first paint of any widget once: the first frame on screen (the
// window itself gets no paint event when its children cover it).
class FirstPaintWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!seen_ && event->type() == QEvent::Paint) {
      seen_ = true;
      reportNow("first-window");
      // The rest of the frame's widgets paint within the same turn of the event loop.
      QTimer::singleShot(0, [] {
        reportNow("first-frame");
        firstFrameShown() = true;
        if (auto end = std::exchange(endAfterFirstFrame(), {})) end();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

// The longest time the interface thread went without serving a 1 ms timer while
// watched: how long the window (and every socket's frames) stood still.
class StallWatch : public QObject {
 public:
  // The name of its timer, whose events a probe can tell from the others.
  static constexpr const char* kTimerName = "stall-watch";

  StallWatch() {
    timer_.setObjectName(QLatin1String(kTimerName));
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
  }
  void start() {
    longest_ = 0;
    last_ = epochMillis();
    timer_.start();
  }
  void stop() {
    tick();
    timer_.stop();
  }
  double longestMs() const { return longest_; }

 private:
  void tick() {
    const double now = epochMillis();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }

  QTimer timer_;
  double last_ = 0;
  double longest_ = 0;
};

// Copies /proc/self/smaps where QV_PROBE_SMAPS says, before the reading ends the program.
inline void keepMemoryMap() {
  const QString folder = qEnvironmentVariable("QV_PROBE_SMAPS");
  if (folder.isEmpty()) return;
  QFile map(QStringLiteral("/proc/self/smaps"));
  if (!map.open(QIODevice::ReadOnly)) return;
  const QByteArray text = map.readAll();
  QDir().mkpath(folder);
  QFile out(QDir(folder).filePath(QStringLiteral("%1-%2.smaps")
                                      .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
                                      .arg(QCoreApplication::applicationPid())));
  if (out.open(QIODevice::WriteOnly)) out.write(text);
}

// Holds for `holdMs`, then reports the memory and the processor time used from
// `idleAfterMs` into the hold (and the longest stall in it when `watchStalls`),
// and ends the program.
inline void holdThenReport(int holdMs, int idleAfterMs = 0, bool watchStalls = false) {
  auto cpuAtStart = std::make_shared<qint64>(processorMillis());
  std::shared_ptr<StallWatch> stalls;
  if (watchStalls) {
    stalls = std::make_shared<StallWatch>();
    stalls->start();
  }
  if (idleAfterMs > 0) {
    QTimer::singleShot(idleAfterMs, qApp, [cpuAtStart] { *cpuAtStart = processorMillis(); });
  }
  QTimer::singleShot(holdMs, qApp, [cpuAtStart, stalls] {
    auto end = [cpuAtStart, stalls] {
      if (stalls) {
        stalls->stop();
        std::printf("longest-stall-ms %.2f\n", stalls->longestMs());
      }
      report("cpu-ms", processorMillis() - *cpuAtStart);
      report("rss-kb", residentKilobytes());
      keepMemoryMap();
      QCoreApplication::exit(0);
    };
    // A hold of zero would otherwise end the program before the first frame is whole.
    if (firstFrameShown()) {
      end();
    } else {
      endAfterFirstFrame() = end;
    }
  });
}

}  // namespace probe
