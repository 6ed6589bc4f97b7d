#pragma once
// Time and timers behind one interface, so timing rules (debounce, periodic
// refreshes, quiet periods) are tested by moving a manual clock instead of sleeping.

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <memory>
#include <vector>

namespace qv {

class ClockTimer : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // Starts (or restarts) the timer; a running timer is rescheduled.
  virtual void start(qint64 intervalMs, bool singleShot) = 0;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;

 signals:
  void timeout();
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since the Unix epoch.
  virtual qint64 nowMs() const = 0;
  virtual std::unique_ptr<ClockTimer> createTimer() = 0;

  QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }
  // Completes after `ms` on this clock.
  QCoro::Task<void> delay(qint64 ms);
  // Runs `action` once after `ms`; the returned timer owns the wait (drop it to cancel).
  std::unique_ptr<ClockTimer> singleShot(qint64 ms, QObject* context, std::function<void()> action);

  // The wall clock with Qt timers; one instance for the process.
  static Clock& system();
};

class SystemClock : public Clock {
 public:
  qint64 nowMs() const override;
  std::unique_ptr<ClockTimer> createTimer() override;
};

// A clock that only moves when told to. Timers due within an advance fire in
// time order with the clock set to their due time.
class ManualClock : public Clock {
 public:
  explicit ManualClock(qint64 startMs = 1'700'000'000'000LL) : now_(startMs) {}
  ~ManualClock() override;
  qint64 nowMs() const override { return now_; }
  std::unique_ptr<ClockTimer> createTimer() override;

  void advance(qint64 ms);
  void setNow(qint64 ms) { now_ = ms; }
  int activeTimers() const;

 private:
  friend class ManualTimer;
  void detach(class ManualTimer* timer);
  qint64 now_;
  std::vector<class ManualTimer*> timers_;
};

}  // namespace qv
