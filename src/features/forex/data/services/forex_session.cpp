#include "features/forex/data/services/forex_session.h"

#include <QCoreApplication>
#include <utility>

#include "core/async/async_slots.h"
#include "core/async/detached.h"
#include "core/async/retry_schedule.h"
#include "core/storage/preferences_store.h"
#include "core/utils/ordered_text_set.h"
#include "features/forex/data/services/forex_load_recovery.h"
#include "features/forex/data/services/forex_positions_cache_text.h"
#include "features/forex/data/services/forex_push_merge.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_trading.h"
#include "features/forex/data/services/forex_web_socket_service.h"

namespace qv {

ForexSession::ForexSession(std::shared_ptr<ForexService> service, std::shared_ptr<ForexWebSocketService> socket,
                           std::shared_ptr<PreferencesStore> prefs, Clock& clock, QObject* parent)
    : QObject(parent),
      service_(std::move(service)),
      socket_(std::move(socket)),
      prefs_(std::move(prefs)),
      clock_(clock),
      cacheWriteTimer_(clock_.createTimer()),
      positionsCacheText_(std::make_unique<ForexPositionsCacheText>()) {
  statusSlots_ = std::make_unique<AsyncSlots>(kMarketStatusRequestsAtOnce);
  // The preferences file is rewritten whole at every change: the positions cache,
  // megabytes for a large book, goes to a file of its own beside it.
  if (const QString file = ForexPositionsCacheText::fileFor(*prefs_); !file.isEmpty()) {
    positionsCacheText_->useFile(file);
  }
  // One timer for the caches: the positions a second after their first change,
  // the prices at the end of their interval.
  connect(cacheWriteTimer_.get(), &ClockTimer::timeout, this, [this] {
    if (positionsCacheDirty_) persistPositionsCache();
    if (pricesCacheDirty_) onPriceTick();
  });
  loadRecovery_ = new ForexLoadRecovery(
      clock_,
      [this](bool accounts, bool markets) {
        // The accounts bring the markets of the account they make active.
        if (accounts) {
          runDetached(refreshAccounts());
        } else if (markets) {
          runDetached(refreshMarkets());
        }
      },
      this);
  // The backend does not know the active account: the accounts are loaded again
  // (after 1 s, then 2, 4 ... while that goes on), and with them its tickets.
  staleAccounts_ = new RetrySchedule(
      clock_, [this] { runDetached(refreshAccounts()); }, this);
  if (QCoreApplication* app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, &ForexSession::flushCacheWrites);
  }
}

ForexSession::~ForexSession() {
  flushCacheWrites();
  *alive_ = false;
  for (const auto& link : {accountSub_, positionsSub_, orderEventsSub_, pricesSub_}) disconnect(link);
}

ForexTrading& ForexSession::trading() {
  if (!trading_) trading_ = new ForexTrading(service_, this, this);
  return *trading_;
}

QCoro::Task<void> ForexSession::initialize() {
  if (auto symbol = prefs_->getString(kActiveSymbolKey); symbol && !symbol->isEmpty()) activeSymbol_ = *symbol;
  if (auto interval = prefs_->getString(kChartIntervalKey); interval && !interval->isEmpty()) {
    chartInterval_ = *interval;
  }

  hydrateCachedState();

  OrderedTextSet symbols;
  symbols.add(activeSymbol_);
  symbols.addAll(watchlist());
  symbols.addAll(priceSymbolsForPositions(openPositions_));
  if (!symbols.isEmpty()) runDetached(socket_->subscribePrices(symbols.items()));

  if (!openPositions_.isEmpty()) {
    QStringList ids;
    for (const ForexPosition& p : openPositions_) ids.append(p.id);
    runDetached(socket_->subscribePositions(ids));
  }

  if (!accounts_.isEmpty()) {
    OrderedTextSet ids;
    for (const ForexAccount& a : accounts_) ids.add(a.id);
    for (const ForexAccount& a : accounts_) ids.add(a.accountId);
    if (!ids.isEmpty()) runDetached(socket_->subscribeAccounts(ids.items()));
  }

  // Each listener once, however often the session is initialised.
  ForexWebSocketService* socket = socket_.get();
  if (!pricesSub_) {
    pricesSub_ = connect(socket, &ForexWebSocketService::pricesStream, this, [this] { onPriceTick(); });
  }
  if (!accountSub_) {
    accountSub_ = connect(socket, &ForexWebSocketService::accountStream, this, &ForexSession::onBalance);
  }
  if (!positionsSub_) {
    positionsSub_ =
        connect(socket, &ForexWebSocketService::positionsStream, this, [this](const QList<ForexPosition>& positions) {
          // No account is active: the old user's socket before it reopens, or the
          // chosen account is gone and the trader is asked to choose while the socket
          // still follows the other accounts. Their positions are nobody's to show.
          if (!activeAccount_) return;
          lastTicketPushAtMs_ = clock_.nowMs();
          // Many backends answer "subscribe_positions" with the whole list: reloading
          // for such a repeat would subscribe again and be answered again, for ever.
          // An empty list stays a plain notice that something changed, and a list
          // that leaves out a held position may be telling that it closed.
          mergeIncomingPositions(positions, socket_->preparedPush());
        });
    // A large pushed list is merged into a share of the held list on the worker that
    // reads it; the merge applies if nothing changed the held list meanwhile.
    socket->setPushMerge([this, alive = std::weak_ptr<bool>(alive_)]() -> ForexPushMergeJob {
      const auto living = alive.lock();
      if (!living || !*living) return {};
      return [held = heldForMerge()](const QList<ForexPosition>& pushed) mutable {
        return mergePushedPositions(std::move(held), pushed);
      };
    });
  }
  if (!orderEventsSub_) {
    orderEventsSub_ = connect(socket, &ForexWebSocketService::orderEventsStream, this, [this](const QString& type) {
      if (signedOut_ && !activeAccount_) return;  // the old user's socket, before it reopens
      lastTicketPushAtMs_ = clock_.nowMs();
      const bool repeated = type == u"position_update" && std::exchange(lastPushRepeated_, false);
      if (!repeated) scheduleOrderEventRefresh();
    });
  }

  if (!ticketTimer_) {
    ticketTimer_ = clock_.createTimer();
    connect(ticketTimer_.get(), &ClockTimer::timeout, this, &ForexSession::onTicketTimer);
    ticketTimer_->start(kTicketTimerMs, false);
  }

  runDetached(socket_->ensurePositionsSocket());

  if (activeAccount_) {
    runDetached(refreshTickets());
    runDetached(refreshMarkets());
  }
  runDetached(refreshAccounts());
  co_return;
}

void ForexSession::onTicketTimer() {
  // Pushes keep the tickets current; the timer only fills in when they go quiet.
  if (lastTicketPushAtMs_ && clock_.nowMs() - *lastTicketPushAtMs_ < kTicketPushQuietMs) return;
  runDetached(refreshTickets());
}

}  // namespace qv
