#pragma once
// The live figures every terminal screen shows, worked out in one place: the tick
// that may drive a position (the market-hours rule), a position's live price and
// profit, the floating profit of an account, and from it equity and margin level
// (forex_equity.h). The trade pill uses them; so do the trade book, the chart and
// the account and profile cards.

#include <QHash>
#include <QList>
#include <optional>

#include "core/time/clock.h"
#include "features/forex/data/models/forex_account.h"
#include "features/forex/data/models/forex_position.h"
#include "features/forex/data/models/forex_price_tick.h"
#include "features/forex/presentation/utils/forex_equity.h"
#include "features/forex/presentation/utils/forex_margin_calculator.h"

namespace qv {

class ForexSession;
class ForexWebSocketService;

using ForexLatestPrices = QHash<QString, ForexPriceTick>;

// The latest tick of `symbol` when it may drive shown prices and profit now: FX
// pairs are not valued with their ticks while the FX market is likely closed.
std::optional<ForexPriceTick> liveTickFor(const ForexLatestPrices& latest, const QString& symbol, const Clock& clock);

// The price a position is valued at: its live tick's bid for a buy, ask for a sell
// (the tick's price when that side is missing); without a tick its current price.
std::optional<double> livePositionPrice(const ForexPosition& position, const std::optional<ForexPriceTick>& liveTick);

// The position with its live price and profit: the figures of its row, and of the
// sheets opened from it.
ForexPosition liveValuedPosition(const ForexSession& session, const ForexPosition& position,
                                 const ForexLatestPrices& latest, const Clock& clock);

// The floating profit of a position in US dollars, by the session's rules.
double livePositionProfit(const ForexSession& session, const ForexPosition& position, const ForexLatestPrices& latest,
                          const Clock& clock);

// Positions of `account`; without one, all. A position without an account id
// belongs to every account.
QList<ForexPosition> positionsOfAccount(const QList<ForexPosition>& positions,
                                        const std::optional<ForexAccount>& account);

// The summed live profit of the account's open positions; none when it has none.
std::optional<double> accountFloatingProfit(const ForexSession& session, const ForexLatestPrices& latest,
                                            const std::optional<ForexAccount>& account, const Clock& clock);

// The same for the session's active account, with the socket's latest prices
// (none without a session; without a socket the positions' own figures count).
std::optional<double> activeFloatingPnl(const ForexSession* session, const ForexWebSocketService* socket,
                                        const Clock& clock);

// Turns amounts into `account`'s currency (US dollars without one) at the rates the
// live profit converts with.
ForexCurrencyRate accountCurrencyRate(const ForexSession& session, const std::optional<ForexAccount>& account);

// The margin an order of `lots` of `symbol` at `price` needs on `account` (leverage
// 100 without one), in the account's currency; none while its rate is not known.
std::optional<double> orderMargin(const ForexSession& session, const std::optional<ForexAccount>& account,
                                  const QString& symbol, double lots, double price);

}  // namespace qv
