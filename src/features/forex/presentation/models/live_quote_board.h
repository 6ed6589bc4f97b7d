#pragma once
// The quotes tab's live board: the symbols the trader watches (the watchlist, or
// every active market while it is empty) with the latest tick of each and the
// direction of its last move. Ticks reach it through the forex price hub, at most
// one batch per frame with only the board's symbols, however many ticks arrive.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/time/clock.h"
#include "features/forex/data/models/forex_market.h"
#include "features/forex/data/models/forex_price_tick.h"
#include "features/forex/presentation/services/forex_price_hub.h"

namespace qv {

class ForexSession;
class ForexWebSocketService;

struct LiveQuoteRow {
  QString symbol;
  QString bid;  // MT5 price text, the dash before the first tick
  QString ask;
  QString spread;                       // in points, the dash before the first tick
  QuoteMove bidMove = QuoteMove::none;  // since the last change of the bid; none before one
  QuoteMove askMove = QuoteMove::none;

  bool operator==(const LiveQuoteRow&) const = default;
};

class LiveQuoteBoard : public QObject {
  Q_OBJECT
 public:
  // Works without a session and socket: no rows, nothing followed.
  LiveQuoteBoard(std::shared_ptr<ForexSession> session, std::shared_ptr<ForexWebSocketService> socket,
                 Clock& clock = Clock::system(), QObject* parent = nullptr);
  ~LiveQuoteBoard() override;

  bool isConnected() const { return session_ != nullptr; }
  // The rows as of the last refresh, in the order the server lists the markets.
  const QList<LiveQuoteRow>& rows() const { return rows_; }
  // Whether the session knows any market yet (an empty board is then still loading).
  bool hasMarkets() const;
  // Refreshes so far, the first one included.
  int refreshes() const { return refreshes_; }
  bool isRefreshPending() const;
  // Works the rows out at once.
  void refreshNow();

  // The row of one market from its latest tick.
  static LiveQuoteRow rowFor(const ForexMarket& market, const std::optional<ForexPriceTick>& tick,
                             QuoteMove bidMove = QuoteMove::none, QuoteMove askMove = QuoteMove::none);

 signals:
  void refreshed();

 private:
  void followSymbols();
  void onBatch(const QList<ForexPriceChange>& changes);

  std::shared_ptr<ForexSession> session_;
  std::shared_ptr<ForexWebSocketService> socket_;
  ForexPriceSubscription* prices_ = nullptr;  // the shown symbols
  QList<ForexMarket> shown_;
  QHash<QString, ForexPriceChange> quotes_;  // by normalised symbol
  QList<LiveQuoteRow> rows_;
  int refreshes_ = 0;
};

}  // namespace qv
