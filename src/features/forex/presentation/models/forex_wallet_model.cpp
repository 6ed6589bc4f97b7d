#include "features/forex/presentation/models/forex_wallet_model.h"

#include <QPointer>
#include <vector>

#include "core/async/detached.h"
#include "core/errors/exception_text.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/services/forex_price_hub.h"

namespace qv {

namespace {

bool isAccountType(const ForexAccount& account, QStringView type) {
  return account.type.toUpper() == type;
}

}  // namespace

ForexWalletModel::ForexWalletModel(ForexTerminalServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      accounts_(services_.session->accounts()),
      balances_(services_.session->liveBalances()),
      ticks_(services_.socket->latestPrices()) {
  runDetached(refresh());

  ForexSession* session = services_.session.get();
  connect(services_.socket.get(), &ForexWebSocketService::accountStream, this,
          [this](const ForexAccountBalanceUpdate& update) {
            balances_.insert(update.accountId, update);
            emit changed();
          });
  connect(session, &ForexSession::accountsStream, this, [this](const QList<ForexAccount>& accounts) {
    accounts_ = accounts;
    emit changed();
    runDetached(refreshPositions());
  });
  connect(session, &ForexSession::allBalancesStream, this, [this](const ForexBalanceMap& balances) {
    balances_ = balances;
    emit changed();
  });
  connect(session, &ForexSession::activeAccountStream, this, [this] { emit changed(); });
  prices_ = ForexPriceHub::of(*services_.socket, *services_.clock).subscribe(this, {});
  connect(prices_, &ForexPriceSubscription::batch, this, [this](const QList<ForexPriceChange>& changes) {
    for (const ForexPriceChange& change : changes) ticks_.insert(normalizeForexSymbol(change.tick.symbol), change.tick);
    onTicks();
  });

  // Open positions move while the page is in front: reload them every 45 s then.
  positionsTimer_ = services_.clock->createTimer();
  connect(positionsTimer_.get(), &ClockTimer::timeout, this, [this] {
    if (inFront_ && inFront_()) runDetached(refreshPositions());
  });
  positionsTimer_->start(kPositionsReloadMs, false);
}

ForexWalletModel::~ForexWalletModel() = default;

void ForexWalletModel::onTicks() {
  ticksPending_ = true;
  if (redrawTimer_ && redrawTimer_->isActive()) return;
  redrawTimer_ = services_.clock->singleShot(kTickRedrawMs, this, [this] { onRedrawTimer(); });
}

void ForexWalletModel::onRedrawTimer() {
  if (!ticksPending_) return;
  ticksPending_ = false;
  ++tickRedraws_;
  emit changed();
}

QList<ForexPosition> ForexWalletModel::openPositionsOf(const QString& accountRecordId) const {
  return openPositions_.value(accountRecordId);
}

bool ForexWalletModel::hasLive() const {
  return std::any_of(accounts_.cbegin(), accounts_.cend(),
                     [](const ForexAccount& a) { return isAccountType(a, u"LIVE"); });
}

bool ForexWalletModel::hasDemo() const {
  return std::any_of(accounts_.cbegin(), accounts_.cend(),
                     [](const ForexAccount& a) { return isAccountType(a, u"DEMO"); });
}

std::optional<ForexAccountBalanceUpdate> ForexWalletModel::balanceFor(const ForexAccount& account) const {
  if (const ForexAccountBalanceUpdate* byId = balances_.find(account.id)) return *byId;
  if (const ForexAccountBalanceUpdate* byNumber = balances_.find(account.accountId)) return *byNumber;
  return std::nullopt;
}

double ForexWalletModel::livePnlFor(const ForexAccount& account) const {
  double total = 0;
  for (const ForexPosition& p : openPositions_.value(account.id)) {
    total += livePositionProfit(*services_.session, p, ticks_, *services_.clock);
  }
  return total;
}

bool ForexWalletModel::isSelected(const ForexAccount& account) const {
  const std::optional<ForexAccount>& active = services_.session->activeAccount();
  return active && active->id == account.id;
}

ForexWalletTotals ForexWalletModel::totals() const {
  ForexWalletTotals totals;
  for (const ForexAccount& account : accounts_) {
    if (!isAccountType(account, u"LIVE")) continue;
    const std::optional<ForexAccountBalanceUpdate> snapshot = balanceFor(account);
    const double balance = snapshot ? snapshot->balance : account.balance;
    totals.balance += balance;
    totals.equity += balance + livePnlFor(account);
    totals.margin += (snapshot && snapshot->margin) ? *snapshot->margin : account.margin.value_or(0);
    ++totals.liveAccounts;
  }
  return totals;
}

QCoro::Task<void> ForexWalletModel::refresh() {
  QPointer<ForexWalletModel> self(this);
  const std::shared_ptr<ForexSession> session = services_.session;
  loading_ = true;
  error_.reset();
  emit changed();
  try {
    const QList<ForexAccount> accounts = co_await session->refreshAccounts();
    if (!self) co_return;
    accounts_ = accounts;
    QCoro::Task<void> positions = refreshPositions();
    co_await std::move(positions);
  } catch (const std::exception& e) {
    if (!self) co_return;
    error_ = errorMessageText(e);
  }
  if (!self) co_return;
  loading_ = false;
  emit changed();
}

QCoro::Task<void> ForexWalletModel::refreshPositions() {
  if (accounts_.isEmpty()) co_return;
  QPointer<ForexWalletModel> self(this);
  const QList<ForexAccount> accounts = accounts_;
  const std::shared_ptr<ForexService> service = services_.service;
  try {
    // Started together: the lists load side by side.
    std::vector<QCoro::Task<QList<ForexPosition>>> loads;
    loads.reserve(size_t(accounts.size()));
    for (const ForexAccount& account : accounts) {
      loads.push_back(service->listPositions(account.id, QStringLiteral("OPEN")));
    }
    QHash<QString, QList<ForexPosition>> positions;
    QStringList symbols;
    for (qsizetype i = 0; i < accounts.size(); ++i) {
      QList<ForexPosition> list;
      try {
        list = co_await std::move(loads[size_t(i)]);
      } catch (const std::exception&) {
        // That account shows no open positions; the others are unaffected.
      }
      for (const ForexPosition& p : list) {
        if (!symbols.contains(p.symbol)) symbols.append(p.symbol);
      }
      positions.insert(accounts[i].id, list);
    }
    if (!self) co_return;
    openPositions_ = positions;
    emit changed();
    if (!symbols.isEmpty()) followSymbols(symbols);
  } catch (const std::exception&) {
    // A background reload keeps what it had.
  }
}

void ForexWalletModel::followSymbols(const QStringList& symbols) {
  // Added, never dropped: the socket keeps these subscribed after the page.
  for (const QString& symbol : symbols) {
    if (!followed_.contains(symbol)) followed_.append(symbol);
  }
  prices_->setSymbols(followed_);
  runDetached(services_.socket->subscribePrices(symbols));
}

bool ForexWalletModel::selectAccount(const ForexAccount& account) {
  const std::optional<QString> refusal = services_.session->selectAccount(account);
  if (refusal) emit notice({.message = *refusal});
  return !refusal;
}

QCoro::Task<void> ForexWalletModel::createAccount(QString type) {
  QPointer<ForexWalletModel> self(this);
  const std::shared_ptr<ForexService> service = services_.service;
  const QString groupId = accounts_.isEmpty() ? QString() : accounts_.first().groupId.value_or(QString());
  try {
    co_await service->createAccount(groupId, type);
    if (!self) co_return;
    emit notice({.message = type + QStringLiteral(" account created")});
    QCoro::Task<void> reload = refresh();
    co_await std::move(reload);
  } catch (const std::exception& e) {
    if (!self) co_return;
    emit notice({.message = kCreateFailedPrefix + errorMessageText(e), .failure = true});
  }
}

}  // namespace qv
