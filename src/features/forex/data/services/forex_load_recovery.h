#pragma once
// The terminal's loads that the screens wait for (the trading accounts and the
// active account's markets): when one fails, what the waiting screens show, and
// when it is asked for again. A failed load is tried again after 1 s, then 2, 4,
// 8 ... up to 60 s between tries, until one succeeds; a screen's retry button tries
// at once. Sign-out stops it.
//
//   const ForexLoadRecovery& r = session.loadRecovery();
//   if (r.error()) showErrorWithRetry(*r.error());  // connect to changed()

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/async/retry_schedule.h"

namespace qv {

class Clock;

enum class ForexLoad { accounts, markets };

class ForexLoadRecovery : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kFirstPauseMs = RetrySchedule::kFirstPauseMs;
  static constexpr qint64 kLongestPauseMs = RetrySchedule::kLongestPauseMs;

  // `retry` asks again for the failing loads (the accounts load brings the markets with it).
  using Retry = std::function<void(bool accounts, bool markets)>;
  ForexLoadRecovery(Clock& clock, Retry retry, QObject* parent = nullptr);
  ~ForexLoadRecovery() override;

  // A load failed with `message`: shown, and tried again after the next pause.
  void failed(ForexLoad load, const QString& message);
  // A load succeeded: it is no longer shown; with none left failing the pauses start over.
  void succeeded(ForexLoad load);
  // The screen's retry button: the failed loads are asked for now.
  void retryNow();
  // Sign-out: nothing is shown or tried again until the next failure.
  void stop();

  // What the waiting screens show; none while no load is failing.
  std::optional<QString> error() const;
  bool isFailing(ForexLoad load) const {
    return (load == ForexLoad::accounts ? accountsError_ : marketsError_).has_value();
  }
  // The pause before the next try; none when no try is planned.
  std::optional<qint64> nextPauseMs() const { return schedule_->nextPauseMs(); }
  // Failures in a row since the last success.
  int failuresInRow() const { return schedule_->failuresInRow(); }

 signals:
  void changed();

 private:
  void retryFailed();

  std::optional<QString>& errorOf(ForexLoad load) {
    return load == ForexLoad::accounts ? accountsError_ : marketsError_;
  }

  Retry retry_;
  RetrySchedule* schedule_;  // a child
  std::optional<QString> accountsError_;
  std::optional<QString> marketsError_;
};

}  // namespace qv
