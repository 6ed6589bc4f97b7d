// What a long event of the interface thread was spent on. While one event keeps
// the thread `kSampleAfterMs` or longer, a watcher thread signals it every
// `kSampleEveryMs` and the handler keeps the thread's frames. A thread blocked in
// the kernel (a disk flush) takes the signal as the call returns, so its sample
// still names the call it waited in. Around each event it also reads the thread's
// processor time and how often it waited (blocked) or was put aside for other work
// (preempted), how long it waited for a processor while it could run (queued)
// and how many of its pages it had to read from the disk: a long event that
// barely ran was kept off the processor, by a wait or by other work. A stall
// between events (the event loop's own time) is told and sampled the same way.
// The frames are named once the watch is over (describe()): shared libraries'
// symbols through the dynamic linker, the program's own through addr2line on its
// symbol file (<program>.debug beside a Release program, else the program).
#pragma once

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStringList>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <map>
#include <thread>
#include <vector>

namespace probe {

class StallSampler {
 public:
  static constexpr int kSampleAfterMs = 40;
  static constexpr int kSampleEveryMs = 20;

  // What one event cost the thread.
  struct Cost {
    double cpuMs = 0;
    long waits = 0;       // voluntary switches: the thread blocked
    long preempted = 0;   // involuntary switches: other work ran instead
    long pageReads = 0;   // major page faults: pages read from the disk
    double queuedMs = 0;  // runnable, waiting for a processor
  };
  // A time the thread spent between two events, the loop's own.
  struct Gap {
    double ms = 0;
    double atMs = 0;  // after watch() began
    quint64 tag = 0;  // for describe()
    Cost cost;
  };

  StallSampler() : thread_(pthread_self()), schedstat_(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {
    void* warm[4];
    backtrace(warm, 4);  // loads the unwinder now, not inside the handler
    instance() = this;
    struct sigaction action {};
    action.sa_handler = &StallSampler::onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber(), &action, nullptr);
    watcher_ = std::thread([this] { watch(); });
  }
  ~StallSampler() {
    stop_ = true;
    watcher_.join();
    signal(signalNumber(), SIG_IGN);
    instance() = nullptr;
    if (schedstat_ >= 0) ::close(schedstat_);
  }
  StallSampler(const StallSampler&) = delete;
  StallSampler& operator=(const StallSampler&) = delete;

  // Samples while on (a watch), from the interface thread; on again starts a new watch.
  void watch(bool on) {
    if (on) {
      gaps_.clear();
      originNs_ = monotonicNs();
      leftNs_.store(originNs_, std::memory_order_relaxed);
    }
    watching_.store(on, std::memory_order_release);
  }
  // The watch's gaps of `kGapMs` or more.
  const QList<Gap>& gaps() const { return gaps_; }

  // Around one event of the interface thread; enter() gives the event's number
  // (a tag for describe()).
  quint64 enter() {
    const qint64 now = monotonicNs();
    const qint64 left = leftNs_.load(std::memory_order_relaxed);
    readUsage(startUsage_);
    if (watching_.load(std::memory_order_relaxed) && now - left >= kGapMs * 1'000'000LL) {
      gaps_.append({(now - left) / 1e6, (left - originNs_) / 1e6, gapTag_.load(std::memory_order_relaxed),
                    costBetween(leftUsage_, startUsage_)});
    }
    startedNs_.store(monotonicNs(), std::memory_order_relaxed);
    const quint64 number = ++events_;
    current_.store(number, std::memory_order_release);
    return number;
  }
  Cost leave() {
    readUsage(leftUsage_);
    gapTag_.store(kGapTag | events_, std::memory_order_relaxed);
    current_.store(0, std::memory_order_release);
    leftNs_.store(monotonicNs(), std::memory_order_relaxed);
    return costBetween(startUsage_, leftUsage_);
  }

  // The stacks sampled in the event or gap `tag`, the most frequent first: a line
  // "<n> of <m> samples:" and then its frames, leaf first, up to the event's
  // dispatch. Empty when it was not sampled.
  QStringList describe(quint64 tag) {
    const quint64 number = tag;
    std::map<std::vector<void*>, int> stacks;
    int total = 0;
    const int count = std::min(next_.load(), kMaxSamples);
    for (int i = 0; i < count; ++i) {
      const Sample& s = samples_[static_cast<size_t>(i)];
      if (!s.ready.load(std::memory_order_acquire) || s.event != number) continue;
      ++stacks[std::vector<void*>(s.frames.begin(), s.frames.begin() + s.count)];
      ++total;
    }
    std::vector<std::pair<int, const std::vector<void*>*>> ranked;
    for (const auto& [frames, n] : stacks) ranked.emplace_back(n, &frames);
    std::ranges::sort(ranked, std::greater<>{}, &std::pair<int, const std::vector<void*>*>::first);
    QStringList lines;
    for (const auto& [n, frames] : ranked) {
      lines.append(QStringLiteral("%1 of %2 samples:").arg(n).arg(total));
      for (const QString& frame : named(*frames)) lines.append(QStringLiteral("  ") + frame);
    }
    return lines;
  }

 private:
  static constexpr int kMaxSamples = 512;
  static constexpr int kMaxFrames = 64;
  // The handler's own frame and the signal trampoline come first.
  static constexpr int kHandlerFrames = 2;
  // Gaps this long are kept; samples in a gap carry this bit and the number of the event before.
  static constexpr int kGapMs = 15;
  static constexpr quint64 kGapTag = quint64(1) << 63;

  struct Sample {
    std::atomic<bool> ready{false};
    quint64 event = 0;
    int count = 0;
    std::array<void*, kMaxFrames> frames{};
  };
  struct Usage {
    qint64 cpuNs = 0;
    long waits = 0;
    long preempted = 0;
    long pageReads = 0;
    qint64 queuedNs = 0;
  };
  static Cost costBetween(const Usage& from, const Usage& to) {
    return {(to.cpuNs - from.cpuNs) / 1e6, to.waits - from.waits, to.preempted - from.preempted,
            to.pageReads - from.pageReads, (to.queuedNs - from.queuedNs) / 1e6};
  }

  static int signalNumber() { return SIGRTMIN + 4; }
  static StallSampler*& instance() {
    static StallSampler* sampler = nullptr;
    return sampler;
  }
  static qint64 monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  }
  void readUsage(Usage& usage) const {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    usage.cpuNs = qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    rusage r{};
    getrusage(RUSAGE_THREAD, &r);
    usage.waits = r.ru_nvcsw;
    usage.preempted = r.ru_nivcsw;
    usage.pageReads = r.ru_majflt;
    // "<ns on a processor> <ns waiting for one> <slices>"
    char text[96] = {};
    if (schedstat_ >= 0 && ::pread(schedstat_, text, sizeof text - 1, 0) > 0) {
      char* end = nullptr;
      std::strtoll(text, &end, 10);
      usage.queuedNs = std::strtoll(end, nullptr, 10);
    }
  }

  static void onSignal(int) {
    StallSampler* self = instance();
    if (!self) return;
    quint64 event = self->current_.load(std::memory_order_acquire);
    if (event == 0) event = self->gapTag_.load(std::memory_order_relaxed);
    const int index = self->next_.fetch_add(1);
    if (index >= kMaxSamples) return;
    Sample& s = self->samples_[static_cast<size_t>(index)];
    s.event = event;
    s.count = backtrace(s.frames.data(), kMaxFrames);
    s.ready.store(true, std::memory_order_release);
  }

  void watch() {
    qint64 signalledNs = 0;
    while (!stop_.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!watching_.load(std::memory_order_acquire)) continue;
      const qint64 now = monotonicNs();
      // In an event since it began, else in the loop since the last one ended.
      const qint64 since = current_.load(std::memory_order_acquire) != 0 ? startedNs_.load(std::memory_order_relaxed)
                                                                         : leftNs_.load(std::memory_order_relaxed);
      const qint64 ran = now - since;
      if (ran < kSampleAfterMs * 1'000'000LL || now - signalledNs < kSampleEveryMs * 1'000'000LL) continue;
      signalledNs = now;
      pthread_kill(thread_, signalNumber());
    }
  }

  // "function (library)" per frame, leaf first, ending at the event's dispatch.
  static QStringList named(const std::vector<void*>& frames) {
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    QString symbols = self + QStringLiteral(".debug");
    if (!QFileInfo::exists(symbols)) symbols = self;
    QStringList names;
    QStringList ownOffsets;
    QList<int> ownAt;
    for (size_t i = kHandlerFrames; i < frames.size(); ++i) {
      Dl_info info{};
      // A return address points past its call: one byte back is inside it.
      void* at = static_cast<char*>(frames[i]) - (i > kHandlerFrames ? 1 : 0);
      if (!dladdr(at, &info) || !info.dli_fname) {
        names.append(QStringLiteral("?"));
        continue;
      }
      const QString library = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
      if (library == self) {
        ownOffsets.append(QStringLiteral("0x%1").arg(quintptr(at) - quintptr(info.dli_fbase), 0, 16));
        ownAt.append(static_cast<int>(names.size()));
        names.append(QString());
        continue;
      }
      QString function = info.dli_sname ? demangled(info.dli_sname) : QStringLiteral("?");
      names.append(QStringLiteral("%1 (%2)").arg(function, QFileInfo(library).fileName()));
    }
    const QStringList own = addr2line(symbols, ownOffsets);
    for (int i = 0; i < ownAt.size(); ++i) names[ownAt[i]] = own.value(i, QStringLiteral("?"));
    QStringList kept;
    for (const QString& name : names) {
      if (name.contains(QLatin1String("ProbeApplication::notify")) ||
          name.contains(QLatin1String("QCoreApplication::notifyInternal2"))) {
        break;
      }
      kept.append(name);
    }
    return kept;
  }

  static QString demangled(const char* name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString text = status == 0 && out ? QString::fromLatin1(out) : QString::fromLatin1(name);
    std::free(out);
    return text;
  }

  // One line per offset: the functions inlined there, innermost first, joined by " < ".
  static QStringList addr2line(const QString& file, const QStringList& offsets) {
    QStringList lines;
    if (offsets.isEmpty()) return lines;
    QProcess tool;
    tool.start(QStringLiteral("addr2line"),
               QStringList{QStringLiteral("-a"), QStringLiteral("-C"), QStringLiteral("-f"), QStringLiteral("-i"),
                           QStringLiteral("-e"), file} +
                   offsets);
    if (!tool.waitForFinished(30'000)) return lines;
    QStringList functions;
    const auto flush = [&] {
      if (!functions.isEmpty()) lines.append(functions.join(QStringLiteral(" < ")));
      functions.clear();
    };
    // Per offset: its line, then a function line and a place line for each function inlined there.
    bool functionNext = false;
    for (const QString& line : QString::fromLocal8Bit(tool.readAllStandardOutput()).split(u'\n')) {
      if (line.startsWith(QLatin1String("0x"))) {
        flush();
        functionNext = true;
        continue;
      }
      if (functionNext && !line.isEmpty()) {
        functions.append(line.size() > 160 ? line.left(160) + QStringLiteral("...") : line);
      }
      functionNext = !functionNext;
    }
    flush();
    return lines;
  }

  pthread_t thread_;
  std::thread watcher_;
  std::atomic<bool> stop_{false};
  std::atomic<quint64> current_{0};
  std::atomic<qint64> startedNs_{0};
  std::atomic<qint64> leftNs_{0};
  Usage leftUsage_;
  int schedstat_ = -1;
  std::atomic<bool> watching_{false};
  std::atomic<quint64> gapTag_{kGapTag};
  qint64 originNs_ = 0;
  QList<Gap> gaps_;
  quint64 events_ = 0;
  Usage startUsage_;
  std::atomic<int> next_{0};
  std::array<Sample, kMaxSamples> samples_;
};

}  // namespace probe
