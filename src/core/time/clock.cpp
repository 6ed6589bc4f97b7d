/*
 * Implements the clock interface twice: over QTimer for real time, and over a list of timers that
 * advance() fires by hand. Clock::delay and Clock::singleShot rest on createTimer() alone, so they
 * work on either clock. A manual timer and its clock point at each other without ownership, and
 * whichever is destroyed first unlinks itself from the other.
 */
#include "core/time/clock.h"

#include <QTimer>
#include <algorithm>

#include "core/async/delete_later.h"

namespace qv {

namespace {

class QtClockTimer : public ClockTimer {
 public:
  QtClockTimer() {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ClockTimer::timeout);
  }
  void start(qint64 intervalMs, bool singleShot) override {
    timer_.setSingleShot(singleShot);
    // Clamped because QTimer takes an int here: a negative interval becomes 0, and 3000000000 ms
    // becomes INT_MAX, about 24.8 days.
    timer_.start(static_cast<int>(std::clamp<qint64>(intervalMs, 0, INT_MAX)));
  }
  void stop() override { timer_.stop(); }
  bool isActive() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace

class ManualTimer : public ClockTimer {
 public:
  explicit ManualTimer(ManualClock* clock) : clock_(clock) {}
  ~ManualTimer() override {
    if (clock_) clock_->detach(this);
  }
  void start(qint64 intervalMs, bool singleShot) override {
    interval_ = std::max<qint64>(intervalMs, 0);
    singleShot_ = singleShot;
    due_ = (clock_ ? clock_->nowMs() : 0) + interval_;
    active_ = true;
    // Each start takes a new number, so of two timers due at the same millisecond the one started
    // earlier fires first.
    sequence_ = ++counter_;
  }
  void stop() override { active_ = false; }
  bool isActive() const override { return active_; }

  ManualClock* clock_;
  qint64 interval_ = 0;
  qint64 due_ = 0;
  bool singleShot_ = true;
  bool active_ = false;
  quint64 sequence_ = 0;
  static inline quint64 counter_ = 0;
};

namespace {

// Resumes the awaiting coroutine directly from the timer's signal, so a manual
// clock completes delays inside advance() without an event loop.
struct TimeoutAwaiter {
  ClockTimer* timer;
  QMetaObject::Connection connection;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    connection = QObject::connect(timer, &ClockTimer::timeout, timer, [this, handle] {
      // Disconnect before resuming: the awaiter lives in the coroutine's frame, which may be gone
      // when resume() returns.
      QObject::disconnect(connection);
      handle.resume();
    });
  }
  void await_resume() const noexcept {}
};

}  // namespace

QCoro::Task<void> Clock::delay(qint64 ms) {
  // The timer may still be inside its own signal when this coroutine ends: delete it later.
  std::unique_ptr<ClockTimer, DeleteLater> timer(createTimer().release());
  timer->start(ms, true);
  co_await TimeoutAwaiter{timer.get(), {}};
}

std::unique_ptr<ClockTimer> Clock::singleShot(qint64 ms, QObject* context, std::function<void()> action) {
  auto timer = createTimer();
  // The connection ends with the context object, so the action cannot run once that is destroyed,
  // even if the timer is still held.
  QObject::connect(timer.get(), &ClockTimer::timeout, context, std::move(action));
  timer->start(ms, true);
  return timer;
}

Clock& Clock::system() {
  static SystemClock clock;
  return clock;
}

qint64 SystemClock::nowMs() const {
  return QDateTime::currentMSecsSinceEpoch();
}

std::unique_ptr<ClockTimer> SystemClock::createTimer() {
  return std::make_unique<QtClockTimer>();
}

ManualClock::~ManualClock() {
  for (auto* t : timers_) t->clock_ = nullptr;
}

std::unique_ptr<ClockTimer> ManualClock::createTimer() {
  auto timer = std::make_unique<ManualTimer>(this);
  timers_.push_back(timer.get());
  return timer;
}

void ManualClock::detach(ManualTimer* timer) {
  std::erase(timers_, timer);
}

int ManualClock::activeTimers() const {
  return static_cast<int>(std::count_if(timers_.begin(), timers_.end(), [](auto* t) { return t->active_; }));
}

void ManualClock::advance(qint64 ms) {
  const qint64 target = now_ + ms;
  for (;;) {
    ManualTimer* next = nullptr;
    // Searched afresh after each firing, since a handler may add, stop or delete timers.
    for (auto* t : timers_) {
      if (!t->active_ || t->due_ > target) continue;
      if (!next || t->due_ < next->due_ || (t->due_ == next->due_ && t->sequence_ < next->sequence_)) next = t;
    }
    if (!next) break;
    // setNow() may have moved the clock past a due time; taking the maximum keeps it from stepping
    // back.
    now_ = std::max(now_, next->due_);
    if (next->singleShot_) {
      next->active_ = false;
    } else {
      // Started at 0 with interval 100, advance(250) fires at 100 and 200 and leaves the next due
      // time at 300. The minimum step of 1 keeps a zero interval from looping here forever.
      next->due_ += std::max<qint64>(next->interval_, 1);
    }
    // The handler may delete the timer or start others; nothing here touches it afterwards.
    emit next->timeout();
  }
  now_ = target;
}

}  // namespace qv
