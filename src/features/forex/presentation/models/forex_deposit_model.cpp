/*
 * Takes a deposit from the typed amount to a reported outcome. amountProblem gates the amount,
 * submit holds the busy flag and words failures, and runPayment sends the request, opens the
 * payment page and passes its result through depositOutcomeOf. The accepted amounts start as the
 * preferred ones and are replaced, along with the quick amounts, once a detached load brings a
 * list. A form key ties repeated sends of one form to one request. After a wait, members are
 * touched only behind a QPointer check, since the model may be gone.
 */
#include "features/forex/presentation/models/forex_deposit_model.h"

#include <QPointer>
#include <cmath>

#include "core/async/detached.h"
#include "core/errors/exceptions.h"
#include "core/utils/money_text.h"
#include "features/forex/data/models/forex_account_balance_update.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/presentation/utils/forex_price_input.h"
#include "features/forex/presentation/utils/mt5_formatters.h"

namespace qv {

namespace {

constexpr double kAllowedAmountTolerance = 0.005;
constexpr int kFewestPreferredMatches = 3;
constexpr int kMostQuickAmounts = 5;
constexpr double kLowestQuickAmount = 50;
constexpr double kHighestQuickAmount = 1000;
const QString kMiddleDotGap = QStringLiteral("  \u00B7  ");
const MoneyForm kDollars{.symbol = QStringLiteral("$")};
const MoneyForm kDollarsUsd{.symbol = QStringLiteral("$"), .code = QStringLiteral("USD")};

QList<double> defaultAllowedAmounts() {
  QList<double> amounts;
  for (int a : ForexDepositModel::kPreferredAmounts) amounts.append(a);
  return amounts;
}

bool amountAllowed(const QList<double>& allowed, double amount) {
  return std::any_of(allowed.cbegin(), allowed.cend(),
                     [&](double a) { return std::abs(a - amount) < kAllowedAmountTolerance; });
}

QString errorTextOf(const std::exception& e) {
  if (const auto* app = dynamic_cast<const AppException*>(&e)) return app->message();
  return QString::fromUtf8(e.what());
}

}  // namespace

// DepositRailInfo::of indexes this table by the enum's value, so the rows must stay in the order
// card, upi, crypto; a row out of place would send one rail's gateway and method for another.
const std::array<DepositRailInfo, 3>& DepositRailInfo::all() {
  static const std::array<DepositRailInfo, 3> rails = {{
      {DepositRail::card, QStringLiteral("epayme"), QStringLiteral("card"), QStringLiteral("Debit / Credit Card"),
       QStringLiteral("INSTANT"), QStringLiteral("Visa, Mastercard, RuPay, AmEx \u00B7 Instant via ePayme"),
       QStringLiteral("Card (ePayme)")},
      {DepositRail::upi, QStringLiteral("epayme"), QStringLiteral("upi"), QStringLiteral("UPI Instant Transfer"),
       QStringLiteral("INSTANT"), QStringLiteral("Google Pay, PhonePe, Paytm, BHIM \u00B7 Instant via ePayme"),
       QStringLiteral("UPI (ePayme)")},
      {DepositRail::crypto, QStringLiteral("coinsbuy"), QString(), QStringLiteral("Cryptocurrency (USDT / BTC / ETH)"),
       QStringLiteral("ON-CHAIN"), QStringLiteral("TRC20, ERC20, BEP20, BTC \u00B7 On-chain via CoinsBuy"),
       QStringLiteral("Crypto (CoinsBuy)")},
  }};
  return rails;
}

const DepositRailInfo& DepositRailInfo::of(DepositRail rail) {
  return all()[static_cast<size_t>(rail)];
}

// With 25, 50, 75, 100 and 2000 allowed, the preferred pass finds 50 and 100; two are fewer than
// three, so the in-range pass skips 25 and 2000, drops the repeats and adds 75, giving 50, 75,
// 100.
QList<double> depositQuickAmounts(const QList<double>& allowed) {
  QList<double> picked;  // keeps the order of insertion, no repeats
  const auto add = [&](double amount) {
    if (!amountAllowed(picked, amount)) picked.append(amount);
  };
  for (int preferred : ForexDepositModel::kPreferredAmounts) {
    if (amountAllowed(allowed, preferred)) add(preferred);
  }
  // Amounts from the list go in as they are: a rounded one may be refused.
  const auto topUp = [&](bool inRange) {
    for (double a : allowed) {
      if (!inRange || (a >= kLowestQuickAmount && a <= kHighestQuickAmount)) add(a);
      if (picked.size() >= kMostQuickAmounts) break;
    }
  };
  if (picked.size() < kFewestPreferredMatches) topUp(true);
  // Amounts outside the range are a last resort: 10, 20 and 2000 are all taken, while 10 and 100
  // give just 100.
  if (picked.isEmpty()) topUp(false);
  std::sort(picked.begin(), picked.end());
  return picked;
}

// A status other than success or cancelled counts as failed. A success without confirmation is
// left to the tracker, so the dialog does not claim a payment the backend has yet to confirm.
DepositOutcome depositOutcomeOf(const std::optional<PaymentResult>& result) {
  if (!result) return DepositOutcome::trackedLive;
  if (result->status == PaymentResult::kSuccess) {
    return result->confirmed ? DepositOutcome::completed : DepositOutcome::trackedLive;
  }
  if (result->status == PaymentResult::kCancelled) return DepositOutcome::trackedLive;
  return DepositOutcome::failed;
}

ForexDepositModel::ForexDepositModel(ForexTerminalServices services, ForexAccount account, QObject* parent)
    : FundingFormModel(std::move(services), std::move(account), QStringLiteral("100"), parent),
      quickAmounts_(defaultAllowedAmounts()),
      allowedAmounts_(defaultAllowedAmounts()) {
  runDetached(loadAllowedAmounts());
}

ForexDepositModel::~ForexDepositModel() = default;

// The local copy of the service keeps it alive should the model go during the wait. An empty list
// changes nothing, so the preferred amounts stay in force.
QCoro::Task<void> ForexDepositModel::loadAllowedAmounts() {
  QPointer<ForexDepositModel> self(this);
  const std::shared_ptr<ForexService> service = services_.service;
  const QList<double> list = co_await service->listEpaymeAllowedUsd();
  if (!self || list.isEmpty()) co_return;
  allowedAmounts_ = list;
  quickAmounts_ = depositQuickAmounts(list);
  emit changed();
}

QString ForexDepositModel::appBarLine() const {
  const QString type = account_.type.toUpper() == u"LIVE" ? QStringLiteral("LIVE") : QStringLiteral("DEMO");
  return account_.accountId + kMiddleDotGap + type + kMiddleDotGap + QStringLiteral("Balance ") +
         moneyText(liveBalance(), kDollars);
}

QString ForexDepositModel::currentBalanceText() const {
  return moneyText(liveBalance(), kDollarsUsd);
}

QString ForexDepositModel::balanceAfterText() const {
  const double added = shownAmount() > 0 ? shownAmount() : 0;
  return moneyText(liveBalance() + added, kDollarsUsd);
}

QString ForexDepositModel::depositAmountText() const {
  return moneyText(shownAmount(), kDollarsUsd);
}

QString ForexDepositModel::buttonText() const {
  if (busy_) return QStringLiteral("OPENING SECURE GATEWAY\u2026");
  return QStringLiteral("DEPOSIT ") + moneyText(shownAmount(), kDollarsUsd) + QStringLiteral(" NOW");
}

// The negated comparison also turns away NaN. Crypto takes any positive amount, while card and UPI
// need a listed one: with the default list, 150 is refused and 50, 100, 200 and 400 are offered as
// examples.
std::optional<QString> ForexDepositModel::amountProblem() const {
  const std::optional<double> a = amount();
  if (!a || !(*a > 0)) return kEnterValidAmount;
  if (rail_ != DepositRail::crypto && !allowedAmounts_.isEmpty() && !amountAllowed(allowedAmounts_, *a)) {
    QStringList examples;
    for (double quick : quickAmounts_.mid(0, 4)) examples.append(fundingAmountText(quick));
    return QStringLiteral("ePayme deposits must use an allowed amount (for example ") +
           examples.join(QStringLiteral(", ")) + QStringLiteral(").");
  }
  return std::nullopt;
}

Mt5LiveFundingTrackerOptions ForexDepositModel::trackerOptions() const {
  return {.account = account_,
          .typeFilter = QStringLiteral("DEPOSIT"),
          .limit = kTrackerLimit,
          .title = kTrackerTitle,
          .trackedReference = lastReference_,
          .trackedGateway = lastGateway_};
}

void ForexDepositModel::selectRail(DepositRail rail) {
  if (rail == rail_) return;
  rail_ = rail;
  // The old key must not cover a request to another gateway or method, so the next send needs a
  // new one.
  endFormKey();
  emit changed();
}

// The busy flag is raised before the first wait, so a second call during a payment returns at
// once. Exceptions from runPayment end here as a notice; if the model has gone, nothing is
// emitted.
QCoro::Task<void> ForexDepositModel::submit() {
  if (busy_) co_return;
  if (const std::optional<QString> problem = amountProblem()) {
    emit notice({.message = *problem});
    co_return;
  }
  const double amount = *this->amount();
  QPointer<ForexDepositModel> self(this);
  setBusy(true);
  try {
    co_await runPayment(amount);
  } catch (const std::exception& e) {
    if (!self) co_return;
    emit notice({.message = kFailedPrefix + errorTextOf(e), .failure = true});
  }
  if (self) setBusy(false);
}

// Steps 4 to 11: a failure passes to submit, which reports it.
QCoro::Task<void> ForexDepositModel::runPayment(double amount) {
  QPointer<ForexDepositModel> self(this);
  // Copies for the whole run: the rail can be changed while the request is out, and the gateway,
  // method and label must stay those of the payment that was started.
  const ForexTerminalServices services = services_;
  const DepositRailInfo rail = railInfo();
  const QString accountRecordId = account_.id;
  const Clock* clock = services.clock;

  const QString key = formKey(QStringLiteral("deposit"));
  const FundingSendMark mark = markSend();

  Json answer;
  bool unanswered = false;
  try {
    QCoro::Task<Json> started = rail.rail == DepositRail::crypto
                                    ? services.service->depositCoinsbuy(accountRecordId, amount, key)
                                    : services.service->depositEpayme(accountRecordId, rail.paymentMethod, amount, key);
    answer = co_await std::move(started);
  } catch (const std::exception& e) {
    // A refusal is final: its key is ended and submit reports it. Any other failure leaves open
    // whether a payment exists, so the key is kept.
    if (fundingFailureOf(e) == FundingFailure::refused) {
      if (self) endFormKey();
      throw;
    }
    // C++ allows no co_await inside a catch block, so the check has to wait until after it.
    unanswered = true;
  }
  if (!self) co_return;
  if (unanswered) {
    // The form and its key stay: sending it again is the same request, which a
    // backend that knows keys answers with the payment it started, if it started one.
    QCoro::Task<std::optional<Json>> checking = checkAfterNoAnswer(amount, mark, kCheckingText, kCannotTellYet);
    const std::optional<Json> row = co_await std::move(checking);
    if (self && row)
      emit notice(
          {.message = kStartedPrefix + FundingStatusRowLook::of(*row).chipText + kStartedSuffix, .settlesShown = true});
    co_return;
  }
  // An answer settles this request, even one without a payment URL, so the next send must count as
  // a new payment.
  endFormKey();
  const std::optional<QString> url = extractPaymentUrl(answer);
  const QString reference = extractReference(answer, rail.gateway, clock->nowMs());
  // Stored before the refresh is requested, so trackerOptions already names this payment when a
  // listener reads it.
  lastGateway_ = rail.gateway;
  lastReference_ = reference;
  emit changed();
  emit trackerRefreshRequested();
  if (!url) {
    const std::optional<QString> message = json::textOrNull(json::find(answer, "message"));
    emit notice({.message = message && !message->isEmpty() ? *message : kNoPaymentUrl});
    co_return;
  }

  // Stays empty when no opener is set, which counts as a page left without a result. The opener is
  // copied below so that its captures outlast the wait even if the member is replaced.
  std::optional<PaymentResult> result;
  if (openPayment_) {
    // Named before the wait: g++ 12 destroys temporaries of a co_await expression twice.
    const PaymentOpener open = openPayment_;
    PaymentPageOptions page{.url = *url, .gateway = rail.gateway, .reference = reference, .title = rail.label};
    QCoro::Task<std::optional<PaymentResult>> opened = open(std::move(page));
    result = co_await std::move(opened);
  }
  if (!self) co_return;
  // The accounts reload on their own: a backend busy settling the payment takes
  // seconds to list them, and the page shows the outcome as the payment page
  // closes (a failed reload is answered by the tracker and the next push).
  runDetached(services.session->refreshAccounts());
  emit trackerRefreshRequested();
  // Emitted while the busy flag is still up; submit lowers it after this returns.
  emit outcomeReady(depositOutcomeOf(result));
}

}  // namespace qv
