#pragma once
// The one holder of the forex terminal's state: the trading accounts and the
// active one, the active symbol and chart timeframe, the markets of the active
// account with their open or closed status, pushed balances, open positions,
// pending orders and the quotes watchlist.
//
// It sits between the REST client, the live socket and the preferences store,
// starts with the app, restores its last state from the store, and then keeps it
// current from the backend, socket pushes and a 12 s ticket timer. Screens read it
// through getters and signals and never keep their own copy of accounts or tickets.
// Lists handed to listeners are value copies (implicitly shared).

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/async/shared_task.h"
#include "core/json/json_reader.h"
#include "core/time/clock.h"
#include "core/utils/insertion_ordered_map.h"
#include "features/forex/data/models/forex_account.h"
#include "features/forex/data/models/forex_account_balance_update.h"
#include "features/forex/data/models/forex_market.h"
#include "features/forex/data/models/forex_market_status.h"
#include "features/forex/data/models/forex_order.h"
#include "features/forex/data/models/forex_position.h"
#include "features/forex/data/models/forex_positions_change.h"
#include "features/forex/data/models/forex_price_tick.h"

namespace qv {

class AsyncSlots;
class ForexLoadRecovery;
class ForexPositionsCacheText;
class ForexService;
class ForexTrading;
class ForexWebSocketService;
class PreferencesStore;
class RetrySchedule;
struct ForexHeldPositions;
struct ForexPushMerge;

using ForexBalanceMap = InsertionOrderedMap<QString, ForexAccountBalanceUpdate>;

// How the active account stands with the backend.
enum class ForexAccountStanding {
  usual,
  // The backend answered its reads "not found" and still lists it: it stays active,
  // its reads go on, and nothing is traded on it until one succeeds.
  notFound,
  // The backend no longer lists it: no account is active until the trader chooses.
  removed,
  // The backend lists it as blocked (suspended, closed ...): it stays active when it
  // is the trader's choice, and nothing is traded on it.
  blocked,
};
using ForexMarketStatusMap = InsertionOrderedMap<QString, ForexMarketStatus>;

// Contract size for live profit when the market gives none: metals 100, six
// characters ending in USD 100,000, six-letter pairs 100,000, everything else 1.
// (Closed profit and the history use their own rules on purpose.)
double liveProfitContractSize(const QString& symbol);

// Whether `position` is one of `account`'s: always without an account or when the
// position names none; otherwise its account name is the account's id or number.
// The one account rule for held, cached, pushed and shown positions.
bool positionBelongsTo(const ForexPosition& position, const std::optional<ForexAccount>& account);

// A position shown before the backend answered for it, under a temporary id (an
// order under way from the one-click bar, or one whose outcome is still open).
bool isTemporaryPosition(const ForexPosition& position);

class ForexSession : public QObject {
  Q_OBJECT
 public:
  // Preference keys.
  static inline const QString kActiveSymbolKey = QStringLiteral("forex_active_symbol");
  static inline const QString kChartIntervalKey = QStringLiteral("forex_chart_interval");
  static inline const QString kActiveAccountKey = QStringLiteral("forex_active_account_id");
  static inline const QString kWatchlistKey = QStringLiteral("forex_quotes_watchlist");
  static inline const QString kCachedPricesKey = QStringLiteral("forex_cached_prices_v1");
  static inline const QString kCachedAccountsKey = QStringLiteral("forex_cached_accounts_v1");
  static inline const QString kCachedPositionsKey = QStringLiteral("forex_cached_open_positions_v1");
  // Why removeQuote keeps the last quote of the watchlist.
  static inline const QString kLastQuoteText =
      QStringLiteral("The last quote cannot be removed: an empty watchlist shows every market");

  static constexpr qint64 kTicketTimerMs = 12'000;
  static constexpr qint64 kTicketPushQuietMs = 25'000;
  static constexpr qint64 kOrderEventRefreshDelayMs = 220;
  static constexpr qint64 kPricesPersistIntervalMs = 4'000;
  // The open positions are written to the cache at most once per this window
  // (and at once when the session closes or the application quits).
  static constexpr qint64 kPositionsCacheWriteMs = 1'000;
  static constexpr qsizetype kMaxCachedPrices = 60;
  static constexpr qint64 kMarketStatusFreshMs = 45'000;
  // Status requests out at once; the others wait their turn (a list of markets
  // without categories asks one status per market, thousands of them).
  static constexpr int kMarketStatusRequestsAtOnce = 4;
  static constexpr double kBogusProfit = 1e7;

  ForexSession(std::shared_ptr<ForexService> service, std::shared_ptr<ForexWebSocketService> socket,
               std::shared_ptr<PreferencesStore> prefs, Clock& clock = Clock::system(), QObject* parent = nullptr);
  ~ForexSession() override;

  // Writes the caches left pending (at most a second old) at once. Runs when the
  // session closes and when the application quits, so nothing is lost.
  void flushCacheWrites();

  // Restores the saved choices and caches, subscribes the socket, starts the
  // listeners and the ticket timer, and starts the refreshes without waiting for
  // any answer. A second call adds no listener or timer and keeps what is held.
  QCoro::Task<void> initialize();

  // Sign-out: drops what belongs to the signed-in user (accounts, the active
  // account, positions, orders, balances and their cached keys), stops the ticket
  // timers and makes answers still on their way for that user count for nothing.
  // The markets, the watchlist and the price cache stay: they belong to nobody.
  // The ticket timer starts again when the next user's account becomes active.
  void clearUserData();

  // ---- Plain state ----
  const QList<ForexAccount>& accounts() const { return accounts_; }
  const std::optional<ForexAccount>& activeAccount() const { return activeAccount_; }
  const QString& activeSymbol() const { return activeSymbol_; }
  const QString& chartInterval() const { return chartInterval_; }
  const QList<ForexMarket>& markets() const { return markets_; }
  const QList<ForexPosition>& openPositions() const { return openPositions_; }
  // While `openPositionsStream` is emitted: what changed since the list was last
  // published. `positionsRevision` is the revision the held list stands at now.
  const ForexPositionsChange& positionsChange() const { return positionsChange_; }
  quint64 positionsRevision() const { return positionsChange_.to; }
  // Whether a held position has this id (through the index, not a scan).
  bool holdsPosition(const QString& id) const { return positionIndex().contains(id); }
  const QList<ForexOrder>& pendingOrders() const { return pendingOrders_; }
  // Whether the held positions and orders are the active account's: read for it
  // (or restored from the cache for it) since it became active. A change of account
  // empties the lists at once, so until its first read they hold nothing, never
  // another account's rows.
  bool ticketsLoaded() const { return activeAccount_.has_value() && ticketsAccountId_ == activeAccount_->id; }
  // Why the active account's positions did not load, while none have loaded for it;
  // cleared by its first successful read and by a change of account.
  const std::optional<QString>& ticketsLoadError() const { return ticketsError_; }
  // The same for the pending orders: a failed orders read keeps the orders held, and
  // says why while none have been read for the active account (the cache holds none,
  // so a restart has none until they are read).
  const std::optional<QString>& ordersLoadError() const { return ordersError_; }

  // ---- Accounts and balances ----
  // Fetches the accounts (LIVE first), picks the preferred one and follows them all
  // on the socket. A failed fetch reaches the caller and changes nothing.
  QCoro::Task<QList<ForexAccount>> refreshAccounts();
  static QList<ForexAccount> sortLiveFirst(const QList<ForexAccount>& accounts);
  // The trader's choice: the account becomes active and is saved as the preferred
  // one. An account the last answer no longer lists picks nothing (nor anything
  // else): the words say it is no longer available. Before any answer has listed accounts,
  // the account is taken as given.
  std::optional<QString> selectAccount(const ForexAccount& account);
  // The same by id or number. Before any answer has listed accounts, a DEMO placeholder with
  // that id becomes active.
  std::optional<QString> selectAccountById(const QString& id);
  std::optional<ForexAccountBalanceUpdate> liveBalance() const { return balanceFor(activeAccount_); }
  // A snapshot: later pushes do not change it.
  ForexBalanceMap liveBalances() const { return balances_; }
  std::optional<ForexAccountBalanceUpdate> balanceFor(const std::optional<ForexAccount>& account) const;
  // The last pushed balance of `account` when it came after the accounts were last
  // read; none when the accounts' answer is the fresher figure.
  std::optional<ForexAccountBalanceUpdate> balancePushedSinceAccountsRead(const ForexAccount& account) const;
  // The last accounts load answered with none (until the next answer or sign-out).
  bool answeredNoAccounts() const { return answeredNoAccounts_; }
  // Accounts whose positions or orders the backend answered "not found" for (one it
  // closed or archived, or an id it never had, or one it lost sight of for a while),
  // until a read of one succeeds or the user signs out. While the active account is
  // among them the accounts are loaded again with growing pauses; the account stays
  // active as long as they list it, and nothing is traded on it.
  bool isUnknownToBackend(const QString& accountId) const { return unknownAccountIds_.contains(accountId); }
  // How the active account stands with the backend. Only the trader changes the
  // active account: one the backend no longer lists leaves none active, and the
  // trader is asked to choose; one it lists as blocked stays, and is not traded on.
  ForexAccountStanding accountStanding() const;
  static inline const QString kAccountNotFoundText = QStringLiteral("The server cannot find this account right now.");
  static inline const QString kAccountRemovedText =
      QStringLiteral("This account is no longer available. Choose an account.");
  static inline const QString kAccountBlockedText =
      QStringLiteral("This account is blocked, so nothing can be traded on it. Choose another account to trade.");
  // The words of `accountStanding`; none while the account stands as usual.
  std::optional<QString> accountStandingText() const;
  // Why no order or trade action may be sent for `accountId` now (the active
  // account's when empty); none when it may.
  std::optional<QString> tradeRefusal(const QString& accountId = {}) const;
  // "Try Again": the accounts are loaded again now, and with them the tickets.
  void retryAccount();
  // A read or a trade action of `accountId` (its id or number; empty: the active
  // account) was answered "Account not found": that account alone is marked so, and
  // nothing is traded on it until one of its reads succeeds. While it is the active
  // account (`accountStanding`), the accounts are loaded again with growing pauses.
  void accountNotFound(const QString& accountId);

  // ---- Markets, statuses, watchlist ----
  // Never fails: a failed or outdated answer returns the markets held.
  QCoro::Task<QList<ForexMarket>> refreshMarkets();
  // Fetches the statuses older than 45 s, one request per status key shared by
  // overlapping calls; fails when a request fails.
  QCoro::Task<void> refreshMarketStatuses(QList<ForexMarket> markets);
  // Upper-case symbols of the active markets in server order.
  QStringList allowedQuoteSymbols() const;
  std::optional<ForexMarket> marketFor(const QString& symbol) const;
  QStringList watchlist() const;
  // The store is synchronous: these finish at once and throw CacheException when
  // the watchlist could not be written (no event is published then).
  void setWatchlist(const QStringList& symbols);
  void addQuote(const QString& symbol);
  // Throws ValidationException(kLastQuoteText), saving nothing, when the
  // watchlist would keep no quote the quotes page shows (an active market): an
  // empty one shows every market, one of hidden markets none.
  void removeQuote(const QString& symbol);
  // Active markets in server order, only the watchlist's when it is not empty.
  QList<ForexMarket> quotesForDisplay() const;
  QList<ForexMarket> quotesAvailableToAdd() const;
  void selectSymbol(const QString& symbol);
  void selectChartInterval(const QString& interval);
  // "CATEGORY:<category>" or, without a category, "SYMBOL:<symbol>".
  static QString marketStatusKey(const ForexMarket& market);
  static bool isActiveMarket(const ForexMarket& market);

  // ---- Tickets ----
  // One refresh at a time; callers during a refresh for the same account join it.
  // Never fails.
  QCoro::Task<void> refreshTickets();
  // The open positions' symbols plus, for six-letter pairs not quoted in USD, the
  // pairs that price the quote currency in dollars (`conversionPairsFor`).
  QStringList priceSymbolsForPositions(const QList<ForexPosition>& positions) const;
  // The same for the positions' symbols, each named once or more.
  QStringList priceSymbolsForSymbols(const QStringList& symbols) const;
  // "<currency>USD" and "USD<currency>", each only where an active market of the
  // markets held lists it, so a pair the backend does not have is never asked for;
  // none for USD, and none before markets are held.
  QStringList conversionPairsFor(const QString& currency) const;

  // ---- Trading ----
  // The one way screens place, change, close and cancel trades; made on first use
  // and owned by the session, so an operation outlives the screen that asked.
  ForexTrading& trading();

  // ---- Failed loads ----
  // The accounts or markets answer that failed, shown by the screens that wait for
  // it, and asked for again with a growing pause until a load succeeds (a child).
  ForexLoadRecovery& loadRecovery() { return *loadRecovery_; }

  // ---- Optimistic trade updates (the steps ForexTrading takes) ----
  // Answers the id the entry is held under; empty when nothing was entered.
  QString applyOptimisticEntryFromOrderResult(const Json& orderResult, const QString& accountId,
                                              std::optional<qint64> leverage, const QString& orderType,
                                              const QString& side, double requestedPrice, double lots,
                                              const QString& symbol, std::optional<double> stopLossPrice = std::nullopt,
                                              std::optional<double> takeProfitPrice = std::nullopt);
  void applyOptimisticModify(const QString& positionId, std::optional<double> stopLossPrice,
                             std::optional<double> takeProfitPrice, bool clearStopLoss = false,
                             bool clearTakeProfit = false);
  void applyOptimisticClose(const QString& positionId);
  // The backend took the levels shown for this position: they are its own now, and the
  // positions cache keeps them. Until then it keeps the levels last confirmed.
  void confirmLevels(const QString& positionId);
  void applyOptimisticCancel(const QString& orderId);
  // The backend refused an order whose row was shown before its answer: the row
  // entered under this temporary id goes at once. A row the backend gave an id, or
  // one of another order that took its place, stays.
  void withdrawOptimisticEntry(const QString& id);
  // A read of the tickets that starts after this call (following one under way):
  // after a trade action's answer, or its refusal, the book shows what the backend
  // holds since. Never fails.
  QCoro::Task<void> refreshTicketsAfterOrder();

  // ---- Live profit and market hours ----
  // Floating profit in US dollars from the latest tick (or the held price); the
  // server's profit when the market is closed or no usable price or rate is at hand.
  double pnlForPosition(const ForexPosition& position, const std::optional<ForexPriceTick>& tick) const;
  double contractSizeFor(const QString& symbol) const;
  // The rate that turns an amount in the currency `from` into `to`, each through its
  // US dollar rate as the live profit converts ("JPY" to "USD": 1 / USDJPY); 1 for
  // the same currency; none while a rate is not known.
  std::optional<double> conversionRate(const QString& from, const QString& to) const;
  bool isMarketOpen(const QString& symbol) const;
  std::optional<ForexMarketStatus> marketStatusFor(const QString& symbol) const;

 signals:
  void accountsStream(const QList<qv::ForexAccount>& accounts);
  void activeAccountStream(const std::optional<qv::ForexAccount>& account);
  void liveBalanceStream(const std::optional<qv::ForexAccountBalanceUpdate>& balance);
  // The session's own balance map.
  void allBalancesStream(const qv::ForexBalanceMap& balances);
  // A pushed balance that differs from the one held under its account id (a first
  // one too). Many backends answer every "subscribe_accounts" with the balances
  // again: what reloads on a balance listens here, not to every push.
  void balanceChanged(const qv::ForexAccountBalanceUpdate& balance);
  void marketsStream(const QList<qv::ForexMarket>& markets);
  void marketStatusesStream(const qv::ForexMarketStatusMap& statuses);
  void activeSymbolStream(const QString& symbol);
  void watchlistStream(const QStringList& symbols);
  void openPositionsStream(const QList<qv::ForexPosition>& positions);
  void pendingOrdersStream(const QList<qv::ForexOrder>& orders);
  // `accountStanding` changed.
  void accountStandingChanged();
  // `ticketsLoaded`, `ticketsLoadError` or `ordersLoadError` changed.
  void ticketsLoadChanged();

 private:
  struct StatusRequest {
    SharedTask<ForexMarketStatus> task;
    quint64 token = 0;
  };

  // Accounts.
  std::optional<ForexAccount> pickPreferredAccount(const QList<ForexAccount>& accounts) const;
  // The account an accounts answer leaves active: at sign-in the preferred one; later
  // the active one as listed now, none when it is no longer listed.
  std::optional<ForexAccount> accountAfterLoad() const;
  // `followOnSocket`: the socket follows this account alone from now on (an
  // account refresh follows them all instead). `tradersChoice`: the trader chose it,
  // and it is saved as the preferred account; an automatic pick is not.
  void setActive(const std::optional<ForexAccount>& account, bool followOnSocket = true, bool tradersChoice = false);
  // The trader's saved choice (an id, or a number saved before); none when nothing is saved.
  std::optional<QString> savedChoice() const;
  // Whether the preferred account saved names this account (by id or number).
  bool isSavedChoice(const ForexAccount& account) const;
  // At start the saved choice is not listed: no account is active, and the trader
  // is told it is no longer available.
  void markSavedChoiceRemoved();
  // Emits `accountStandingChanged` when the standing moved.
  void publishStanding();
  void onBalance(const ForexAccountBalanceUpdate& update);
  const ForexAccount* accountMatching(const QString& text) const;
  // A read of `accountId`'s tickets succeeded.
  void accountFound(const QString& accountId);

  // Markets.
  // Asks the socket for the held positions' conversion pairs the markets now list.
  void followConversionPairs();
  QCoro::Task<ForexMarketStatus> fetchMarketStatus(QString key, ForexMarket market, quint64 token);

  // Tickets.
  // `joinRunning`: a caller may share a refresh under way for the same account and
  // trades; otherwise one that starts after this call.
  QCoro::Task<void> readTickets(bool joinRunning);
  QCoro::Task<void> doRefreshTickets();
  QCoro::Task<void> refreshAfter(SharedTask<void> running);
  struct OrdersAnswer {
    QList<ForexOrder> orders;
    bool accountNotFound = false;
    QString notFoundText;
    std::optional<QString> failure;  // why the read failed; the orders held then stay
  };
  // Never fails: a failure is in the answer.
  QCoro::Task<OrdersAnswer> readOrders(QString accountId);
  // Publishes the held lists; `persist` schedules the positions cache write.
  void publishTickets(bool persist = true);
  // Whether the held positions changed. `prepared`: the push already merged into the
  // held list where its frame was read, used while the held list and account stand.
  bool mergeIncomingPositions(const QList<ForexPosition>& positions, std::shared_ptr<ForexPushMerge> prepared);
  // The held list and account as a push is merged into them (shares, no copies).
  ForexHeldPositions heldForMerge() const;
  // Where each held position stands in openPositions_, rebuilt after a whole list
  // replaced it: a push is merged at the cost of its own size.
  const QHash<QString, qsizetype>& positionIndex() const;
  void setOpenPositions(QList<ForexPosition> positions);
  // Another account becomes active: the lists held are dropped and published (the
  // positions cache written empty) before anybody hears of the change, so no screen
  // shows them under the new account, not even while its reads fail.
  void dropTicketsOfOtherAccount();
  // A read of `accountId`'s tickets failed with `message`: shown while none has
  // loaded for it.
  void ticketsFailedFor(const QString& accountId, const QString& message);
  // The same for a read of its pending orders.
  void ordersFailedFor(const QString& accountId, const QString& message);
  // A push names these positions: the levels of each are the backend's. Whether a
  // position's levels waited for its answer.
  bool confirmPushedLevels(const QList<ForexPosition>& pushed);
  bool ordersLoaded() const { return activeAccount_.has_value() && ordersAccountId_ == activeAccount_->id; }
  void scheduleOrderEventRefresh();
  void onTicketTimer();
  bool belongsToActiveAccount(const ForexPosition& position) const;
  QString activeAccountId() const { return activeAccount_ ? activeAccount_->id : QString(); }

  // Preference cache.
  void persistPricesCache();
  void persistAccountsCache();
  void persistPositionsCache();
  // The held positions the backend answered for, with the levels it confirmed: what
  // the positions cache keeps.
  QList<ForexPosition> confirmedPositions() const;
  void schedulePositionsCacheWrite();
  void hydrateCachedState();
  void onPriceTick();

  // Live profit.
  static std::optional<QString> quoteCurrency(const QString& symbol);
  std::optional<double> quoteToUsdRate(const QString& code) const;
  bool isMarketOpenFallback(const QString& symbol) const;

  std::shared_ptr<ForexService> service_;
  std::shared_ptr<ForexWebSocketService> socket_;
  std::shared_ptr<PreferencesStore> prefs_;
  Clock& clock_;
  // Cleared first on destruction, so coroutines resumed afterwards stop at once.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  QList<ForexAccount> accounts_;
  std::optional<ForexAccount> activeAccount_;
  QString activeSymbol_ = QStringLiteral("EURUSD");
  QString chartInterval_ = QStringLiteral("15m");
  QList<ForexMarket> markets_;
  QHash<QString, ForexMarket> marketsBySymbol_;
  qint64 marketsGeneration_ = 0;
  ForexMarketStatusMap marketStatuses_;
  QHash<QString, qint64> marketStatusFetchedAtMs_;
  QHash<QString, StatusRequest> marketStatusInFlight_;
  quint64 statusRequestCounter_ = 0;
  std::unique_ptr<AsyncSlots> statusSlots_;
  ForexBalanceMap balances_;
  QSet<QString> balancesPushedSinceAccountsRead_;  // keys of `balances_`
  bool answeredNoAccounts_ = false;
  QSet<QString> unknownAccountIds_;
  // The active account a load no longer listed; none is active until the trader chooses.
  std::optional<ForexAccount> removedAccount_;
  // An accounts answer came for this user: later answers keep the active account.
  bool accountsAnswered_ = false;
  // The active account was picked by the session, and no read of it has succeeded
  // yet: one the backend does not know may give way to another of the same kind.
  bool activeProvisional_ = false;
  ForexAccountStanding standing_ = ForexAccountStanding::usual;
  RetrySchedule* staleAccounts_ = nullptr;  // a child: reloads the accounts while the active one is unknown

  // Counts sign-outs: an account list asked for before the last one is dropped.
  quint64 userGeneration_ = 0;
  // From a sign-out until the next user's account is active.
  bool signedOut_ = false;

  QMetaObject::Connection accountSub_;
  QMetaObject::Connection positionsSub_;
  QMetaObject::Connection orderEventsSub_;
  QMetaObject::Connection pricesSub_;
  std::unique_ptr<ClockTimer> ticketTimer_;
  ForexTrading* trading_ = nullptr;            // a child
  ForexLoadRecovery* loadRecovery_ = nullptr;  // a child
  qint64 lastPricesPersistMs_ = 0;
  bool pricesCacheDirty_ = false;     // ticks arrived since the last prices write
  bool positionsCacheDirty_ = false;  // a change waits for its write
  std::unique_ptr<ClockTimer> cacheWriteTimer_;
  std::unique_ptr<ForexPositionsCacheText> positionsCacheText_;

  QList<ForexPosition> openPositions_;
  mutable QHash<QString, qsizetype> positionIndex_;
  mutable bool positionIndexStale_ = true;
  ForexPositionsChange positionsChange_;
  QList<ForexOrder> pendingOrders_;
  QString ticketsAccountId_;  // the account whose tickets the lists hold (loaded or restored)
  std::optional<QString> ticketsError_;
  QString ordersAccountId_;  // the account whose pending orders were read
  std::optional<QString> ordersError_;
  // Positions whose levels are shown before the backend answered for them, with the
  // levels it last confirmed; the lists read or pushed since replace the guess.
  struct ConfirmedLevels {
    std::optional<double> stopLoss;
    std::optional<double> takeProfit;
  };
  QHash<QString, ConfirmedLevels> unconfirmedLevels_;
  std::optional<qint64> lastTicketPushAtMs_;
  // The last pushed list held nothing new: its "position_update" event asks for no reload.
  bool lastPushRepeated_ = false;
  std::unique_ptr<ClockTimer> orderEventRefreshTimer_;
  SharedTask<void> ticketsInFlight_;
  QString ticketsInFlightAccountId_;  // the account the running refresh asked for
  SharedTask<void> ticketsFollowUp_;  // one more refresh once another account's ends
  // Whether the follow-up still waits for the refresh before it; once it runs its own,
  // a later change of account needs a follow-up of its own.
  bool ticketsFollowUpWaiting_ = false;
  // Counts trades and merged pushes written to the held lists. A refresh asked for
  // before the latest one may hold the backend's list from before that change, so its
  // answer is dropped and the refresh that follows the change is not shared with it.
  quint64 ticketWrites_ = 0;
  quint64 ticketsInFlightWrites_ = 0;
  quint64 ticketsInFlightFrames_ = 0;  // the socket's frames received when the running refresh was asked
};

}  // namespace qv
