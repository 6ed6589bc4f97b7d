#pragma once
// One status poll per deposit. The payment page, the deposit page's funding
// tracker and the profile tab's tracker may all follow the same deposit at once;
// its status is still read by one 4 s cycle, whose answers every follower hears,
// and never again once the backend gave it a final status.
//
//   std::shared_ptr<DepositStatusPolls> polls = DepositStatusPolls::of(service, clock);
//   watch_ = polls->watch({"epayme", reference}, DepositStatusPolls::FirstRead::now);
//   connect(watch_.get(), &DepositStatusWatch::answered, this, &Page::onStatus);
//
// A deposit's cycle runs while someone follows it: the first follower starts it,
// later ones join it, the last one to leave stops it. One read of a deposit is
// out at a time: the cycle's next read goes 4 s after the last answer (or
// failure), and a read asked for meanwhile joins the one under way, so a backend
// slower than the period is never asked twice at once. A final status ends the
// deposit's reads, whichever route brought it (a status read or a cancel).

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <unordered_map>

#include "core/async/shared_task.h"
#include "core/json/json_reader.h"

namespace qv {

class Clock;
class ClockTimer;
class ForexService;
class DepositStatusPolls;

// A deposit as the status routes know it.
struct DepositKey {
  QString gateway;  // "epayme" or "coinsbuy"
  QString reference;
  bool operator==(const DepositKey&) const = default;
};

// Following one deposit: its status answers arrive here while the watch lives.
class DepositStatusWatch : public QObject {
  Q_OBJECT
 public:
  ~DepositStatusWatch() override;
  const DepositKey& deposit() const { return key_; }

 signals:
  // Each answer to a read of the deposit's status, whoever's turn sent it.
  void answered(const qv::Json& answer);
  // A read of the deposit's status went out.
  void readStarted();

 private:
  friend class DepositStatusPolls;
  DepositStatusWatch(std::shared_ptr<DepositStatusPolls> polls, DepositKey key);

  std::shared_ptr<DepositStatusPolls> polls_;
  DepositKey key_;
};

class DepositStatusPolls : public QObject, public std::enable_shared_from_this<DepositStatusPolls> {
  Q_OBJECT
 public:
  static constexpr int kPollMs = 4000;
  enum class FirstRead { now, afterPeriod };

  // The polls of the deposits read through `service`, shared by all its callers;
  // made when first asked for, gone when nobody holds them.
  static std::shared_ptr<DepositStatusPolls> of(const std::shared_ptr<ForexService>& service, Clock& clock);
  ~DepositStatusPolls() override;

  // Follows a deposit while the watch lives. A deposit nobody follows yet starts
  // its cycle, with the first read now or one period later; a deposit already
  // polled is joined as it runs; a settled one is read no more.
  std::unique_ptr<DepositStatusWatch> watch(DepositKey key, FirstRead first);
  // One read now, shared with a read of the deposit already under way; a settled
  // deposit answers its final status without a read. Fails as the status call does.
  QCoro::Task<Json> readNow(DepositKey key);
  // A read under way for the deposit.
  bool isReading(const DepositKey& key) const;
  // Cancels a CoinsBuy payment at the backend. A cancel answer with a final status
  // settles the deposit as a status answer would, and its followers hear it.
  // Fails as the cancel call does.
  QCoro::Task<void> cancelCoinsbuy(DepositKey key);
  // The backend gave the deposit a final status.
  bool isSettled(const DepositKey& key) const;
  // The deposit's cycle runs.
  bool isPolling(const DepositKey& key) const;

 private:
  friend class DepositStatusWatch;
  DepositStatusPolls(std::shared_ptr<ForexService> service, Clock& clock);

  struct Deposit {
    DepositKey key;
    QList<DepositStatusWatch*> watches;
    std::unique_ptr<ClockTimer> next;  // the cycle's next read, while followed and not settled
    SharedTask<Json> reading;          // the read under way
    bool settled = false;
    std::optional<Json> lastAnswer;  // the final one
  };

  void leave(DepositStatusWatch* watch);
  void scheduleNext(Deposit& deposit);
  SharedTask<Json> startRead(Deposit& deposit);
  static QCoro::Task<Json> readAndDeliver(std::weak_ptr<DepositStatusPolls> polls,
                                          std::shared_ptr<ForexService> service, DepositKey key);
  // A read ended, with its answer or (none) its failure.
  void readEnded(const DepositKey& key, const std::optional<Json>& answer);
  // Takes a final answer; false when the deposit had one already.
  bool settle(Deposit& deposit, const Json& answer);
  void deliver(const DepositKey& key, const Json& answer);

  std::shared_ptr<ForexService> service_;
  Clock& clock_;
  std::unordered_map<QString, Deposit> deposits_;  // by gateway and reference
};

}  // namespace qv
