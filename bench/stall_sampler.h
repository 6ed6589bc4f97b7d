// What a long event of the interface thread was spent on. While one event keeps
// the thread `kSampleAfterMs` or longer, a watcher thread signals it every
// `kSampleEveryMs` and the handler keeps the thread's frames. A thread blocked in
// the kernel (a disk flush) takes the signal as the call returns, so its sample
// still names the call it waited in. Around each event it also reads the thread's
// processor time and how often it waited (blocked) or was put aside for other work
// (preempted): a long event that barely ran was kept off the processor.
// The frames are named once the watch is over (describe()): shared libraries'
// symbols through the dynamic linker, the program's own through addr2line on its
// symbol file (<program>.debug beside a Release program, else the program).
#pragma once

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <sys/resource.h>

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
    long waits = 0;      // voluntary switches: the thread blocked
    long preempted = 0;  // involuntary switches: other work ran instead
  };

  StallSampler() : thread_(pthread_self()) {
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
  }
  StallSampler(const StallSampler&) = delete;
  StallSampler& operator=(const StallSampler&) = delete;

  // Around one event of the interface thread; enter() gives the event's number.
  quint64 enter() {
    readUsage(startUsage_);
    startedNs_.store(monotonicNs(), std::memory_order_relaxed);
    const quint64 number = ++events_;
    current_.store(number, std::memory_order_release);
    return number;
  }
  Cost leave() {
    current_.store(0, std::memory_order_release);
    Usage end;
    readUsage(end);
    return {(end.cpuNs - startUsage_.cpuNs) / 1e6, end.waits - startUsage_.waits,
            end.preempted - startUsage_.preempted};
  }

  // The stacks sampled during event `number`, the most frequent first: a line
  // "<n> of <m> samples:" and then its frames, leaf first, up to the event's
  // dispatch. Empty when the event was not sampled.
  QStringList describe(quint64 number) {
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
  };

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
  static void readUsage(Usage& usage) {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    usage.cpuNs = qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    rusage r{};
    getrusage(RUSAGE_THREAD, &r);
    usage.waits = r.ru_nvcsw;
    usage.preempted = r.ru_nivcsw;
  }

  static void onSignal(int) {
    StallSampler* self = instance();
    if (!self) return;
    const quint64 event = self->current_.load(std::memory_order_acquire);
    if (event == 0) return;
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
      if (current_.load(std::memory_order_acquire) == 0) continue;
      const qint64 now = monotonicNs();
      const qint64 ran = now - startedNs_.load(std::memory_order_relaxed);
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
  quint64 events_ = 0;
  Usage startUsage_;
  std::atomic<int> next_{0};
  std::array<Sample, kMaxSamples> samples_;
};

}  // namespace probe
