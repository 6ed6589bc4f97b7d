/*
 * Reads the active account's closed positions, orders and ledger, keeps cleaned and sorted copies,
 * and answers the page's questions from them. A load starts on construction, on an account signal
 * and on the timer; a ticket lets only the newest one write its lists. The symbol and period
 * filters are applied when a view is asked for and need no request. Balance, bonus and credit come
 * from the session's pushed values first. Where those figures exceed what was read,
 * effectiveTransactions adds made-up rows, and summary totals the result.
 */
#include "features/forex/presentation/models/forex_history_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "core/async/detached.h"
#include "core/errors/exception_text.h"
#include "core/services/tab_activity.h"
#include "core/time/clock.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/presentation/utils/closed_pnl.h"
#include "features/forex/presentation/utils/forex_ledger_look.h"
#include "features/forex/presentation/utils/forex_live_values.h"

namespace qv {

namespace {

constexpr qint64 kHistoryDayMs = 24LL * 60 * 60 * 1000;

// A missing time becomes the epoch, so undated rows sink below dated ones in the newest-first
// sorts.
qint64 historyMsOf(const std::optional<QDateTime>& time) {
  return time ? time->toMSecsSinceEpoch() : 0;
}

std::optional<QDateTime> closedPositionTime(const ForexPosition& p) {
  return p.closedAt ? p.closedAt : p.openedAt;
}

std::optional<QDateTime> historyOrderTime(const ForexOrder& o) {
  return o.closeTime ? o.closeTime : o.openedAt ? o.openedAt : o.createdAt;
}

// Both spellings are matched in any case. Whatever is not matched here, summary counts as filled.
bool isCanceledOrder(const ForexOrder& o) {
  const QString status = o.status.toUpper();
  return status == u"CANCELED" || status == u"CANCELLED" || status == u"REJECTED";
}

// A request's list, or the words of its failure.
template <class T>
struct HistoryRead {
  QList<T> items;
  std::optional<QString> error;
};

// Turns a failure into a value, so load can wait for its requests one after another without the
// first exception discarding the other answers.
template <class T>
QCoro::Task<HistoryRead<T>> historyReadOf(QCoro::Task<QList<T>> request) {
  HistoryRead<T> read;
  try {
    read.items = co_await std::move(request);
  } catch (const std::exception& e) {
    read.error = errorMessageText(e);
  }
  co_return read;
}

QCoro::Task<HistoryRead<ForexPosition>> historyClosedRead(std::shared_ptr<ForexService> service, QString accountId) {
  return historyReadOf(service->listPositions(accountId, QStringLiteral("CLOSED")));
}

QCoro::Task<HistoryRead<ForexOrder>> historyOrdersRead(std::shared_ptr<ForexService> service, QString accountId) {
  return historyReadOf(service->listOrders(accountId));
}

QCoro::Task<HistoryRead<Json>> historyLedgerRead(std::shared_ptr<ForexService> service, QString forexAccountId) {
  return historyReadOf(service->listForexTransactions(forexAccountId, ForexHistoryModel::kLedgerPageSize));
}

// A made-up row has no date: no ledger row says when the amount it stands for came in.
Json syntheticLedgerRow(const QString& id, const char* type, double amount, const QString& description,
                        const QString& reference, Json metadata) {
  return Json{{"id", json::toStd(id)},
              {"type", type},
              {"status", "COMPLETED"},
              {"amount", amount},
              {"description", json::toStd(description)},
              {"referenceId", json::toStd(reference)},
              {"metadata", std::move(metadata)}};
}

// A figure of the account: finite and above 0, else 0.
double positiveHistoryFigure(std::optional<double> value) {
  return value && std::isfinite(*value) && *value > 0 ? *value : 0;
}

}  // namespace

const QList<HistoryPeriod>& historyPeriods() {
  static const QList<HistoryPeriod> periods{HistoryPeriod::today, HistoryPeriod::lastWeek, HistoryPeriod::lastMonth,
                                            HistoryPeriod::last3Months, HistoryPeriod::all};
  return periods;
}

QString historyPeriodLabel(HistoryPeriod period) {
  switch (period) {
    case HistoryPeriod::today:
      return QStringLiteral("Today");
    case HistoryPeriod::lastWeek:
      return QStringLiteral("Last week");
    case HistoryPeriod::lastMonth:
      return QStringLiteral("Last month");
    case HistoryPeriod::last3Months:
      return QStringLiteral("Last 3 months");
    case HistoryPeriod::all:
      break;
  }
  return QStringLiteral("All history");
}

// The spans roll back from now rather than from midnight: at 14:00, today reaches to 14:00
// yesterday, and a month is 30 days. None means no limit, which effectiveTransactions also uses to
// recognise the whole history.
std::optional<qint64> historyPeriodMs(HistoryPeriod period) {
  switch (period) {
    case HistoryPeriod::today:
      return kHistoryDayMs;
    case HistoryPeriod::lastWeek:
      return 7 * kHistoryDayMs;
    case HistoryPeriod::lastMonth:
      return 30 * kHistoryDayMs;
    case HistoryPeriod::last3Months:
      return 90 * kHistoryDayMs;
    case HistoryPeriod::all:
      break;
  }
  return std::nullopt;
}

// The account must be set before load runs, as load returns at once without one; with no session,
// account_ stays empty. A pushed balance needs no load: the balance getters read the session at
// each call, so telling the listeners is enough.
ForexHistoryModel::ForexHistoryModel(ForexTerminalServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  if (services_.session) {
    ForexSession& session = *services_.session;
    account_ = session.activeAccount();
    connect(&session, &ForexSession::activeAccountStream, this, &ForexHistoryModel::onActiveAccount);
    connect(&session, &ForexSession::liveBalanceStream, this, [this] { emit changed(); });
  }
  runDetached(load());
  timer_ = services_.clock->createTimer();
  connect(timer_.get(), &ClockTimer::timeout, this, &ForexHistoryModel::onTimer);
  timer_->start(kSilentReloadMs, false);
}

ForexHistoryModel::~ForexHistoryModel() = default;

QDateTime ForexHistoryModel::now() const {
  return services_.clock->now();
}

void ForexHistoryModel::onTimer() {
  if (TabActivity::currentTab() == kTabId) runDetached(load(true));
}

// The same account can be signalled again with new figures; its lists then stay up while the
// reload runs. A different id, or no account on either side, empties them first.
void ForexHistoryModel::onActiveAccount(const std::optional<ForexAccount>& account) {
  const bool other = !account || !account_ || account->id != account_->id;
  account_ = account;
  if (other) {
    // Another account's lists are never shown under this one, not even while its own load runs.
    closed_.clear();
    orders_.clear();
    ledger_.clear();
    errors_ = {};
    // Back to unread, or madeUpLedgerRows would weigh the new account's balance against the
    // emptied ledger and make up a deposit.
    read_ = false;
  }
  emit changed();
  runDetached(load());
}

// Without an account or a service nothing is started or counted. Otherwise four reads run side by
// side and are applied in one go, so the lists shown come from the same load. A silent load leaves
// out only the visible count and the first signal.
QCoro::Task<void> ForexHistoryModel::load(bool silent) {
  if (!account_ || !services_.service) co_return;
  QPointer<ForexHistoryModel> self(this);
  // Copies: the requests may outlive the model.
  const ForexAccount account = *account_;
  const std::shared_ptr<ForexService> service = services_.service;
  const QList<ForexAccount> accounts = services_.session ? services_.session->accounts() : QList<ForexAccount>();
  const int ticket = ++loadsStarted_;
  if (!silent) {
    // A count rather than a flag, because loads overlap: it returns to zero only when the last
    // visible one ends, and a load whose answers are dropped still lowers it.
    ++visibleLoads_;
    emit changed();
  }
  // The four requests start together.
  QCoro::Task<HistoryRead<ForexPosition>> closedLoad = historyClosedRead(service, account.id);
  QCoro::Task<HistoryRead<ForexOrder>> ordersLoad = historyOrdersRead(service, account.id);
  QCoro::Task<HistoryRead<Json>> ownLoad = historyLedgerRead(service, account.id);
  // This read names no account; historyLedger gets it as all and merges it with the account's own
  // rows.
  QCoro::Task<HistoryRead<Json>> allLoad = historyLedgerRead(service, QString());
  const HistoryRead<ForexPosition> closed = co_await closedLoad;
  const HistoryRead<ForexOrder> orders = co_await ordersLoad;
  const HistoryRead<Json> own = co_await ownLoad;
  const HistoryRead<Json> all = co_await allLoad;
  if (!self) co_return;  // the page went while the requests ran
  // Only the newest load of the account shown may change what is shown.
  if (ticket == loadsStarted_ && account_ && account_->id == account.id) {
    // Built aside and moved in afterwards, so an exception halfway cannot leave new positions next
    // to an old ledger.
    Loaded loaded;
    // A failed request leaves its list empty and says why; the others still show.
    ReadErrors errors{.closed = closed.error, .orders = orders.error, .ledger = own.error ? own.error : all.error};
    try {
      loaded.closed = historyClosedPositions(closed.items);
      loaded.orders = historyOrders(orders.items);
      loaded.ledger = historyLedger(own.items, all.items, account, accounts);
    } catch (const std::exception& e) {
      loaded = {};
      errors = {.closed = errorMessageText(e), .orders = errorMessageText(e), .ledger = errorMessageText(e)};
    }
    closed_ = std::move(loaded.closed);
    orders_ = std::move(loaded.orders);
    ledger_ = std::move(loaded.ledger);
    errors_ = std::move(errors);
    // Set even when requests failed, so code that relies on a list must look at errors_ too.
    read_ = true;
    ++loadsApplied_;
  }
  if (!silent) --visibleLoads_;
  emit changed();
}

QList<ForexPosition> ForexHistoryModel::historyClosedPositions(const QList<ForexPosition>& positions) {
  QList<ForexPosition> kept;
  for (const ForexPosition& p : positions) {
    if (isHistoryClosedPosition(p)) kept.append(p);
  }
  // Sorted before the cut, so the latest closes stay whatever order the server lists them in.
  std::stable_sort(kept.begin(), kept.end(), [](const ForexPosition& a, const ForexPosition& b) {
    return historyMsOf(closedPositionTime(a)) > historyMsOf(closedPositionTime(b));
  });
  if (kept.size() > kMaxClosedPositions) kept.resize(kMaxClosedPositions);
  return kept;
}

// Orders without a symbol or without a positive lot size are left out. Unlike the closed
// positions, the list is not cut.
QList<ForexOrder> ForexHistoryModel::historyOrders(const QList<ForexOrder>& orders) {
  QList<ForexOrder> kept;
  for (const ForexOrder& o : orders) {
    if (!o.symbol.trimmed().isEmpty() && o.lots > 0) kept.append(o);
  }
  std::stable_sort(kept.begin(), kept.end(), [](const ForexOrder& a, const ForexOrder& b) {
    return historyMsOf(historyOrderTime(a)) > historyMsOf(historyOrderTime(b));
  });
  return kept;
}

// The merge comes first, so the visibility filter also covers the rows it brings in; sorting last
// puts everything into one order.
QList<Json> ForexHistoryModel::historyLedger(const QList<Json>& own, const QList<Json>& all,
                                             const ForexAccount& account, const QList<ForexAccount>& accounts) {
  const int liveCount = static_cast<int>(std::count_if(
      accounts.cbegin(), accounts.cend(), [](const ForexAccount& a) { return a.type.toUpper() == u"LIVE"; }));
  QList<Json> rows = filterClientVisibleForexTransactions(mergeLinkedLedgerRows(own, all, account, liveCount));
  std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
    return historyMsOf(ledgerRowTime(a)) > historyMsOf(ledgerRowTime(b));
  });
  return rows;
}

// Stored trimmed and in upper case, because the filters compare it with upper-cased symbols: "
// eurusd " becomes EURUSD, and blank text clears the filter.
void ForexHistoryModel::setSymbolFilter(std::optional<QString> symbol) {
  if (symbol) symbol = symbol->trimmed().toUpper();
  if (symbol && symbol->isEmpty()) symbol.reset();
  if (symbol == symbolFilter_) return;
  symbolFilter_ = std::move(symbol);
  emit changed();
}

void ForexHistoryModel::setPeriod(HistoryPeriod period) {
  if (period == period_) return;
  period_ = period;
  emit changed();
}

void ForexHistoryModel::setTab(HistoryTab tab) {
  if (tab == tab_) return;
  tab_ = tab;
  emit changed();
}

void ForexHistoryModel::togglePosition(const QString& id) {
  if (!expandedPositions_.remove(id)) expandedPositions_.insert(id);
  emit changed();
}

void ForexHistoryModel::toggleOrder(const QString& id) {
  if (!expandedOrders_.remove(id)) expandedOrders_.insert(id);
  emit changed();
}

QString ForexHistoryModel::filterSummary() const {
  QString text = symbolFilter_.value_or(QStringLiteral("All symbols"));
  if (period_ != HistoryPeriod::all) text += QStringLiteral(" \u00B7 ") + historyPeriodLabel(period_);
  return text;
}

// Drawn from the unfiltered lists, so choosing one symbol does not take the others away.
QStringList ForexHistoryModel::symbolChoices() const {
  QSet<QString> symbols;
  for (const ForexPosition& p : closed_) symbols.insert(p.symbol.toUpper());
  for (const ForexOrder& o : orders_) symbols.insert(o.symbol.toUpper());
  symbols.remove(QString());
  QStringList sorted(symbols.cbegin(), symbols.cend());
  sorted.sort();
  return sorted;
}

// The edge is inclusive. A row without a time passes in every period, as nothing shows that it
// lies outside.
bool ForexHistoryModel::withinPeriod(const std::optional<QDateTime>& time) const {
  const std::optional<qint64> reach = historyPeriodMs(period_);
  if (!reach || !time) return true;
  return time->toMSecsSinceEpoch() >= now().toMSecsSinceEpoch() - *reach;
}

// The profit is replaced on a copy. closed_ keeps the figure as read, which closedProfit must
// start from each time; overwriting it would feed an already adjusted amount back in at the next
// call.
QList<ForexPosition> ForexHistoryModel::filteredClosed() const {
  QList<ForexPosition> shown;
  for (const ForexPosition& p : closed_) {
    if (symbolFilter_ && p.symbol.toUpper() != *symbolFilter_) continue;
    if (!withinPeriod(closedPositionTime(p))) continue;
    ForexPosition row = p;
    row.profit = closedProfit(p);
    shown.append(std::move(row));
  }
  return shown;
}

std::optional<double> ForexHistoryModel::closedProfit(const ForexPosition& position) const {
  const ForexCurrencyRate toAccount =
      services_.session ? accountCurrencyRate(*services_.session, account_) : ForexCurrencyRate();
  return displayClosedPositionPnl(position, toAccount);
}

QList<ForexOrder> ForexHistoryModel::filteredOrders() const {
  QList<ForexOrder> shown;
  for (const ForexOrder& o : orders_) {
    if (symbolFilter_ && o.symbol.toUpper() != *symbolFilter_) continue;
    if (withinPeriod(historyOrderTime(o))) shown.append(o);
  }
  return shown;
}

// A pushed balance replaces the one in the account record. Unlike bonus and credit, a negative
// balance is kept; a value that is not finite becomes 0.
double ForexHistoryModel::activeAccountBalance() const {
  if (!account_) return 0;
  double balance = account_->balance;
  if (services_.session) {
    if (const auto pushed = services_.session->liveBalances().value(account_->id)) balance = pushed->balance;
  }
  return std::isfinite(balance) ? balance : 0;
}

// The account's figure is used only when no bonus was pushed; a pushed 0 counts as known and stays
// 0. activeAccountCredit works the same way.
double ForexHistoryModel::activeAccountBonus() const {
  if (!account_) return 0;
  std::optional<double> bonus;
  if (services_.session) {
    if (const auto pushed = services_.session->liveBalances().value(account_->id)) bonus = pushed->bonus;
  }
  return positiveHistoryFigure(bonus ? bonus : account_->bonus);
}

double ForexHistoryModel::activeAccountCredit() const {
  if (!account_) return 0;
  std::optional<double> credit;
  if (services_.session) {
    if (const auto pushed = services_.session->liveBalances().value(account_->id)) credit = pushed->credit;
  }
  return positiveHistoryFigure(credit ? credit : account_->credit);
}

// The symbol filter plays no part here, as ledger rows are chosen by time alone. Made-up rows go
// ahead of the ledger's own.
QList<Json> ForexHistoryModel::effectiveTransactions() const {
  QList<Json> rows;
  for (const Json& row : ledger_) {
    if (withinPeriod(ledgerRowTime(row))) rows.append(row);
  }
  // The made-up rows weigh the account's figures against the whole ledger and
  // have no date, so only the whole history shows them: a shorter period would
  // count a deposit or bonus of long ago as one of its own.
  if (!account_ || historyPeriodMs(period_)) return rows;
  return madeUpLedgerRows() + rows;
}

std::optional<QString> ForexHistoryModel::readError(HistoryTab tab) const {
  const auto failed = [](const std::optional<QString>& error, const QString& what) {
    return error ? std::optional<QString>(what + *error) : std::nullopt;
  };
  const std::optional<QString> closed = failed(errors_.closed, kClosedFailedPrefix);
  const std::optional<QString> ledger = failed(errors_.ledger, kLedgerFailedPrefix);
  switch (tab) {
    case HistoryTab::positions:
      return closed;
    case HistoryTab::orders:
      return failed(errors_.orders, kOrdersFailedPrefix);
    case HistoryTab::deals:
      return closed ? closed : ledger;
    case HistoryTab::funds:
      break;
  }
  return ledger;
}

// Needs account_ to be set, which effectiveTransactions has checked. The sums run over the whole
// ledger_, not the filtered rows. The ids are built from the account's, so a made-up row keeps the
// same id from call to call.
QList<Json> ForexHistoryModel::madeUpLedgerRows() const {
  // A figure of the account is weighed only against a ledger that was read: while
  // the reads fail (or before the first answer) nothing is made up from it.
  if (!read_ || errors_.ledger) return {};
  const ForexAccount& a = *account_;
  const double deposits = sumKind(ClientLedgerKind::deposit, ledger_);
  const double credits = sumKind(ClientLedgerKind::credit, ledger_);
  const double bonuses = sumKind(ClientLedgerKind::bonus, ledger_);
  const std::string id = json::toStd(a.id);
  const std::string login = json::toStd(a.accountId);

  QList<Json> synthetic;
  const double bonus = activeAccountBonus();
  // Only the gap becomes a row: 150 on the account against 100 in the ledger leaves 50, added if
  // it exceeds the threshold. A ledger sum above the account's figure adds nothing.
  if (bonus > bonuses + kSyntheticThreshold) {
    synthetic.append(syntheticLedgerRow(
        QStringLiteral("account-bonus-") + a.id, "BONUS", bonus - bonuses,
        QStringLiteral("Trading Bonus credited to account ") + a.accountId, QStringLiteral("BONUS-") + a.accountId,
        Json{{"forexAccountId", id}, {"accountId", login}, {"operation", "ADD"}, {"source", "Account Bonus"}}));
  }
  const double credit = activeAccountCredit();
  if (credit > credits + kSyntheticThreshold) {
    synthetic.append(syntheticLedgerRow(
        QStringLiteral("account-credit-") + a.id, "CREDIT", credit - credits,
        QStringLiteral("Trading Credit active on account ") + a.accountId, QStringLiteral("CREDIT-") + a.accountId,
        Json{{"forexAccountId", id}, {"accountId", login}, {"operation", "ADD"}, {"source", "Account Credit"}}));
  }
  // The net of the kept closed positions, whatever the filters. With profit 60, swap -4 and
  // commission -6 it is 50, so a balance of 1050 leaves 1000 unexplained.
  double closedNet = 0;
  for (const ForexPosition& p : closed_) {
    closedNet += closedProfit(p).value_or(0) + p.swap.value_or(0) + p.commission.value_or(0);
  }
  // Unlike bonus and credit, a deposit is made up only when the ledger's deposits stay within the
  // threshold; deposits that cover just part of the balance are not topped up.
  const double unexplained = activeAccountBalance() - closedNet;
  // The balance beyond the closed net needs the closed positions read too.
  if (!errors_.closed && deposits <= kSyntheticThreshold && unexplained > kSyntheticThreshold) {
    const bool demo = a.isDemo();
    synthetic.append(syntheticLedgerRow(
        QStringLiteral("account-deposit-") + a.id, "FOREX_DEPOSIT", unexplained,
        (demo ? QStringLiteral("Initial Demo Account Deposit (") : QStringLiteral("Account Deposit (")) + a.accountId +
            QStringLiteral(")"),
        QStringLiteral("DEP-") + a.accountId,
        Json{{"forexAccountId", id}, {"accountId", login}, {"source", demo ? "Demo Allocation" : "Account Deposit"}}));
  }
  return synthetic;
}

double ForexHistoryModel::sumKind(ClientLedgerKind kind, const QList<Json>& rows) {
  double sum = 0;
  for (const Json& row : rows) {
    // A deposit abandoned at its gateway or a refused withdrawal is listed, but
    // counting it would show money the balance never held or still holds.
    if (classifyClientLedger(row) == kind && clientLedgerMovedBalance(row)) sum += clientLedgerAmount(row);
  }
  return sum;
}

// Returns the row only when the kind has exactly one, and stops at the second. Rows that moved no
// balance count here too, unlike in sumKind.
std::optional<Json> ForexHistoryModel::kindSummaryRow(ClientLedgerKind kind, const QList<Json>& rows) {
  std::optional<Json> only;
  for (const Json& row : rows) {
    if (classifyClientLedger(row) != kind) continue;
    if (only) return std::nullopt;
    only = row;
  }
  return only;
}

// Positions and orders follow both filters, ledger rows the period only, so with a symbol chosen
// the trading totals narrow while the deposits do not.
ForexHistorySummary ForexHistoryModel::summary() const {
  ForexHistorySummary s;
  for (const ForexPosition& p : filteredClosed()) {
    // Only figures in the account's currency count; one that is not known adds nothing.
    s.closedProfit += p.profit.value_or(0);
    s.swap += p.swap.value_or(0);
    s.commission += p.commission.value_or(0);
  }
  const QList<Json> ledger = effectiveTransactions();
  s.deposits = sumKind(ClientLedgerKind::deposit, ledger);
  s.withdrawals = sumKind(ClientLedgerKind::withdrawal, ledger);
  s.bonus = sumKind(ClientLedgerKind::bonus, ledger);
  s.credit = sumKind(ClientLedgerKind::credit, ledger);
  s.netDeposit = s.deposits - s.withdrawals;
  const double balance = activeAccountBalance();
  // Without a positive balance the figure is rebuilt from the rows: deposits 1000 less withdrawals
  // 200, profit 50, swap -3 and commission -7 give 840. Bonus and credit stay out of it.
  s.shownBalance = balance > 0 ? balance : s.netDeposit + s.closedProfit + s.swap + s.commission;
  for (const ForexOrder& o : filteredOrders()) ++(isCanceledOrder(o) ? s.canceled : s.filled);
  return s;
}

}  // namespace qv
