#include "features/forex/presentation/models/funding_form.h"

#include <cmath>

#include "core/async/detached.h"
#include "features/forex/data/models/forex_account_balance_update.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/presentation/utils/forex_price_input.h"

namespace qv {

namespace {

constexpr double kQuickAmountTolerance = 0.001;

}  // namespace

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
  emit changed();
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

}  // namespace qv
