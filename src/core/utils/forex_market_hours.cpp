/*
 * Decides from a symbol's text and the UTC time whether a live tick may drive shown values. The
 * symbol checks work on normalized text, and the time comes from the clock passed in, so a manual
 * clock can test the edges of the week.
 */
#include "core/utils/forex_market_hours.h"

#include <QRegularExpression>

#include "core/utils/symbol_text.h"

namespace qv {

namespace {

const QRegularExpression& cryptoPattern() {
  static const QRegularExpression pattern(
      QStringLiteral("^(?:BTC|ETH|XRP|LTC|BCH|ADA|DOGE|SOL|DOT|AVAX|MATIC|LINK|TRX|XLM|UNI|ATOM|ETC|BNB|"
                     "SHIB|TON|NEAR|APT|SUI|PEPE|BONK|FLOKI|ICP|HBAR|IMX|GRT|LDO|MKR|SNX|CRV|COMP|EOS|"
                     "FLOW|EGLD|QNT|FET|RNDR|STX|KAS|TAO|ARB|OP|INJ|TIA|SEI|WLD|AAVE|FIL|ALGO)"
                     "(?:USD|USDT)$"),
      QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

}  // namespace

bool ForexMarketHours::isCryptoSymbol(const QString& symbol) {
  const QString n = normalizeForexSymbol(symbol);
  // The anchored pattern must match the whole symbol, as SOLUSDT does; the two contains checks
  // also admit pairs such as BTCEUR, whose quote currency the pattern does not take.
  return cryptoPattern().match(n).hasMatch() || n.contains(u"BTC") || n.contains(u"ETH");
}

bool ForexMarketHours::isFxPairSymbol(const QString& symbol) {
  return isSixAsciiLetters(normalizeForexSymbol(symbol));
}

bool ForexMarketHours::isForexLikelyOpenUtc(const Clock& clock) {
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock.nowMs(), Qt::UTC);
  // Hours as a fraction: Friday 21:59 is about 21.98 and still open, 22:00 is closed.
  const double h = now.time().hour() + now.time().minute() / 60.0;
  switch (now.date().dayOfWeek()) {
    case Qt::Friday:
      return h < 22;
    case Qt::Saturday:
      return false;
    case Qt::Sunday:
      return h >= 22;
    default:
      return true;
  }
}

bool ForexMarketHours::useLiveRetailTick(const QString& symbol, const Clock& clock) {
  // Crypto first, then FX pairs by the market hours, everything else live. Asked
  // in the cheapest order: the crypto pattern only matters while FX is closed.
  if (isForexLikelyOpenUtc(clock) || !isFxPairSymbol(symbol)) return true;
  // Reached only for a six-letter symbol while FX is closed: on a Saturday BTCUSD gives true and
  // EURUSD false.
  return isCryptoSymbol(symbol);
}

}  // namespace qv
