#include "features/home/presentation/utils/trade_pnl.h"

#include "core/utils/forex_market_hours.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"

namespace qv {

namespace {

const QColor kBlue(0x1A73E8);
const QColor kRed(0xD93025);

QColor withOpacity(QColor c, double opacity) {
  c.setAlphaF(float(opacity));
  return c;
}

std::optional<ForexPriceTick> pillTick(const QHash<QString, ForexPriceTick>& latest, const QString& symbol,
                                       const Clock& clock) {
  auto it = latest.constFind(symbol);
  if (it == latest.constEnd()) it = latest.constFind(symbol.trimmed().toUpper());
  if (it == latest.constEnd()) return std::nullopt;
  // Weekend ticks of FX pairs are not trusted; the position's own figures count then.
  if (!ForexMarketHours::isCryptoSymbol(symbol) && ForexMarketHours::isFxPairSymbol(symbol) &&
      !ForexMarketHours::isForexLikelyOpenUtc(clock)) {
    return std::nullopt;
  }
  return *it;
}

}  // namespace

QList<ForexPosition> positionsOfAccount(const QList<ForexPosition>& positions,
                                        const std::optional<ForexAccount>& active) {
  if (!active) return positions;
  QList<ForexPosition> kept;
  for (const ForexPosition& p : positions) {
    const bool hasAccount = p.accountId && !p.accountId->isEmpty();
    if (!hasAccount || *p.accountId == active->id || *p.accountId == active->accountId) kept.append(p);
  }
  return kept;
}

std::optional<double> activeFloatingPnl(const ForexSession* session, const ForexWebSocketService* socket,
                                        const Clock& clock) {
  if (!session) return std::nullopt;
  const QList<ForexPosition> positions = positionsOfAccount(session->openPositions(), session->activeAccount());
  if (positions.isEmpty()) return std::nullopt;
  const QHash<QString, ForexPriceTick> latest = socket ? socket->latestPrices() : QHash<QString, ForexPriceTick>();
  double total = 0;
  for (const ForexPosition& p : positions) total += session->pnlForPosition(p, pillTick(latest, p.symbol, clock));
  return total;
}

PnlPillColors pnlPillColors(double total, bool dark) {
  if (total >= 0) return {kBlue, dark ? withOpacity(kBlue, 0.18) : QColor(0xE8F0FE)};
  return {kRed, dark ? withOpacity(kRed, 0.18) : QColor(0xFCE8E6)};
}

BottomNavPalette bottomNavPalette(bool dark) {
  if (dark) return {QColor(0x12151A), withOpacity(Qt::white, 0.09), QColor(0x9AA0A6), kBlue};
  return {Qt::white, QColor(0xE0E0E0), QColor(0x3C4043), kBlue};
}

}  // namespace qv
