#include "features/forex/presentation/services/deposit_status_polls.h"

#include <QPointer>

#include "core/time/clock.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/presentation/utils/deposit_gateway_answers.h"

namespace qv {

namespace {

QString statusPollId(const DepositKey& key) {
  return key.gateway + QChar(0x1f) + key.reference;
}

// The polls of each REST client while someone holds them.
QHash<const ForexService*, std::weak_ptr<DepositStatusPolls>>& pollsByService() {
  static QHash<const ForexService*, std::weak_ptr<DepositStatusPolls>> polls;
  return polls;
}

}  // namespace

DepositStatusWatch::DepositStatusWatch(std::shared_ptr<DepositStatusPolls> polls, DepositKey key)
    : polls_(std::move(polls)), key_(std::move(key)) {}

DepositStatusWatch::~DepositStatusWatch() {
  polls_->leave(this);
}

std::shared_ptr<DepositStatusPolls> DepositStatusPolls::of(const std::shared_ptr<ForexService>& service, Clock& clock) {
  auto& all = pollsByService();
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
  if (it != all.end() && it->expired()) all.erase(it);
}

std::unique_ptr<DepositStatusWatch> DepositStatusPolls::watch(DepositKey key, FirstRead first) {
  const QString id = statusPollId(key);
  Deposit& deposit = deposits_[id];
  deposit.key = key;
  std::unique_ptr<DepositStatusWatch> watch(new DepositStatusWatch(shared_from_this(), std::move(key)));
  deposit.watches.append(watch.get());
  if (deposit.settled || deposit.cycle) return watch;
  deposit.cycle = clock_.createTimer();
  connect(deposit.cycle.get(), &ClockTimer::timeout, this, [this, id] {
    const auto it = deposits_.find(id);
    if (it != deposits_.end()) startRead(it->second);
  });
  deposit.cycle->start(kPollMs, false);
  if (first == FirstRead::now) startRead(deposit);
  return watch;
}

QCoro::Task<Json> DepositStatusPolls::readNow(DepositKey key) {
  const std::shared_ptr<DepositStatusPolls> self = shared_from_this();
  const auto it = deposits_.find(statusPollId(key));
  if (it == deposits_.end()) co_return co_await service_->depositStatus(key.gateway, key.reference);
  if (it->second.settled && it->second.lastAnswer) co_return *it->second.lastAnswer;
  const SharedTask<Json> read = startRead(it->second);
  co_return co_await read;
}

bool DepositStatusPolls::isSettled(const DepositKey& key) const {
  const auto it = deposits_.find(statusPollId(key));
  return it != deposits_.end() && it->second.settled;
}

bool DepositStatusPolls::isPolling(const DepositKey& key) const {
  const auto it = deposits_.find(statusPollId(key));
  return it != deposits_.end() && it->second.cycle && it->second.cycle->isActive();
}

void DepositStatusPolls::leave(DepositStatusWatch* watch) {
  const auto it = deposits_.find(statusPollId(watch->deposit()));
  if (it == deposits_.end()) return;
  it->second.watches.removeOne(watch);
  if (!it->second.watches.isEmpty()) return;
  // A settled deposit is remembered, so a row the ledger still lists as pending
  // is not read again.
  if (it->second.settled) return;
  deposits_.erase(it);
}

SharedTask<Json> DepositStatusPolls::startRead(Deposit& deposit) {
  const SharedTask<Json> read(readAndDeliver(weak_from_this(), service_, deposit.key));
  for (const QPointer<DepositStatusWatch>& watch :
       QList<QPointer<DepositStatusWatch>>(deposit.watches.begin(), deposit.watches.end())) {
    if (watch) emit watch->readStarted();
  }
  return read;
}

QCoro::Task<Json> DepositStatusPolls::readAndDeliver(std::weak_ptr<DepositStatusPolls> polls,
                                                     std::shared_ptr<ForexService> service, DepositKey key) {
  const Json answer = co_await service->depositStatus(key.gateway, key.reference);
  // Held while the followers hear it: the last of them may leave meanwhile.
  if (const std::shared_ptr<DepositStatusPolls> self = polls.lock()) self->deliver(key, answer);
  co_return answer;
}

void DepositStatusPolls::deliver(const DepositKey& key, const Json& answer) {
  const auto it = deposits_.find(statusPollId(key));
  if (it == deposits_.end()) return;
  Deposit& deposit = it->second;
  if (!deposit.settled && paymentStatusOutcome(answer)) {
    deposit.settled = true;
    deposit.lastAnswer = answer;
    deposit.cycle.reset();
  }
  const QList<QPointer<DepositStatusWatch>> watches(deposit.watches.begin(), deposit.watches.end());
  for (const QPointer<DepositStatusWatch>& watch : watches) {
    if (watch) emit watch->answered(answer);
  }
}

}  // namespace qv
