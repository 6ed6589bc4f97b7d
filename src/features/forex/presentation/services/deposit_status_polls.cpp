/*
 * Keeps one status-read cycle per deposit and passes the answers to the deposit's followers. A
 * watch joins an entry keyed by gateway and reference; a read starts at once or from the entry's
 * timer, and its end either settles the entry or starts the timer again before the answer goes
 * out. Entries can vanish while a read or a signal handler runs, so the code looks them up again
 * by key afterwards. Watches hold the polls strongly, while the registry and a running read hold
 * them weakly.
 */
#include "features/forex/presentation/services/deposit_status_polls.h"

#include <QPointer>

#include "core/time/clock.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/presentation/utils/deposit_gateway_answers.h"

namespace qv {

namespace {

// The separator keeps the two parts apart: without it, "ab" with "c" and "a" with "bc" would share
// one entry.
QString statusPollId(const DepositKey& key) {
  return key.gateway + QChar(0x1f) + key.reference;
}

// The polls of each REST client while someone holds them.
QHash<const ForexService*, std::weak_ptr<DepositStatusPolls>>& pollsByService() {
  // Weak pointers, so the polls end with their last holder; a strong one here would keep them and
  // their service for the whole run.
  static QHash<const ForexService*, std::weak_ptr<DepositStatusPolls>> polls;
  return polls;
}

}  // namespace

DepositStatusWatch::DepositStatusWatch(std::shared_ptr<DepositStatusPolls> polls, DepositKey key)
    : polls_(std::move(polls)), key_(std::move(key)) {}

// Members outlive the destructor's body, so the polls are still there during leave() even when
// this watch was their last holder.
DepositStatusWatch::~DepositStatusWatch() {
  polls_->leave(this);
}

std::shared_ptr<DepositStatusPolls> DepositStatusPolls::of(const std::shared_ptr<ForexService>& service, Clock& clock) {
  auto& all = pollsByService();
  // A missing entry yields an empty weak pointer, which locks to null just as an expired one does.
  // The clock counts only when new polls are made; a later caller's clock is not used.
  if (std::shared_ptr<DepositStatusPolls> held = all.value(service.get()).lock()) return held;
  std::shared_ptr<DepositStatusPolls> made(new DepositStatusPolls(service, clock));
  all.insert(service.get(), made);
  return made;
}

DepositStatusPolls::DepositStatusPolls(std::shared_ptr<ForexService> service, Clock& clock)
    : service_(std::move(service)), clock_(clock) {}

DepositStatusPolls::~DepositStatusPolls() {
  auto& all = pollsByService();
  const auto it = all.find(service_.get());
  // Only an expired entry goes: a live one would belong to newer polls made for the same service.
  if (it != all.end() && it->expired()) all.erase(it);
}

// A watch on a settled deposit hears nothing, so its caller has to ask isSettled() or readNow().
// With FirstRead::now the read goes out before the caller holds the watch and can connect, so that
// first readStarted() passes it by; isReading() tells of it.
std::unique_ptr<DepositStatusWatch> DepositStatusPolls::watch(DepositKey key, FirstRead first) {
  Deposit& deposit = deposits_[statusPollId(key)];
  deposit.key = key;
  std::unique_ptr<DepositStatusWatch> watch(new DepositStatusWatch(shared_from_this(), std::move(key)));
  deposit.watches.append(watch.get());
  // Settled, or polled already: the read under way schedules the next one.
  if (deposit.settled || deposit.reading.isRunning() || (deposit.next && deposit.next->isActive())) return watch;
  if (first == FirstRead::now) {
    startRead(deposit);
  } else {
    scheduleNext(deposit);
  }
  return watch;
}

QCoro::Task<Json> DepositStatusPolls::readNow(DepositKey key) {
  const std::shared_ptr<DepositStatusPolls> self = shared_from_this();
  Deposit& deposit = deposits_[statusPollId(key)];
  deposit.key = key;
  if (deposit.settled && deposit.lastAnswer) co_return Json(*deposit.lastAnswer);
  // With no followers the entry lasts just for this read: readEnded() erases it unless the answer
  // is final.
  const SharedTask<Json> read = startRead(deposit);
  co_return co_await read;
}

QCoro::Task<void> DepositStatusPolls::cancelCoinsbuy(DepositKey key) {
  const std::shared_ptr<DepositStatusPolls> self = shared_from_this();
  const Json answer = co_await service_->coinsbuyCancel(key.reference);
  const auto it = deposits_.find(statusPollId(key));
  // An answer without a final outcome changes nothing and the cycle goes on.
  if (it == deposits_.end() || !paymentStatusOutcome(answer)) co_return;
  // settle() is false when a status read brought the final answer during the cancel, so followers
  // do not hear a second one.
  if (settle(it->second, answer)) deliver(key, answer);
}

bool DepositStatusPolls::isSettled(const DepositKey& key) const {
  const auto it = deposits_.find(statusPollId(key));
  return it != deposits_.end() && it->second.settled;
}

bool DepositStatusPolls::isPolling(const DepositKey& key) const {
  const auto it = deposits_.find(statusPollId(key));
  if (it == deposits_.end() || it->second.settled || it->second.watches.isEmpty()) return false;
  // Both tests are needed: the timer is stopped while a read is out, and no read is out while the
  // timer waits.
  return it->second.reading.isRunning() || (it->second.next && it->second.next->isActive());
}

bool DepositStatusPolls::isReading(const DepositKey& key) const {
  const auto it = deposits_.find(statusPollId(key));
  return it != deposits_.end() && it->second.reading.isRunning();
}

void DepositStatusPolls::leave(DepositStatusWatch* watch) {
  const auto it = deposits_.find(statusPollId(watch->deposit()));
  if (it == deposits_.end()) return;
  Deposit& deposit = it->second;
  deposit.watches.removeOne(watch);
  if (!deposit.watches.isEmpty()) return;
  // Stops the cycle even when the entry itself stays.
  deposit.next.reset();
  // A settled deposit is remembered, so a row the ledger still lists as pending
  // is not read again; one with a read under way is forgotten when it ends.
  if (deposit.settled || deposit.reading.isRunning()) return;
  deposits_.erase(it);
}

void DepositStatusPolls::scheduleNext(Deposit& deposit) {
  if (!deposit.next) {
    deposit.next = clock_.createTimer();
    // Captures the id, not the entry, which may be erased before the timer fires.
    connect(deposit.next.get(), &ClockTimer::timeout, this, [this, id = statusPollId(deposit.key)] {
      const auto it = deposits_.find(id);
      if (it != deposits_.end()) startRead(it->second);
    });
  }
  deposit.next->start(kPollMs, true);
}

SharedTask<Json> DepositStatusPolls::startRead(Deposit& deposit) {
  if (deposit.reading.isRunning()) return deposit.reading;
  // A read asked for early replaces the scheduled one. If it goes out 1 s after the last answer
  // and takes 0.5 s, the next read comes at 5.5 s instead of 4 s.
  if (deposit.next) deposit.next->stop();
  // Watches and key are copied first because the coroutine runs as soon as it is called: a read
  // that fails at once with no followers erases the entry, and `deposit` is then dangling.
  const QList<QPointer<DepositStatusWatch>> watches(deposit.watches.begin(), deposit.watches.end());
  const DepositKey key = deposit.key;
  const SharedTask<Json> read(readAndDeliver(weak_from_this(), service_, key));
  // (A read that failed at once has ended already.)
  const auto it = deposits_.find(statusPollId(key));
  if (read.isRunning() && it != deposits_.end()) it->second.reading = read;
  for (const QPointer<DepositStatusWatch>& watch : watches) {
    if (watch) emit watch->readStarted();
  }
  return read;
}

// Static with a weak pointer, so a slow call does not keep the polls alive; whoever awaits the
// read still gets its answer after they are gone.
QCoro::Task<Json> DepositStatusPolls::readAndDeliver(std::weak_ptr<DepositStatusPolls> polls,
                                                     std::shared_ptr<ForexService> service, DepositKey key) {
  std::optional<Json> answer;
  std::exception_ptr failure;
  try {
    answer = co_await service->depositStatus(key.gateway, key.reference);
  } catch (...) {
    // Kept rather than thrown on, so that readEnded() runs after a failure too and can schedule
    // the next read.
    failure = std::current_exception();
  }
  // Held while the followers hear it: the last of them may leave meanwhile.
  if (const std::shared_ptr<DepositStatusPolls> self = polls.lock()) self->readEnded(key, answer);
  if (failure) std::rethrow_exception(failure);
  co_return Json(*answer);
}

void DepositStatusPolls::readEnded(const DepositKey& key, const std::optional<Json>& answer) {
  const auto it = deposits_.find(statusPollId(key));
  if (it == deposits_.end()) return;
  Deposit& deposit = it->second;
  // Cleared before anything else because the coroutine is still running here: leave() would
  // otherwise take the read as under way and keep an entry whose last follower has gone.
  deposit.reading = SharedTask<Json>();
  // An answer after the final one (a cancel's, say) is stale: nobody hears it.
  if (deposit.settled) return;
  // A failure is never final, so a followed deposit is tried again one period later.
  const bool final = answer && paymentStatusOutcome(*answer);
  if (final) {
    settle(deposit, *answer);
  } else if (!deposit.watches.isEmpty()) {
    scheduleNext(deposit);
  } else {
    deposits_.erase(it);  // nobody follows it any more
    return;
  }
  // Sent last, so a handler that asks isSettled() or drops its watch finds the entry up to date.
  if (answer) deliver(key, *answer);
}

bool DepositStatusPolls::settle(Deposit& deposit, const Json& answer) {
  if (deposit.settled) return false;
  deposit.settled = true;
  deposit.lastAnswer = answer;
  deposit.next.reset();
  return true;
}

void DepositStatusPolls::deliver(const DepositKey& key, const Json& answer) {
  const auto it = deposits_.find(statusPollId(key));
  if (it == deposits_.end()) return;
  // A follower may leave (and the deposit go) while it hears the answer.
  const QList<QPointer<DepositStatusWatch>> watches(it->second.watches.begin(), it->second.watches.end());
  // A watch destroyed by an earlier handler reads as null and is skipped; one added meanwhile is
  // not in the copy and misses this answer.
  for (const QPointer<DepositStatusWatch>& watch : watches) {
    if (watch) emit watch->answered(answer);
  }
}

}  // namespace qv
