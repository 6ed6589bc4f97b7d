#include "core/vector_state_test.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include "core/async/worker_thread.h"
#include "core/utils/vector_state.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

using namespace qv;

namespace {

#if defined(__x86_64__)
// Whether the processor reports which register states are in use (XGETBV with
// ECX = 1), and has AVX to leave them in use.
bool stateReadable() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__builtin_cpu_supports("avx") || __get_cpuid_max(0, nullptr) < 0xd) return false;
  __cpuid_count(0xd, 1, a, b, c, d);
  return (a & (1u << 2)) != 0;
}

// Whether the upper halves of ymm0..15 are in use (a dirty state).
bool upperInUse() {
  unsigned lo = 0, hi = 0;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
  return (lo & (1u << 2)) != 0;
}

// What a 256-bit routine that returns without vzeroupper leaves behind.
void dirtyUpper() {
  alignas(32) static const double values[4] = {1, 2, 3, 4};
  __asm__ volatile("vmovapd %0, %%ymm1" : : "m"(values) : "xmm1");
}
#else
bool stateReadable() {
  return false;
}
bool upperInUse() {
  return false;
}
void dirtyUpper() {}
#endif

// Reads the state first thing when an event reaches it.
class StateAtEvent : public QObject {
 public:
  bool event(QEvent* e) override {
    dirty = upperInUse();
    return QObject::event(e);
  }
  bool dirty = false;
};

}  // namespace

void VectorStateTest::eventsStartFromACleanState() {
  if (!stateReadable()) QSKIP("this processor does not report its vector register state");
  dirtyUpper();
  QVERIFY(upperInUse());
  clearUpperVectorState();
  QVERIFY(!upperInUse());

  // Installed twice, it filters once; an event sent after a routine left the state
  // dirty reaches its object with the state clean.
  auto& app = *QCoreApplication::instance();
  clearUpperVectorStateBeforeEachEvent(app);
  clearUpperVectorStateBeforeEachEvent(app);
  QCOMPARE(app.findChildren<QObject*>(QStringLiteral("qvVectorStateFilter"), Qt::FindDirectChildrenOnly).size(), 1);
  StateAtEvent target;
  QEvent event(QEvent::User);
  dirtyUpper();
  QCoreApplication::sendEvent(&target, &event);
  QVERIFY(!target.dirty);
}

void VectorStateTest::workerTasksStartFromACleanState() {
  if (!stateReadable()) QSKIP("this processor does not report its vector register state");
  // One pool thread: a task that leaves the state dirty, as a Qt routine would, then a
  // task handed over by runOnWorkerThread on the same thread.
  QThreadPool* pool = QThreadPool::globalInstance();
  const int threads = pool->maxThreadCount();
  pool->waitForDone();  // no idle thread left either
  pool->setMaxThreadCount(1);
  QThread* dirtied = nullptr;
  pool->start([&dirtied] {
    dirtied = QThread::currentThread();
    dirtyUpper();
  });
  auto reading = runOnWorkerThread([] { return std::pair{QThread::currentThread(), upperInUse()}; });
  reading.waitForFinished();
  const auto [thread, dirty] = reading.result()->take();
  pool->setMaxThreadCount(threads);
  QCOMPARE(thread, dirtied);
  QVERIFY(!dirty);
}
