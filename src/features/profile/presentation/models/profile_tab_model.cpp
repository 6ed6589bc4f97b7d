/*
 * Works out the account card of the profile tab and keeps it current. The model holds the account,
 * its pushed balance, the latest ticks and the floating profit sums; a session signal or a price
 * batch updates its part of these and then calls rebuildNow, which replaces the view and emits
 * changed. Where the account or the positions may have changed, followPositions has to run before
 * the rebuild, since it sets which positions are summed and which symbols are priced. The view is
 * built by functions that need no model.
 */
#include "features/profile/presentation/models/profile_tab_model.h"

#include <QCoro/QCoroTask>
#include <cmath>

#include "core/utils/money_text.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/services/forex_price_hub.h"
#include "features/forex/presentation/utils/forex_floating_profit_sums.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "features/profile/presentation/utils/profile_tab_texts.h"

namespace qv {

namespace {

// Bonus and credit show only as real amounts above 0.
bool isShownProfileFigure(const std::optional<double>& value) {
  // The finite test is needed beside the sign test because positive infinity is above 0 too.
  return value && std::isfinite(*value) && *value > 0;
}

}  // namespace

QList<ProfileSummaryLine> profileTabSummary(const ForexTradeBookFigures& f, int openPositions, const QString& currency,
                                            bool positionsKnown) {
  // Only balance, equity and floating profit carry the currency code; the lines further down are
  // formatted without it.
  const MoneyForm withCurrency{.code = currency};
  QList<ProfileSummaryLine> lines{
      {QStringLiteral("Balance:"), moneyText(f.balance, withCurrency), {}},
      {QStringLiteral("Equity:"), positionsKnown ? moneyText(f.equity, withCurrency) : kMt5Missing, {}}};
  if (openPositions > 0 && positionsKnown) {
    // Zero counts as a profit, so a result of 0 gets the plus sign and the blue colour.
    const bool profit = f.floatingPnl >= 0;
    lines.append({QStringLiteral("Floating P/L (%1):").arg(openPositions),
                  (profit ? QStringLiteral("+") : QString()) + moneyText(f.floatingPnl, withCurrency),
                  profit ? ProfileTabColors::kAccentBlue : ProfileTabColors::kLossRed});
  }
  if (isShownProfileFigure(f.bonus)) lines.append({QStringLiteral("Bonus:"), formatMt5Money(*f.bonus), {}});
  if (isShownProfileFigure(f.credit)) lines.append({QStringLiteral("Credit:"), formatMt5Money(*f.credit), {}});
  lines.append({QStringLiteral("Margin:"), formatMt5Money(f.margin), {}});
  lines.append({QStringLiteral("Free margin:"), positionsKnown ? formatMt5Money(f.freeMargin) : kMt5Missing, {}});
  // This tests whether a level is there, not its size, so a margin level of 0 still gets its line.
  if (f.marginLevel && positionsKnown) {
    lines.append({QStringLiteral("Margin Level (%):"), formatMt5Money(*f.marginLevel) + QLatin1Char('%'), {}});
  }
  return lines;
}

ProfileTabView ProfileTabView::of(const std::optional<ForexAccount>& account,
                                  const std::optional<ForexAccountBalanceUpdate>& pushed,
                                  const QList<ForexPosition>& livePositions) {
  double floating = 0;
  // A position without a profit adds 0 but is still counted as open: profits of 5, none and -2
  // give a sum of 3 over 3 positions.
  for (const ForexPosition& p : livePositions) floating += p.profit.value_or(0);
  return of(account, pushed, int(livePositions.size()), floating);
}

ProfileTabView ProfileTabView::of(const std::optional<ForexAccount>& account,
                                  const std::optional<ForexAccountBalanceUpdate>& pushed, int openPositions,
                                  double floatingPnl, bool positionsKnown) {
  ProfileTabView v;
  v.account = account;
  v.openPositions = openPositions;
  v.figures = ForexTradeBookFigures::of(account, pushed, floatingPnl);
  // USD is used when there is no account or its currency is empty, so the amounts are never
  // formatted without a code.
  const QString currency = account && !account->currency.isEmpty() ? account->currency : QStringLiteral("USD");
  v.summary = profileTabSummary(v.figures, v.openPositions, currency, positionsKnown);
  v.isLive = account && isLiveAccountType(account->type);
  return v;
}

ProfileTabModel::ProfileTabModel(ForexTerminalServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), sums_(std::make_unique<FloatingProfitSums>()) {
  // The session, the socket and the clock must be set, since they are dereferenced without a test.
  // The starting values are read first, and the first view is built at the very end, when the
  // positions are followed too.
  ForexSession& session = *services_.session;
  ForexWebSocketService& socket = *services_.socket;
  account_ = session.activeAccount();
  pushed_ = session.liveBalance();
  latest_ = socket.latestPrices();

  // The subscription starts without symbols; followPositions fills them in at the end of the
  // constructor and again whenever the account or the positions change.
  prices_ = ForexPriceHub::of(socket, *services_.clock).subscribe(this, {});
  connect(prices_, &ForexPriceSubscription::batch, this, [this](const QList<ForexPriceChange>& changes) {
    for (const ForexPriceChange& change : changes) {
      // All ticks of the batch are stored before the single rebuild, so the view is built from the
      // whole batch.
      latest_.insert(normalizeForexSymbol(change.tick.symbol), change.tick);
    }
    rebuildNow();
  });
  connect(&session, &ForexSession::activeAccountStream, this, [this](const std::optional<ForexAccount>& account) {
    account_ = account;
    // The balance held so far belongs to the previous account; without this line the card would
    // combine the new account with the old one's balance.
    pushed_ = services_.session->balanceFor(account);
    followPositions();
    rebuildNow();
  });
  connect(&session, &ForexSession::accountsStream, this, [this] {
    // The account is read again because a reloaded list can bring new figures for it; the pushed
    // balance stays as it is.
    account_ = services_.session->activeAccount();
    followPositions();
    rebuildNow();
  });
  connect(&session, &ForexSession::liveBalanceStream, this,
          [this](const std::optional<ForexAccountBalanceUpdate>& balance) {
            // A new balance changes neither the account nor the positions, so followPositions is
            // not needed here.
            pushed_ = balance;
            rebuildNow();
          });
  connect(&session, &ForexSession::openPositionsStream, this, [this] {
    followPositions();
    rebuildNow();
  });
  // Whether the tickets are loaded decides if the equity counts as known, so a rebuild alone is
  // enough to switch between the figures and the missing marks.
  connect(&session, &ForexSession::ticketsLoadChanged, this, [this] { rebuildNow(); });
  followPositions();
  rebuildNow();
}

ProfileTabModel::~ProfileTabModel() = default;

void ProfileTabModel::followPositions() {
  // This has to come first: the symbols asked for below are those of the positions followed here.
  sums_->follow(*services_.session, account_);
  // The positions' symbols and the crosses that convert their profits (each symbol
  // of the book once gives them all); none without positions, so ticks then cost
  // nothing here. A symbol followed from now on starts from the socket's latest tick.
  const QStringList symbols = services_.session->priceSymbolsForSymbols(sums_->symbols());
  const QStringList followed = prices_->symbols();
  const ForexLatestPrices socketPrices = services_.socket->latestPrices();
  for (const QString& symbol : symbols) {
    // Symbols already followed get their ticks through the batches. Only a new one needs a
    // starting tick, and if the socket has none, latest_ is left unchanged.
    if (followed.contains(symbol)) continue;
    if (const auto tick = socketPrices.constFind(symbol); tick != socketPrices.cend()) latest_.insert(symbol, *tick);
  }
  prices_->setSymbols(symbols);
}

QCoro::Task<void> ProfileTabModel::refreshTrading() {
  // The local shared pointer keeps the session alive while the loads run, even if the model is
  // destroyed meanwhile; no member is used after this line.
  const std::shared_ptr<ForexSession> session = services_.session;
  // Both start at once; each failure is dropped on its own.
  QCoro::Task<QList<ForexAccount>> accounts = session->refreshAccounts();
  QCoro::Task<void> tickets = session->refreshTickets();
  try {
    // Waiting for one after the other costs no extra time, as both are already running. Catching
    // here lets the second be awaited even when the first fails.
    co_await std::move(accounts);
  } catch (...) {
  }
  try {
    co_await std::move(tickets);
  } catch (...) {
  }
}

bool ProfileTabModel::isRebuildPending() const {
  return prices_ && prices_->isPending();
}

void ProfileTabModel::rebuildNow() {
  if (prices_) prices_->cancelBatch();
  const ForexSession& session = *services_.session;
  const double floating = sums_->total(session.openPositions(), session, latest_, *services_.clock);
  // Until the account's own positions are read its equity is not known.
  const bool known = !account_ || (session.ticketsLoaded() && session.activeAccount()->id == account_->id);
  // Without an account there is nothing to wait for, so the positions count as known. With one,
  // the loaded tickets must also belong to the account shown; otherwise the equity would mix two
  // accounts.
  view_ = ProfileTabView::of(account_, pushed_, int(sums_->counted()), floating, known);
  // The view is replaced before the signal, so listeners read the new one. The count and the
  // signal come with each rebuild, even if the view is equal to the last.
  ++rebuilds_;
  emit changed();
}

}  // namespace qv
