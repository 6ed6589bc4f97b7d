// Accounts and balances of the forex session.
#include <algorithm>

#include "core/async/detached.h"
#include "core/async/retry_schedule.h"
#include "core/errors/exception_text.h"
#include "core/storage/preferences_store.h"
#include "core/utils/ordered_text_set.h"
#include "features/forex/data/services/forex_load_recovery.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"

namespace qv {

namespace {

bool isLive(const ForexAccount& account) {
  return account.type.toUpper() == u"LIVE";
}

bool matches(const ForexAccount& account, const QString& text) {
  return account.id == text || account.accountId == text;
}

}  // namespace

QList<ForexAccount> ForexSession::sortLiveFirst(const QList<ForexAccount>& accounts) {
  QList<ForexAccount> out;
  out.reserve(accounts.size());
  for (const ForexAccount& a : accounts) {
    if (isLive(a)) out.append(a);
  }
  for (const ForexAccount& a : accounts) {
    if (!isLive(a)) out.append(a);
  }
  return out;
}

std::optional<ForexAccount> ForexSession::pickPreferredAccount(const QList<ForexAccount>& accounts) const {
  if (accounts.isEmpty()) return std::nullopt;
  const QList<ForexAccount> sorted = sortLiveFirst(accounts);
  // The trader's saved choice is the only account that may become active: while
  // listed, also when it is blocked (the screens say so and nothing is traded on
  // it); while not listed, none is, and the trader chooses. The pick of LIVE first
  // is only for a start with no choice saved.
  if (const auto saved = savedChoice()) {
    for (const ForexAccount& a : sorted) {
      if (matches(a, *saved)) return a;
    }
    return std::nullopt;
  }
  for (const ForexAccount& a : sorted) {
    if (a.isTradable() && isLive(a)) return a;
  }
  for (const ForexAccount& a : sorted) {
    if (a.isTradable()) return a;
  }
  return sorted.first();
}

std::optional<ForexAccount> ForexSession::accountAfterLoad() const {
  if (!accountsAnswered_ || (!activeAccount_ && !removedAccount_)) return pickPreferredAccount(accounts_);
  if (!activeAccount_) return std::nullopt;  // the trader chooses the next one
  const ForexAccount* listed = nullptr;
  for (const ForexAccount& a : accounts_) {
    if (a.id == activeAccount_->id) listed = &a;
  }
  if (!listed) return std::nullopt;
  // A pick of the session's own that the backend does not know, before any of its
  // reads succeeded: another of the same kind may take its place, never one of the
  // other kind (a DEMO for a LIVE or a LIVE for a DEMO).
  if (activeProvisional_ && unknownAccountIds_.contains(listed->id)) {
    for (const ForexAccount& a : accounts_) {
      if (a.id != listed->id && isLive(a) == isLive(*listed) && a.isTradable() && !unknownAccountIds_.contains(a.id)) {
        return a;
      }
    }
  }
  return *listed;
}

std::optional<QString> ForexSession::savedChoice() const {
  auto saved = prefs_->getString(kActiveAccountKey);
  if (saved && saved->isEmpty()) return std::nullopt;
  return saved;
}

bool ForexSession::isSavedChoice(const ForexAccount& account) const {
  const auto saved = savedChoice();
  return saved && matches(account, *saved);
}

void ForexSession::markSavedChoiceRemoved() {
  if (removedAccount_) return;
  const auto saved = savedChoice();
  if (!saved) return;
  // Only its id is known: no answer lists it any more.
  ForexAccount gone;
  gone.id = *saved;
  gone.accountId = *saved;
  removedAccount_ = gone;
  publishStanding();
}

void ForexSession::setActive(const std::optional<ForexAccount>& account, bool followOnSocket, bool tradersChoice) {
  const bool same = activeAccount_ && account && activeAccount_->id == account->id;
  ++marketsGeneration_;  // a market answer asked for before this change is dropped
  const bool otherAccount =
      account.has_value() != activeAccount_.has_value() || (account && activeAccountId() != account->id);
  if (otherAccount) dropTicketsOfOtherAccount();
  activeAccount_ = account;
  if (account) removedAccount_.reset();
  if (tradersChoice) {
    activeProvisional_ = false;
  } else if (!same) {
    activeProvisional_ = account && !isSavedChoice(*account);
  }
  emit activeAccountStream(account);
  if (otherAccount) emit ticketsLoadChanged();
  if (!account) {
    emit liveBalanceStream(std::nullopt);
    publishStanding();
    return;
  }
  // Only the trader's own choice is saved. A saved choice named by the account's
  // number is written back as its id: the same choice.
  if (tradersChoice || (isSavedChoice(*account) && prefs_->getString(kActiveAccountKey) != account->id)) {
    prefs_->setString(kActiveAccountKey, account->id);
  }
  // Stopped at sign-out: a user's account is active again.
  signedOut_ = false;
  if (ticketTimer_ && !ticketTimer_->isActive()) ticketTimer_->start(kTicketTimerMs, false);
  if (followOnSocket) {
    OrderedTextSet ids;
    ids.add(account->id);
    ids.add(account->accountId);
    runDetached(socket_->subscribeAccounts(ids.items()));
  }
  runDetached(socket_->ensurePositionsSocket());
  runDetached(refreshTickets());
  if (const auto balance = balanceFor(account)) emit liveBalanceStream(balance);
  publishStanding();
}

QCoro::Task<QList<ForexAccount>> ForexSession::refreshAccounts() {
  auto alive = alive_;
  const quint64 user = userGeneration_;
  QList<ForexAccount> answer;
  std::exception_ptr error;
  try {
    answer = co_await service_->listAccounts();
  } catch (const std::exception& e) {
    error = std::current_exception();
    // The screens waiting for accounts show why, and the load is tried again.
    if (*alive && user == userGeneration_) loadRecovery_->failed(ForexLoad::accounts, errorMessageText(e));
  }
  if (error) std::rethrow_exception(error);
  if (!*alive) co_return answer;
  if (user != userGeneration_) co_return answer;  // asked for a user who has signed out since
  loadRecovery_->succeeded(ForexLoad::accounts);
  accounts_ = sortLiveFirst(answer);
  balancesPushedSinceAccountsRead_.clear();
  answeredNoAccounts_ = accounts_.isEmpty();
  persistAccountsCache();
  emit accountsStream(accounts_);

  if (accounts_.isEmpty()) {
    // The active account went with all the others: as for one account dropped, none
    // is made active when they come back (by this answer or any later one), and the
    // trader chooses. Until an answer has listed accounts, the first that does picks.
    if (activeAccount_ && accountsAnswered_) removedAccount_ = activeAccount_;
    // Emptied first, so they are published once, below.
    setOpenPositions({});
    pendingOrders_.clear();
    setActive(std::nullopt);
    markets_.clear();
    marketsBySymbol_.clear();
    emit marketsStream(markets_);
    runDetached(socket_->setAllowedPriceSymbols({}));
    publishTickets(true);
    co_return QList<ForexAccount>(accounts_);  // a copy: QCoro moves from a member handed to co_return
  }

  const std::optional<ForexAccount> next = accountAfterLoad();
  accountsAnswered_ = true;
  if (next) {
    // Follows every account below rather than the chosen one first.
    setActive(next, false);
    runDetached(refreshMarkets());
    runDetached(refreshTickets());  // joins the refresh the activation started
  } else if (activeAccount_) {
    // The account the trader chose is no longer listed: no other is made active in
    // its place, and nothing is sent until the trader chooses one.
    removedAccount_ = activeAccount_;
    setActive(std::nullopt);
    runDetached(refreshTickets());  // with no account: the lists empty
  } else {
    // The first answer does not list the saved choice: the same, from the start.
    markSavedChoiceRemoved();
  }
  // Follow every account after a refresh; a later selection narrows it again.
  OrderedTextSet ids;
  for (const ForexAccount& a : accounts_) ids.add(a.id);
  for (const ForexAccount& a : accounts_) ids.add(a.accountId);
  // The socket sends its ids again on every (re)connection, so the same set needs
  // no new message; a backend that answers each one with the balances would
  // otherwise start the reloads that ask for the accounts again.
  if (!ids.isEmpty() && !ids.sameMembers(socket_->subscribedAccountIds())) {
    try {
      co_await socket_->subscribeAccounts(ids.items());
    } catch (...) {
      // The socket re-sends its subscriptions when it reconnects.
    }
    if (!*alive) co_return answer;
  }
  co_return QList<ForexAccount>(accounts_);
}

std::optional<QString> ForexSession::selectAccount(const ForexAccount& account) {
  // Once an answer has listed accounts, only a listed one may be chosen: an empty
  // answer after it leaves nothing to choose from, not a free choice.
  if (!accounts_.isEmpty() || accountsAnswered_) {
    // A sheet or card drawn before the last answer may still offer an account it
    // dropped: the choice falls on nothing else, and the trader is told.
    const ForexAccount* listed = accountMatching(account.id);
    if (!listed) return kAccountRemovedText;
    setActive(*listed, true, true);
  } else {
    setActive(account, true, true);
  }
  runDetached(refreshMarkets());
  return std::nullopt;
}

std::optional<QString> ForexSession::selectAccountById(const QString& id) {
  if (const ForexAccount* match = accountMatching(id)) return selectAccount(*match);
  if (!accounts_.isEmpty() || accountsAnswered_) return kAccountRemovedText;
  ForexAccount placeholder;  // record defaults: DEMO, ACTIVE, USD, no MT5 login
  placeholder.id = id;
  placeholder.accountId = id;
  placeholder.type = QStringLiteral("DEMO");
  placeholder.status = QStringLiteral("ACTIVE");
  placeholder.balance = 0;
  placeholder.currency = QStringLiteral("USD");
  placeholder.mt5Status = QStringLiteral("NOT_REQUESTED");
  return selectAccount(placeholder);
}

const ForexAccount* ForexSession::accountMatching(const QString& text) const {
  for (const ForexAccount& a : accounts_) {
    if (matches(a, text)) return &a;
  }
  return nullptr;
}

void ForexSession::accountNotFound(const QString& accountId) {
  if (signedOut_) return;
  if (!activeAccount_ || (!accountId.isEmpty() && !matches(*activeAccount_, accountId))) {
    // An answer for an account no longer active says nothing of the one shown. It
    // marks that account: chosen again, it trades once one of its reads succeeds.
    if (accountId.isEmpty()) return;
    const ForexAccount* listed = accountMatching(accountId);
    unknownAccountIds_.insert(listed ? listed->id : accountId);
    return;
  }
  unknownAccountIds_.insert(activeAccount_->id);
  staleAccounts_->failed();
  publishStanding();
}

void ForexSession::accountFound(const QString& accountId) {
  unknownAccountIds_.remove(accountId);
  staleAccounts_->succeeded();
  if (activeAccountId() == accountId) activeProvisional_ = false;
  publishStanding();
}

ForexAccountStanding ForexSession::accountStanding() const {
  if (activeAccount_) {
    if (unknownAccountIds_.contains(activeAccount_->id)) return ForexAccountStanding::notFound;
    return activeAccount_->isTradable() ? ForexAccountStanding::usual : ForexAccountStanding::blocked;
  }
  return removedAccount_ ? ForexAccountStanding::removed : ForexAccountStanding::usual;
}

std::optional<QString> ForexSession::accountStandingText() const {
  switch (accountStanding()) {
    case ForexAccountStanding::notFound:
      return kAccountNotFoundText;
    case ForexAccountStanding::removed:
      return kAccountRemovedText;
    case ForexAccountStanding::blocked:
      return kAccountBlockedText;
    case ForexAccountStanding::usual:
      break;
  }
  return std::nullopt;
}

std::optional<QString> ForexSession::tradeRefusal(const QString& accountId) const {
  if (accountId.isEmpty() && !activeAccount_) {
    return removedAccount_ ? std::optional(kAccountRemovedText) : std::nullopt;
  }
  const QString text = accountId.isEmpty() ? activeAccountId() : accountId;
  if (removedAccount_ && matches(*removedAccount_, text)) return kAccountRemovedText;
  // Named by its id or by its number.
  const ForexAccount* listed = accountMatching(text);
  if (unknownAccountIds_.contains(text) || (listed && unknownAccountIds_.contains(listed->id))) {
    return kAccountNotFoundText;
  }
  // Blocked as last listed (or as restored, before any answer).
  const ForexAccount* account = listed;
  if (!account && activeAccount_ && matches(*activeAccount_, text)) account = &*activeAccount_;
  if (account && !account->isTradable()) return kAccountBlockedText;
  return std::nullopt;
}

void ForexSession::retryAccount() {
  if (signedOut_) return;
  staleAccounts_->cancelPlanned();  // this load takes the planned one's place
  runDetached(refreshAccounts());
}

void ForexSession::publishStanding() {
  const ForexAccountStanding now = accountStanding();
  if (now == standing_) return;
  standing_ = now;
  emit accountStandingChanged();
}

std::optional<ForexAccountBalanceUpdate> ForexSession::balanceFor(const std::optional<ForexAccount>& account) const {
  if (!account) return std::nullopt;
  if (const auto* byId = balances_.find(account->id)) return *byId;
  return balances_.value(account->accountId);
}

std::optional<ForexAccountBalanceUpdate> ForexSession::balancePushedSinceAccountsRead(
    const ForexAccount& account) const {
  const bool pushed = balancesPushedSinceAccountsRead_.contains(account.id) ||
                      (!account.accountId.isEmpty() && balancesPushedSinceAccountsRead_.contains(account.accountId));
  return pushed ? balanceFor(account) : std::nullopt;
}

void ForexSession::onBalance(const ForexAccountBalanceUpdate& update) {
  const ForexAccountBalanceUpdate* held = balances_.find(update.accountId);
  const bool changed = !held || !(*held == update);
  balances_.insert(update.accountId, update);
  balancesPushedSinceAccountsRead_.insert(update.accountId);
  if (const ForexAccount* account = accountMatching(update.accountId)) {
    const ForexAccount matched = *account;
    balances_.insert(matched.id, update);
    balances_.insert(matched.accountId, update);
    balancesPushedSinceAccountsRead_.insert(matched.id);
    balancesPushedSinceAccountsRead_.insert(matched.accountId);
  }
  emit allBalancesStream(balances_);
  if (activeAccount_ && matches(*activeAccount_, update.accountId)) emit liveBalanceStream(update);
  if (changed) emit balanceChanged(update);
}

}  // namespace qv
