/*
 * Gathers the socket's price ticks into one batch per frame for each subscription. onTick()
 * updates the symbol's entry and, on its first tick of a frame, puts it on the due list of each
 * subscriber; flush() then sends the listed subscriptions the latest state of their due entries.
 * The lists hold plain pointers to entries, so an entry stays in the map even when its last
 * subscriber leaves.
 */
#include "features/forex/presentation/services/forex_price_hub.h"

#include "core/utils/frame_coalescer.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/services/forex_web_socket_service.h"

namespace qv {

namespace {

QuoteMove moveBetween(double before, double now, QuoteMove kept) {
  // An unchanged price keeps the earlier direction: 1.10, 1.12, 1.12 stays up.
  if (now == before) return kept;
  return now > before ? QuoteMove::up : QuoteMove::down;
}

}  // namespace

// ---- Subscription ----

ForexPriceSubscription::ForexPriceSubscription(ForexPriceHub* hub, QObject* owner) : QObject(owner), hub_(hub) {}

ForexPriceSubscription::~ForexPriceSubscription() {
  if (hub_) hub_->detach(this);
}

void ForexPriceSubscription::setSymbols(const QStringList& symbols) {
  // The set drops duplicates, which would otherwise follow one entry twice.
  QSet<QString> next;
  for (const QString& symbol : symbols) {
    const QString key = normalizeForexSymbol(symbol);
    if (!key.isEmpty()) next.insert(key);
  }
  if (!hub_) {
    symbols_ = std::move(next);
    return;
  }
  // Only the difference reaches the hub: going from A, B to B, C unfollows A and follows C, while
  // B keeps its pending change.
  for (const QString& symbol : std::as_const(symbols_)) {
    if (!next.contains(symbol)) hub_->unfollow(this, symbol);
  }
  for (const QString& symbol : std::as_const(next)) {
    if (!symbols_.contains(symbol)) hub_->follow(this, symbol);
  }
  symbols_ = std::move(next);
}

QStringList ForexPriceSubscription::symbols() const {
  return QStringList(symbols_.cbegin(), symbols_.cend());
}

void ForexPriceSubscription::requestBatch() {
  // Makes flush() send a batch even if no symbol changed; its list is then empty.
  requested_ = true;
  if (hub_) hub_->markDue(this);
}

void ForexPriceSubscription::cancelBatch() {
  // The subscription stays listed with the hub; flush() finds neither a request nor due entries
  // and passes it over.
  requested_ = false;
  due_.clear();
}

// ---- Hub ----

ForexPriceHub::ForexPriceHub(ForexWebSocketService& socket, Clock& clock, QObject* parent)
    : QObject(parent), socket_(socket) {
  frame_ = new FrameCoalescer(
      clock, [this] { flush(); }, this);
  connect(&socket_, &ForexWebSocketService::pricesStream, this, &ForexPriceHub::onTick);
}

ForexPriceHub::~ForexPriceHub() = default;

ForexPriceHub& ForexPriceHub::of(ForexWebSocketService& socket, Clock& clock) {
  // The hub is a child of its socket, so this lookup finds the shared one and the hub ends with
  // the socket. The clock matters only to the call that makes it.
  if (auto* hub = socket.findChild<ForexPriceHub*>(QString(), Qt::FindDirectChildrenOnly)) return *hub;
  return *new ForexPriceHub(socket, clock, &socket);
}

ForexPriceSubscription* ForexPriceHub::subscribe(QObject* owner, const QStringList& symbols) {
  auto* subscription = new ForexPriceSubscription(this, owner);
  subscription->setSymbols(symbols);
  return subscription;
}

bool ForexPriceHub::isFramePending() const {
  return frame_->isPending();
}

void ForexPriceHub::follow(ForexPriceSubscription* subscription, const QString& symbol) {
  Entry& entry = entries_[symbol];
  if (entry.subscribers.isEmpty()) {
    // Nobody followed it: start again from the socket's latest price.
    entry.symbol = symbol;
    // onTick() skips entries nobody follows, so the old tick may be out of date and the next move
    // would be measured from it. The map is held in a local to keep the iterator valid.
    const auto latest = socket_.latestPrices();
    const auto it = latest.constFind(symbol);
    entry.hasTick = it != latest.cend();
    entry.latest = ForexPriceChange{.tick = entry.hasTick ? *it : ForexPriceTick{}};
  }
  entry.subscribers.append(subscription);
  // A symbol that already changed in this frame joins this frame's batch.
  if (entry.changed) {
    subscription->due_.push_back(&entry);
    markDue(subscription);
  }
}

void ForexPriceHub::unfollow(ForexPriceSubscription* subscription, const QString& symbol) {
  const auto it = entries_.find(symbol);
  if (it == entries_.end()) return;
  Entry& entry = it->second;
  entry.subscribers.removeOne(subscription);
  // Keeps a dropped symbol out of the coming batch. The hub's changed list may still point to the
  // entry until the next flush.
  std::erase(subscription->due_, &entry);
}

void ForexPriceHub::markDue(ForexPriceSubscription* subscription) {
  // The flag keeps a subscription in the list once, however many of its symbols change.
  if (!subscription->listed_) {
    subscription->listed_ = true;
    due_.append(subscription);
  }
  frame_->request();
}

void ForexPriceHub::detach(ForexPriceSubscription* subscription) {
  for (const QString& symbol : std::as_const(subscription->symbols_)) unfollow(subscription, symbol);
  // The list holds plain pointers, so the subscription must be out of it before it is destroyed.
  if (subscription->listed_) due_.removeOne(subscription);
  subscription->listed_ = false;
  subscription->hub_ = nullptr;
}

void ForexPriceHub::onTick(const ForexPriceTick& tick) {
  // The socket publishes ticks under their normalised symbol.
  const auto it = entries_.find(tick.symbol);
  if (it == entries_.end()) return;
  Entry& entry = it->second;
  if (entry.subscribers.isEmpty()) return;
  ForexPriceChange& latest = entry.latest;
  // A first tick has nothing to compare with and leaves the moves as they are. Later ones compare
  // with the previous tick, so this must come before it is overwritten; 1.10, 1.12, 1.11 within
  // one frame ends as down.
  if (entry.hasTick) {
    latest.bidMove = moveBetween(latest.tick.bidOrPrice(), tick.bidOrPrice(), latest.bidMove);
    latest.askMove = moveBetween(latest.tick.askOrPrice(), tick.askOrPrice(), latest.askMove);
  }
  latest.tick = tick;
  entry.hasTick = true;
  // Further ticks in the frame only update the entry, and the batch carries the last of them.
  if (entry.changed) return;
  entry.changed = true;
  changed_.push_back(&entry);
  for (ForexPriceSubscription* subscription : std::as_const(entry.subscribers)) {
    subscription->due_.push_back(&entry);
    markDue(subscription);
  }
}

void ForexPriceHub::flush() {
  // Reset before any signal, so a tick sent from a handler counts as a new change.
  for (Entry* entry : changed_) entry->changed = false;
  changed_.clear();
  // Delivered in order; a handler may destroy any subscription, its own included,
  // or subscribe and tick anew (that goes into the next frame).
  QList<QPointer<ForexPriceSubscription>> delivering;
  delivering.reserve(due_.size());
  for (ForexPriceSubscription* subscription : std::as_const(due_)) delivering.append(subscription);
  due_.clear();
  if (delivering.isEmpty()) return;
  ++framesDelivered_;
  for (const QPointer<ForexPriceSubscription>& subscription : delivering) {
    if (!subscription || !subscription->listed_) continue;
    subscription->listed_ = false;
    if (!subscription->requested_ && subscription->due_.empty()) continue;  // cancelled meanwhile
    subscription->requested_ = false;
    // Copied and cleared before the signal, as the handler may destroy the subscription; it is not
    // touched afterwards.
    QList<ForexPriceChange> changes;
    changes.reserve(qsizetype(subscription->due_.size()));
    for (const Entry* entry : subscription->due_) changes.append(entry->latest);
    subscription->due_.clear();
    emit subscription->batch(changes);
  }
}

}  // namespace qv
