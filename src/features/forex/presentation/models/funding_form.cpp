#include "features/forex/presentation/models/funding_form.h"

#include <QDateTime>
#include <QPointer>
#include <cmath>

#include "core/async/detached.h"
#include "core/errors/exceptions.h"
#include "core/time/clock.h"
#include "features/forex/data/models/forex_account_balance_update.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/presentation/models/mt5_live_funding_tracker_state.h"
#include "features/forex/presentation/utils/forex_price_input.h"

namespace qv {

namespace {

constexpr double kQuickAmountTolerance = 0.001;
// A ledger row of the amount sent: the backend may round it to the cent.
constexpr double kFiledAmountTolerance = 0.005;

// Server times come in whole seconds on some backends: a row of the send's second counts.
constexpr qint64 kSecondMs = 1000;

}  // namespace

bool fundingRowShowsRequest(const Json& row, double amount, const FundingSendMark& mark) {
  // Without a read from before the send, any row may be older than the request.
  if (!mark.listedKeys) return false;
  const QString key = Mt5LiveFundingTrackerState::ownKeyOf(row);
  if (key.isEmpty() || mark.listedKeys->contains(key)) return false;
  if (std::abs(std::abs(json::numberOrZero(json::find(row, "amount"))) - amount) >= kFiledAmountTolerance) return false;
  if (const Json* created = json::firstOf(row, {"createdAt", "created_at"})) {
    const std::optional<QDateTime> at = json::dateTimeOrNull(created);
    const qint64 sendSecond = mark.sentAtMs - mark.sentAtMs % kSecondMs;
    if (!at || at->toMSecsSinceEpoch() < sendSecond) return false;
  }
  return true;
}

std::optional<double> fundingAmountOf(const QString& text) {
  return readForexNumber(text);
}

QString fundingAmountText(double amount) {
  if (std::isfinite(amount) && amount == std::round(amount) && std::abs(amount) < 1e15) {
    return QString::number(static_cast<qint64>(amount));
  }
  // Cents, unless they would move the amount off the one the backend gave.
  const QString cents = QString::number(amount, 'f', 2);
  return std::abs(cents.toDouble() - amount) < 1e-9 ? cents : QString::number(amount, 'g', 15);
}

double fundingLiveBalance(const ForexSession& session, const ForexAccount& account) {
  const std::optional<ForexAccountBalanceUpdate> pushed = session.balanceFor(account);
  return pushed ? pushed->balance : account.balance;
}

FundingFormModel::FundingFormModel(ForexTerminalServices services, ForexAccount account, QString amountText,
                                   QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      account_(std::move(account)),
      amountText_(std::move(amountText)) {
  connect(services_.session.get(), &ForexSession::liveBalanceStream, this, [this] { emit changed(); });
}

bool FundingFormModel::isQuickAmountSelected(double quick) const {
  const std::optional<double> a = amount();
  return a && std::abs(*a - quick) < kQuickAmountTolerance;
}

double FundingFormModel::liveBalance() const {
  return fundingLiveBalance(*services_.session, account_);
}

void FundingFormModel::setAmountText(const QString& text) {
  if (text == amountText_) return;
  amountText_ = text;
  endFormKey();
  emit changed();
}

QString FundingFormModel::formKey(const QString& action) {
  if (!formKey_) formKey_ = ForexService::makeIdempotencyKey(action, account_.id);
  return *formKey_;
}

void FundingFormModel::endFormKey() {
  formKey_.reset();
  formRowKey_.clear();
}

FundingSendMark FundingFormModel::markSend() const {
  return {.listedKeys = tracker_ ? tracker_->answeredKeys() : std::nullopt, .sentAtMs = services_.clock->nowMs()};
}

QCoro::Task<std::optional<Json>> FundingFormModel::checkAfterNoAnswer(double amount, FundingSendMark mark,
                                                                      QString checking, QString cannotTell) {
  QPointer<FundingFormModel> self(this);
  emit notice({.message = checking});
  const std::shared_ptr<ForexSession> session = services_.session;
  const QPointer<Mt5LiveFundingTrackerState> tracker = tracker_;
  // Both reads go out together; the accounts bring the balance the page shows.
  // Named before the waits: g++ 12 destroys temporaries of a co_await expression twice.
  QCoro::Task<QList<ForexAccount>> accounts = session->refreshAccounts();
  if (tracker) {
    QCoro::Task<void> rows = tracker->refresh();
    co_await std::move(rows);
  }
  try {
    co_await std::move(accounts);
  } catch (const std::exception&) {
    // The balance push and the next refresh bring the balance.
  }
  if (!self) co_return std::nullopt;
  if (!tracker) {
    emit notice({.message = cannotTell, .settlesShown = true});
    co_return std::nullopt;
  }
  const QList<Json>& rows = tracker->rows();
  if (!formRowKey_.isEmpty()) {
    const auto known = std::find_if(rows.cbegin(), rows.cend(), [&](const Json& r) {
      return Mt5LiveFundingTrackerState::ownKeyOf(r) == formRowKey_;
    });
    if (known != rows.cend()) co_return *known;
  }
  // Newest first: the first row that shows the request is the newest.
  for (const Json& row : rows) {
    if (fundingRowShowsRequest(row, amount, mark)) {
      formRowKey_ = Mt5LiveFundingTrackerState::ownKeyOf(row);
      co_return row;
    }
  }
  emit notice({.message = cannotTell, .settlesShown = true});
  co_return std::nullopt;
}

void FundingFormModel::pickQuickAmount(double quick) {
  setAmountText(fundingAmountText(quick));
}

void FundingFormModel::refreshStatus() {
  emit trackerRefreshRequested();
  runDetached(services_.session->refreshAccounts());
}

void FundingFormModel::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  emit changed();
}

FundingFailure fundingFailureOf(const std::exception& error) {
  return isRefusedByServer(error) ? FundingFailure::refused : FundingFailure::unknown;
}

}  // namespace qv
