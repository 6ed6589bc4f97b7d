#pragma once
// When a failing load is asked for again: 1 s after the first failure, then 2, 4,
// 8 ... up to 60 s between tries, until a try succeeds. A backend that is down for
// a while is not asked every second, and one that is back is asked again soon.
//
//   RetrySchedule retry(clock, [this] { load(); });
//   on failure: retry.failed();  on success: retry.succeeded();  at sign-out: retry.stop();

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace qv {

class Clock;
class ClockTimer;

class RetrySchedule : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kFirstPauseMs = 1'000;
  static constexpr qint64 kLongestPauseMs = 60'000;

  RetrySchedule(Clock& clock, std::function<void()> retry, QObject* parent = nullptr);
  ~RetrySchedule() override;

  // A try failed: the next one comes after the next pause. A try already planned
  // covers this failure too.
  void failed();
  // A try succeeded: nothing is planned and the pauses start over.
  void succeeded();
  // The planned try is dropped (a retry asked for at once); the pauses go on growing.
  void cancelPlanned();
  // Nothing is planned and the pauses start over (sign-out).
  void stop();

  // The pause before the planned try; none when no try is planned.
  std::optional<qint64> nextPauseMs() const { return plannedPauseMs_; }
  bool isPlanned() const { return plannedPauseMs_.has_value(); }
  // Failures in a row since the last success.
  int failuresInRow() const { return failuresInRow_; }

 private:
  std::function<void()> retry_;
  std::unique_ptr<ClockTimer> timer_;
  int failuresInRow_ = 0;
  std::optional<qint64> plannedPauseMs_;
};

}  // namespace qv
