#pragma once
// The screens' one listener of the socket's accepted ticks. A screen subscribes the
// symbols it shows and gets, at most once per frame, the symbols of its set that
// changed since its last batch with their latest tick; however many ticks arrive
// and however many screens listen, the hub batches them with one frame timer.
//
// Ticks of symbols nobody shows cost one hash lookup. Subscribing, changing a set
// and unsubscribing touch only that subscriber's symbols. A subscription belongs
// to its owner and leaves the hub when it (or its owner) is destroyed, also in the
// middle of a burst or of a batch delivery.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <unordered_map>
#include <vector>

#include "core/time/clock.h"
#include "features/forex/data/models/forex_price_tick.h"

namespace qv {

class ForexWebSocketService;
class ForexPriceHub;
class ForexPriceSubscription;
class FrameCoalescer;

// The direction of a side's last change; none before the first change.
enum class QuoteMove { none, up, down };

struct ForexPriceChange {
  ForexPriceTick tick;  // the latest accepted tick of the symbol
  QuoteMove bidMove = QuoteMove::none;
  QuoteMove askMove = QuoteMove::none;
};

namespace detail {
// One followed symbol of the hub.
struct ForexPriceHubEntry {
  QString symbol;
  ForexPriceChange latest;
  bool hasTick = false;
  bool changed = false;  // in the current frame
  QList<ForexPriceSubscription*> subscribers;
};
}  // namespace detail

class ForexPriceSubscription : public QObject {
  Q_OBJECT
 public:
  ~ForexPriceSubscription() override;

  // Replaces the symbols followed (compared in their normalised form); ticks from
  // now on count for the new set, so the next batch already follows it.
  void setSymbols(const QStringList& symbols);
  QStringList symbols() const;
  // A batch at the end of this frame even when none of the symbols ticks (for
  // screens that rebuild on other changes too and want one rebuild per frame).
  void requestBatch();
  // Drops the batch due at the end of this frame (the subscriber just caught up).
  void cancelBatch();
  // A batch is due at the end of this frame.
  bool isPending() const { return requested_ || !due_.empty(); }

 signals:
  // The symbols that changed since the last batch, in the order of their first
  // tick in this frame; empty when only requestBatch() asked.
  void batch(const QList<qv::ForexPriceChange>& changes);

 private:
  friend class ForexPriceHub;
  explicit ForexPriceSubscription(ForexPriceHub* hub, QObject* owner);

  QPointer<ForexPriceHub> hub_;
  QSet<QString> symbols_;                         // normalised
  std::vector<detail::ForexPriceHubEntry*> due_;  // changed in this frame, first tick first
  bool requested_ = false;
  bool listed_ = false;  // in the hub's list of subscriptions with a batch due
};

class ForexPriceHub : public QObject {
  Q_OBJECT
 public:
  ForexPriceHub(ForexWebSocketService& socket, Clock& clock, QObject* parent = nullptr);
  ~ForexPriceHub() override;

  // The socket's hub, made on first use with `clock` and destroyed with the socket.
  static ForexPriceHub& of(ForexWebSocketService& socket, Clock& clock = Clock::system());

  // A subscription owned by `owner` (destroyed with it) for `symbols`.
  ForexPriceSubscription* subscribe(QObject* owner, const QStringList& symbols);

  // Frames that delivered batches so far, for tests and benchmarks.
  int framesDelivered() const { return framesDelivered_; }
  bool isFramePending() const;

 private:
  friend class ForexPriceSubscription;

  using Entry = detail::ForexPriceHubEntry;

  void onTick(const ForexPriceTick& tick);
  void flush();
  void follow(ForexPriceSubscription* subscription, const QString& symbol);
  void unfollow(ForexPriceSubscription* subscription, const QString& symbol);
  void markDue(ForexPriceSubscription* subscription);
  void detach(ForexPriceSubscription* subscription);

  ForexWebSocketService& socket_;
  FrameCoalescer* frame_;
  // Node-based, so entries stay put; an entry lives as long as the hub.
  std::unordered_map<QString, Entry> entries_;
  std::vector<Entry*> changed_;         // entries changed in this frame
  QList<ForexPriceSubscription*> due_;  // subscriptions with a batch due
  int framesDelivered_ = 0;
};

}  // namespace qv
