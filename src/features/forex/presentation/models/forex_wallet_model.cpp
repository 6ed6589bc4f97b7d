/*
 * Values the accounts from two sources of positions. The active account, once its tickets are
 * loaded, is valued from the session's own book through kept sums; the others, and the active one
 * until then, from the lists readPositions puts in openPositions_. A push that moves a balance or
 * margin, or that names another account's positions, sends those accounts through readAgain, which
 * makes their profit not known and starts a new read. Ticks land in ticks_ and reach the page
 * through a throttled redraw. A profit that is not known travels as an empty optional up to
 * totals(), rather than as 0.
 */
#include "features/forex/presentation/models/forex_wallet_model.h"

#include <QPointer>
#include <vector>

#include "core/async/detached.h"
#include "core/errors/exception_text.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/services/forex_price_hub.h"
#include "features/forex/presentation/utils/forex_floating_profit_sums.h"

namespace qv {

namespace {

// Just the account's own type is upper-cased, so `type` must be passed in capitals to match.
bool isAccountType(const ForexAccount& account, QStringView type) {
  return account.type.toUpper() == type;
}

}  // namespace

ForexWalletModel::ForexWalletModel(ForexTerminalServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      accounts_(services_.session->accounts()),
      balances_(services_.session->liveBalances()),
      activeSums_(std::make_unique<FloatingProfitSums>()),
      ticks_(services_.socket->latestPrices()) {
  runDetached(refresh());

  ForexSession* session = services_.session.get();
  connect(services_.socket.get(), &ForexWebSocketService::accountStream, this,
          [this](const ForexAccountBalanceUpdate& update) {
            takeBalances([&] { balances_.insert(update.accountId, update); });
          });
  // Pushed positions of an account other than the active one: that account is read again.
  connect(services_.socket.get(), &ForexWebSocketService::positionsStream, this,
          [this](const QList<ForexPosition>& positions) { readAgainPushed(positions); });
  connect(session, &ForexSession::accountsStream, this, [this](const QList<ForexAccount>& accounts) {
    accounts_ = accounts;
    emit changed();
    runDetached(refreshPositions());
  });
  connect(session, &ForexSession::allBalancesStream, this,
          [this](const ForexBalanceMap& balances) { takeBalances([&] { balances_ = balances; }); });
  // The active account is valued from the session's book, live with its pushes and reads.
  const auto followBook = [this] {
    followActiveBook();
    emit changed();
  };
  connect(session, &ForexSession::activeAccountStream, this, [this, followBook] {
    // The mark is a revision of the book as it stood for the account active before, so it must not
    // hold back the new one's profit.
    activeStaleAt_.reset();
    followBook();
  });
  connect(session, &ForexSession::openPositionsStream, this, followBook);
  // Whether the tickets are loaded decides which positions the active account is valued from, so
  // the cards can change here without a new position.
  connect(session, &ForexSession::ticketsLoadChanged, this, [this] { emit changed(); });
  prices_ = ForexPriceHub::of(*services_.socket, *services_.clock).subscribe(this, {});
  connect(prices_, &ForexPriceSubscription::batch, this, [this](const QList<ForexPriceChange>& changes) {
    // Keyed by the normalized symbol, so a later tick replaces the earlier one of the same symbol.
    for (const ForexPriceChange& change : changes) ticks_.insert(normalizeForexSymbol(change.tick.symbol), change.tick);
    onTicks();
  });
  // Has to come after prices_ is set, because followSymbols hands the symbols to that
  // subscription.
  followActiveBook();

  // Open positions move while the page is in front: reload them every 45 s then.
  positionsTimer_ = services_.clock->createTimer();
  // The timer keeps running while the page is behind; that turn is just skipped, as it is when no
  // inFront_ was given.
  connect(positionsTimer_.get(), &ClockTimer::timeout, this, [this] {
    if (inFront_ && inFront_()) runDetached(refreshPositions());
  });
  positionsTimer_->start(kPositionsReloadMs, false);
}

ForexWalletModel::~ForexWalletModel() = default;

// The first tick starts the timer and later ones just raise the flag. The running timer is not
// restarted, so a steady stream of ticks cannot put the redraw off: it comes kTickRedrawMs after
// the first.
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

bool ForexWalletModel::valuedFromSessionBook(const ForexAccount& account) const {
  const ForexSession& session = *services_.session;
  return isSelected(account) && session.ticketsLoaded();
}

// Takes the record id, not the account number. None means no read has answered yet, while an empty
// list means the account was read and has no open positions.
std::optional<QList<ForexPosition>> ForexWalletModel::openPositionsOf(const QString& accountRecordId) const {
  for (const ForexAccount& account : accounts_) {
    if (account.id != accountRecordId || !valuedFromSessionBook(account)) continue;
    return positionsOfAccount(services_.session->openPositions(), account);
  }
  if (const auto read = openPositions_.constFind(accountRecordId); read != openPositions_.cend()) return *read;
  return std::nullopt;
}

bool ForexWalletModel::hasLive() const {
  return std::any_of(accounts_.cbegin(), accounts_.cend(),
                     [](const ForexAccount& a) { return isAccountType(a, u"LIVE"); });
}

bool ForexWalletModel::hasDemo() const {
  return std::any_of(accounts_.cbegin(), accounts_.cend(),
                     [](const ForexAccount& a) { return isAccountType(a, u"DEMO"); });
}

// A balance may be filed under the record id or under the account number, so both are tried, the
// record id first.
std::optional<ForexAccountBalanceUpdate> ForexWalletModel::balanceFor(const ForexAccount& account) const {
  if (const ForexAccountBalanceUpdate* byId = balances_.find(account.id)) return *byId;
  if (const ForexAccountBalanceUpdate* byNumber = balances_.find(account.accountId)) return *byNumber;
  return std::nullopt;
}

std::optional<double> ForexWalletModel::livePnlFor(const ForexAccount& account) const {
  const ForexSession& session = *services_.session;
  if (valuedFromSessionBook(account)) {
    // An empty mark never equals a revision, so without a push waiting the sums below are used.
    if (activeStaleAt_ == session.positionsRevision()) return std::nullopt;  // the book from before a push
    return activeSums_->total(session.openPositions(), session, ticks_, *services_.clock);
  }
  const auto read = openPositions_.constFind(account.id);
  if (read == openPositions_.cend()) return std::nullopt;  // never read: not known
  // A read that found no positions gives 0, a known profit, unlike an account never read.
  double total = 0;
  for (const ForexPosition& p : *read) total += livePositionProfit(session, p, ticks_, *services_.clock);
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
    const std::optional<double> pnl = livePnlFor(account);
    totals.balance += balance;
    // Once emptied, the equity stays so for the rest of the loop. With balances 1000, 500 and 200
    // and profits 50, not known and 10, the balance still ends at 1700, but the equity is dropped
    // at the second account and the third cannot bring it back.
    if (totals.equity && pnl) {
      *totals.equity += balance + *pnl;
    } else {
      totals.equity.reset();  // one account not known: the total is not either
    }
    // A pushed balance can come without a margin; the account's own margin then stands in, and 0
    // when it has none.
    totals.margin += (snapshot && snapshot->margin) ? *snapshot->margin : account.margin.value_or(0);
    ++totals.liveAccounts;
  }
  return totals;
}

// The session is held by a shared pointer of its own and the model by a QPointer, since the page
// may go during a wait; members are touched again only after checking `self`. error_ tells of a
// failed account load, as readPositions swallows its own failures.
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
  QCoro::Task<void> reads = readPositions(accounts_);
  co_await std::move(reads);
}

// The accounts are taken by value: answers and stamps are matched to them by index after the
// waits, when accounts_ may already be another list.
QCoro::Task<void> ForexWalletModel::readPositions(QList<ForexAccount> accounts) {
  if (accounts.isEmpty()) co_return;
  QPointer<ForexWalletModel> self(this);
  const std::shared_ptr<ForexService> service = services_.service;
  try {
    // Started together: the lists load side by side. Each read is numbered, and only
    // the newest started for an account may change what it shows.
    std::vector<QCoro::Task<QList<ForexPosition>>> loads;
    std::vector<quint64> stamps;
    loads.reserve(size_t(accounts.size()));
    stamps.reserve(size_t(accounts.size()));
    for (const ForexAccount& account : accounts) {
      stamps.push_back(++readsStarted_);
      newestRead_.insert(account.id, stamps.back());
      loads.push_back(service->listPositions(account.id, QStringLiteral("OPEN")));
    }
    std::vector<std::optional<QList<ForexPosition>>> answers(accounts.size());
    for (size_t i = 0; i < loads.size(); ++i) {
      try {
        answers[i] = co_await std::move(loads[i]);
      } catch (const std::exception&) {
        // That account keeps what was last read for it (or stays not known); the
        // others are unaffected.
      }
    }
    // One check is enough here, because the loop above touches nothing but locals.
    if (!self) co_return;
    QStringList symbols;
    for (size_t i = 0; i < answers.size(); ++i) {
      const QString& id = accounts[qsizetype(i)].id;
      // If reads 4 and 5 were started for one account and 4 ends last, newestRead_ holds 5 and the
      // answer of 4 is dropped, so older positions cannot replace newer ones.
      if (!answers[i] || newestRead_.value(id) != stamps[i]) continue;
      for (const ForexPosition& p : *answers[i]) {
        if (!symbols.contains(p.symbol)) symbols.append(p.symbol);
      }
      openPositions_.insert(id, *answers[i]);
    }
    emit changed();
    if (!symbols.isEmpty()) followSymbols(symbols);
  } catch (const std::exception&) {
    // A background reload keeps what it had.
  }
}

// The change comes as a callback because the figures are needed from both sides of it; this serves
// a push for one account and a whole new map alike. `store` must leave accounts_ alone, as the
// figures before and after are paired by index.
void ForexWalletModel::takeBalances(const std::function<void()>& store) {
  // What each card shows of the account's balance and margin before the push.
  const auto figure = [this](const ForexAccount& account) {
    const std::optional<ForexAccountBalanceUpdate> snapshot = balanceFor(account);
    const double balance = snapshot ? snapshot->balance : account.balance;
    const double margin = (snapshot && snapshot->margin) ? *snapshot->margin : account.margin.value_or(0);
    return std::pair(balance, margin);
  };
  QList<std::pair<double, double>> before;
  for (const ForexAccount& account : accounts_) before.append(figure(account));
  store();
  // A balance or margin that moved means a position opened or closed: the positions
  // read before it would count a closed one's loss a second time beside the new
  // balance. Pushes that move only the equity read nothing.
  QList<ForexAccount> moved;
  for (qsizetype i = 0; i < accounts_.size(); ++i) {
    // With balance 1000 and margin 50, a push that moves just the equity gives the same pair and
    // reads nothing; a margin of 80 gives another pair, and the account is read again.
    if (figure(accounts_[i]) != before[i]) moved.append(accounts_[i]);
  }
  emit changed();
  readAgain(moved);
}

void ForexWalletModel::readAgainPushed(const QList<ForexPosition>& positions) {
  QList<ForexAccount> pushed;
  for (const ForexAccount& account : accounts_) {
    if (isSelected(account)) continue;  // the session merges the active account's pushes
    const bool named = std::any_of(positions.cbegin(), positions.cend(), [&](const ForexPosition& p) {
      // A position may name its owner by record id or by account number. One without an owner
      // matches no account and is passed over.
      const QString owner = p.accountId.value_or(QString());
      return !owner.isEmpty() && (owner == account.id || owner == account.accountId);
    });
    if (named) pushed.append(account);
  }
  readAgain(pushed);
}

void ForexWalletModel::readAgain(const QList<ForexAccount>& accounts) {
  // The positions held are from before the push: not known until the read after it
  // answers, rather than counted beside a balance that may already hold their profit.
  QList<ForexAccount> own;
  for (const ForexAccount& account : accounts) {
    if (valuedFromSessionBook(account)) {
      // Marks the book as stale at its present revision. Marked at 7, the profit is not known
      // while the revision is 7, and followActiveBook lifts the mark once it finds another.
      activeStaleAt_ = services_.session->positionsRevision();
      // A read of the session's book that starts after the push.
      runDetached(services_.session->refreshTicketsAfterOrder());
    } else {
      openPositions_.remove(account.id);
      own.append(account);
    }
  }
  if (!own.isEmpty()) runDetached(readPositions(own));
}

void ForexWalletModel::followActiveBook() {
  const ForexSession& session = *services_.session;
  if (activeStaleAt_ != session.positionsRevision()) activeStaleAt_.reset();
  // The sums must follow the book first, since the symbols asked for next are taken from them.
  activeSums_->follow(session, session.activeAccount());
  followSymbols(session.priceSymbolsForSymbols(activeSums_->symbols()), false);
}

void ForexWalletModel::followSymbols(const QStringList& symbols, bool subscribe) {
  // Added, never dropped: the socket keeps these subscribed after the page.
  bool added = false;
  for (const QString& symbol : symbols) {
    if (followed_.contains(symbol)) continue;
    followed_.append(symbol);
    added = true;
  }
  // setSymbols gets the whole list gathered so far, not just the new symbols, so those followed
  // earlier for other accounts are kept.
  if (added) prices_->setSymbols(followed_);
  if (subscribe) runDetached(services_.socket->subscribePrices(symbols));
}
// Returns true when the session took the account. Nothing is changed here: the cards follow
// through the session's activeAccountStream.
bool ForexWalletModel::selectAccount(const ForexAccount& account) {
  const std::optional<QString> refusal = services_.session->selectAccount(account);
  if (refusal) emit notice({.message = *refusal});
  return !refusal;
}

QCoro::Task<void> ForexWalletModel::createAccount(QString type) {
  QPointer<ForexWalletModel> self(this);
  const std::shared_ptr<ForexService> service = services_.service;
  // The new account goes into the group of the first account listed; with no account or no group
  // the id is sent empty.
  const QString groupId = accounts_.isEmpty() ? QString() : accounts_.first().groupId.value_or(QString());
  try {
    co_await service->createAccount(groupId, type);
    // When the page is gone the account has still been created; the notice and the reload are
    // dropped.
    if (!self) co_return;
    emit notice({.message = type + QStringLiteral(" account created")});
    QCoro::Task<void> reload = refresh();
    // refresh catches a failed load itself and puts it in error_, so it is not reported below as a
    // failed creation.
    co_await std::move(reload);
  } catch (const std::exception& e) {
    if (!self) co_return;
    emit notice({.message = kCreateFailedPrefix + errorMessageText(e), .failure = true});
  }
}

}  // namespace qv
