#include "features/forex/presentation/models/mt5_live_funding_tracker_state.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

#include "core/async/detached.h"
#include "core/async/next_emission.h"
#include "core/errors/exception_text.h"
#include "core/utils/status_text.h"
#include "features/forex/data/models/forex_account_balance_update.h"
#include "features/forex/data/services/client_ledger.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/services/deposit_status_polls.h"
#include "features/forex/presentation/utils/mt5_formatters.h"

namespace qv {

namespace {

constexpr int kShownReferenceLength = 14;
constexpr int kStatusPingRows = 3;

QString upperStatusOf(const Json& row) {
  return json::text(json::find(row, "status")).toUpper();
}

const Json* createdAtOf(const Json& row) {
  return json::firstOf(row, {"createdAt", "created_at"});
}

qint64 createdMsOf(const Json& row) {
  const auto at = json::dateTimeOrNull(createdAtOf(row));
  return at ? at->toMSecsSinceEpoch() : 0;
}

int completedCount(const QList<Json>& rows) {
  return static_cast<int>(
      std::count_if(rows.cbegin(), rows.cend(), [](const Json& row) { return upperStatusOf(row) == u"COMPLETED"; }));
}

// A ledger request's rows, or the words of its failure.
struct FundingLedgerRead {
  QList<Json> rows;
  std::optional<QString> error;
};

QCoro::Task<FundingLedgerRead> fundingLedgerRead(std::shared_ptr<ForexService> service, QString forexAccountId) {
  FundingLedgerRead read;
  try {
    read.rows = co_await service->listForexTransactions(forexAccountId, Mt5LiveFundingTrackerState::kPageSize);
  } catch (const std::exception& e) {
    read.error = errorMessageText(e);
  }
  co_return read;
}

QString fundingKindsText(const std::optional<QString>& typeFilter) {
  return typeFilter == u"DEPOSIT"    ? QStringLiteral("deposit")
         : typeFilter == u"WITHDRAW" ? QStringLiteral("withdrawal")
                                     : QStringLiteral("deposit or withdrawal");
}

struct FundingStatusChip {
  QString text;
  quint32 color;
};

FundingStatusChip chipFor(const QString& status) {
  static const QStringList completed = {"COMPLETED", "SUCCESS", "APPROVED", "PAID"};
  static const QStringList pending = {"PENDING", "PROCESSING", "IN_PROGRESS"};
  static const QStringList failed = {"REJECTED", "FAILED", "CANCELLED", "CANCELED", "EXPIRED"};
  if (completed.contains(status)) {
    return {QStringLiteral("COMPLETED"), FundingTrackerColors::kCompletedGreen};
  }
  // Codes such as "ON_HOLD" read as words on the chip.
  const QString text = statusBadgeText(status);
  if (pending.contains(status)) return {text, FundingTrackerColors::kLiveAmber};
  if (failed.contains(status)) return {text, FundingTrackerColors::kFailedRed};
  return {text, FundingTrackerColors::kIdleBlue};
}

QString shownReference(const Json& row, const Json& metadata) {
  const Json* reference = json::find(row, "referenceId");
  if (!reference) reference = json::find(metadata, "reference");
  if (!reference) reference = json::find(row, "id");
  const QString text = json::text(reference).trimmed();
  return text.size() > kShownReferenceLength ? text.left(kShownReferenceLength) + QChar(0x2026) : text;
}

}  // namespace

FundingStatusRowLook FundingStatusRowLook::of(const Json& row) {
  const Json metadata = parseMetadata(json::find(row, "metadata"));
  FundingStatusRowLook look;
  look.isDeposit = json::text(json::find(row, "type")).toUpper().contains(u"DEPOSIT");
  look.kind = look.isDeposit ? QStringLiteral("DEPOSIT") : QStringLiteral("WITHDRAWAL");
  look.status = json::text(json::find(row, "status"), QStringLiteral("PENDING")).toUpper();
  const FundingStatusChip chip = chipFor(look.status);
  look.chipText = chip.text;
  look.chipColor = chip.color;
  const double amount = std::abs(json::numberOrZero(json::find(row, "amount")));
  look.amount = (look.isDeposit ? QStringLiteral("+$") : QStringLiteral("-$")) + formatMt5Money(amount);
  const auto created = json::dateTimeOrNull(createdAtOf(row));
  look.time = created ? formatMt5Stamp(created) : QStringLiteral("Just now");
  const Json* method = json::firstOf(metadata, {"method", "gateway", "paymentMethod"});
  look.method = (method           ? json::text(method)
                 : look.isDeposit ? QStringLiteral("Gateway")
                                  : QStringLiteral("Payout"))
                    .toUpper();
  look.reference = shownReference(row, metadata);
  look.stripe = look.isDeposit ? FundingTrackerColors::kIdleBlue : FundingTrackerColors::kWithdrawalOrange;
  look.accent = look.isDeposit ? FundingTrackerColors::kIdleBlue : FundingTrackerColors::kFailedRed;
  return look;
}

Mt5LiveFundingTrackerState::Mt5LiveFundingTrackerState(ForexTerminalServices services,
                                                       Mt5LiveFundingTrackerOptions options, QObject* parent)
    : QObject(parent), services_(std::move(services)), options_(std::move(options)) {
  if (services_.service) polls_ = DepositStatusPolls::of(services_.service, *services_.clock);
  followDeposits();
  runDetached(load(false));
  takeHeldCash();
  // A balance push that repeats the held balance tells nothing new: through the
  // session only changed balances reach the tracker.
  if (services_.session) {
    connect(services_.session.get(), &ForexSession::balanceChanged, this, &Mt5LiveFundingTrackerState::onBalance);
  } else if (services_.socket) {
    connect(services_.socket.get(), &ForexWebSocketService::accountStream, this,
            &Mt5LiveFundingTrackerState::onBalance);
  }
  if (services_.socket) {
    // A pushed list of positions moves with the prices, as the equity does; an order
    // filled or cancelled, or a position opened, is an event of its own.
    connect(services_.socket.get(), &ForexWebSocketService::orderEventsStream, this, [this](const QString& type) {
      if (type != u"position_update") loadForPush();
    });
  }
  pushedLoad_ = services_.clock->createTimer();
  connect(pushedLoad_.get(), &ClockTimer::timeout, this, &Mt5LiveFundingTrackerState::startPushedLoad);
  // The timer runs for the tracker's whole life; live polling only decides whether a tick loads.
  poll_ = services_.clock->createTimer();
  connect(poll_.get(), &ClockTimer::timeout, this, &Mt5LiveFundingTrackerState::onTick);
  poll_->start(kPollMs, false);
}

Mt5LiveFundingTrackerState::~Mt5LiveFundingTrackerState() = default;

QCoro::Task<void> Mt5LiveFundingTrackerState::refresh() {
  return load(false);
}

void Mt5LiveFundingTrackerState::setOptions(Mt5LiveFundingTrackerOptions options) {
  const bool otherAccount = options.account.id != options_.account.id;
  const bool reload = otherAccount || options.trackedReference != options_.trackedReference;
  options_ = std::move(options);
  if (otherAccount) {
    takeHeldCash();
    answeredKeys_.reset();  // another account's ledger
  }
  followDeposits();
  if (reload) runDetached(load(false));
  emit changed();
}

bool Mt5LiveFundingTrackerState::hasPendingOrActiveGateway() const {
  if (!options_.trackedReference.value_or(QString()).isEmpty()) return true;
  return std::any_of(rows_.cbegin(), rows_.cend(), [](const Json& row) {
    const QString status = upperStatusOf(row);
    return status == u"PENDING" || status == u"PROCESSING" || status == u"IN_PROGRESS";
  });
}

QString Mt5LiveFundingTrackerState::ownKeyOf(const Json& row) {
  const Json metadata = parseMetadata(json::find(row, "metadata"));
  for (const Json* key : {json::find(row, "id"), json::find(row, "referenceId"), json::find(metadata, "reference")}) {
    if (QString text = json::text(key).trimmed(); !text.isEmpty()) return text;
  }
  return {};
}

bool Mt5LiveFundingTrackerState::isPolledGateway(const QString& gateway) {
  return gateway == u"epayme" || gateway == u"coinsbuy";
}

QString Mt5LiveFundingTrackerState::noRowsText() const {
  return QStringLiteral("No %1 transactions recorded yet for %2.")
      .arg(fundingKindsText(options_.typeFilter), options_.account.accountId);
}

std::optional<QString> Mt5LiveFundingTrackerState::readError() const {
  if (!readError_) return std::nullopt;
  return QStringLiteral("Could not load %1 transactions: ").arg(fundingKindsText(options_.typeFilter)) + *readError_;
}

QList<Json> Mt5LiveFundingTrackerState::shownLedger(const QList<Json>& merged,
                                                    const std::optional<QString>& typeFilter) {
  QList<Json> shown;
  for (const Json& row : filterClientVisibleForexTransactions(merged)) {
    const QString type = json::text(json::find(row, "type")).toUpper();
    const bool deposit = type.contains(u"DEPOSIT");
    const bool withdrawal = type.contains(u"WITHDRAW");
    if (!deposit && !withdrawal) continue;
    if (typeFilter == u"DEPOSIT" && !deposit) continue;
    if (typeFilter == u"WITHDRAW" && !withdrawal) continue;
    shown.append(row);
  }
  // Rows of equal times keep the ledger's order.
  std::stable_sort(shown.begin(), shown.end(),
                   [](const Json& a, const Json& b) { return createdMsOf(a) > createdMsOf(b); });
  return shown;
}

QCoro::Task<void> Mt5LiveFundingTrackerState::load(bool silent) {
  ++loadsStarted_;
  if (!silent) {
    ++visibleLoads_;
    emit changed();
  }
  // A read already under way may have started before what asked for this load.
  const int wanted = ++readsWanted_;
  if (!reading_) runDetached(readUntilCurrent());
  while (readsApplied_ < wanted) {
    if (!co_await nextEmission(this, &Mt5LiveFundingTrackerState::readApplied)) co_return;  // the tracker went
  }
  if (silent) co_return;
  --visibleLoads_;
  emit changed();
}

QCoro::Task<void> Mt5LiveFundingTrackerState::readUntilCurrent() {
  QPointer<Mt5LiveFundingTrackerState> self(this);
  reading_ = true;
  while (readsStarted_ < readsWanted_) {
    const int covers = readsWanted_;
    readsStarted_ = covers;
    // Copies: the request outlives a tracker closed while it runs.
    const std::shared_ptr<ForexService> service = services_.service;
    const QString accountId = options_.account.id;
    FundingLedgerRead read;
    if (service) {
      QCoro::Task<FundingLedgerRead> reading = fundingLedgerRead(service, accountId);
      read = co_await std::move(reading);
      if (!self) co_return;
    }
    // An answer for an account no longer shown is left out; the switch asked for another read.
    if (accountId == options_.account.id) {
      // A failed read keeps the former rows and says it failed: no rows is no answer.
      readError_ = read.error;
      try {
        if (read.error) {
          emit changed();
        } else {
          apply(read.rows);
        }
      } catch (const std::exception& e) {
        readError_ = errorMessageText(e);
        emit changed();
      }
      if (!self) co_return;  // a listener of the change let the tracker go
    }
    readsApplied_ = covers;
    emit readApplied();
  }
  reading_ = false;
}

void Mt5LiveFundingTrackerState::followDeposits() {
  if (!polls_) return;
  // The status reads make the backend ask the gateway; their answers come back through the ledger.
  QList<DepositKey> wanted;
  const QString trackedGateway = options_.trackedGateway.value_or(QString());
  const QString trackedReference = options_.trackedReference.value_or(QString());
  if (isPolledGateway(trackedGateway) && !trackedReference.isEmpty()) {
    wanted.append({trackedGateway, trackedReference});
  }
  for (const Json& row : rows_.mid(0, kStatusPingRows)) {
    const QString status = upperStatusOf(row);
    if (status != u"PENDING" && status != u"PROCESSING") continue;
    const Json metadata = parseMetadata(json::find(row, "metadata"));
    const Json* reference = json::find(row, "referenceId");
    if (!reference) reference = json::firstOf(metadata, {"reference", "merchantOrderId"});
    const DepositKey key{json::text(json::find(metadata, "gateway")).toLower().trimmed(),
                         json::text(reference).trimmed()};
    if (!key.reference.isEmpty() && isPolledGateway(key.gateway) && !wanted.contains(key)) wanted.append(key);
  }
  std::vector<std::unique_ptr<DepositStatusWatch>> kept;
  for (std::unique_ptr<DepositStatusWatch>& watch : followed_) {
    if (wanted.removeOne(watch->deposit())) kept.push_back(std::move(watch));
  }
  followed_ = std::move(kept);  // the others are left
  for (DepositKey& key : wanted) {
    followed_.push_back(polls_->watch(std::move(key), DepositStatusPolls::FirstRead::now));
  }
}

void Mt5LiveFundingTrackerState::apply(const QList<Json>& own) {
  // The account's own ledger alone; a row met again replaces the earlier one in place.
  const QList<Json> ordered = shownLedger(mergeLinkedLedgerRows(own, {}, options_.account, 0), options_.typeFilter);
  // A payment that completed changes the balance: the accounts are fetched again.
  // Counted over the whole ledger both times: completed rows below the shown ones
  // would otherwise ask for the accounts on every load.
  const int completed = completedCount(ordered);
  if (completed > completedInLedger_ && services_.session) runDetached(services_.session->refreshAccounts());
  completedInLedger_ = completed;
  rows_ = ordered.mid(0, std::max(0, options_.limit));
  QSet<QString> keys;
  for (const Json& row : own) {
    if (const QString key = ownKeyOf(row); !key.isEmpty()) keys.insert(key);
  }
  answeredKeys_ = std::move(keys);
  lastUpdate_ = services_.clock->now().toLocalTime();
  followDeposits();
  emit changed();
}

void Mt5LiveFundingTrackerState::onBalance(const ForexAccountBalanceUpdate& update) {
  if (update.accountId.isEmpty()) return;
  if (update.accountId != options_.account.id && update.accountId != options_.account.accountId) return;
  // Only money moving in or out changes the ledger; the equity moves with the prices.
  const Cash cash{.balance = update.balance, .credit = update.credit};
  if (cash_ == cash) return;
  cash_ = cash;
  loadForPush();
}

void Mt5LiveFundingTrackerState::takeHeldCash() {
  cash_.reset();
  if (!services_.session) return;
  if (const auto held = services_.session->balanceFor(options_.account)) {
    cash_ = Cash{.balance = held->balance, .credit = held->credit};
  }
}

void Mt5LiveFundingTrackerState::loadForPush() {
  if (pushedLoad_->isActive()) return;  // the planned load reads after this push too
  const qint64 now = services_.clock->nowMs();
  if (!lastPushedLoadMs_ || now - *lastPushedLoadMs_ >= kPushedLoadGapMs) {
    startPushedLoad();
    return;
  }
  // (A clock set back waits no longer than the gap.)
  pushedLoad_->start(std::clamp<qint64>(*lastPushedLoadMs_ + kPushedLoadGapMs - now, 0, kPushedLoadGapMs), true);
}

void Mt5LiveFundingTrackerState::startPushedLoad() {
  lastPushedLoadMs_ = services_.clock->nowMs();
  runDetached(load(true));
}

void Mt5LiveFundingTrackerState::onTick() {
  if (hasPendingOrActiveGateway()) runDetached(load(true));
}

}  // namespace qv
