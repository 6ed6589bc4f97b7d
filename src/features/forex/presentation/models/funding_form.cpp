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

bool FundingFormModel::isQuickAmountSelected(int quick) const {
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

void FundingFormModel::pickQuickAmount(int quick) {
  setAmountText(QString::number(quick));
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
