// Live profit and loss of open positions, contract sizes and market-open rules.
// A symbol is read in its one form, so "EUR/JPY" is valued as the pair EURJPY
// whichever way the backend writes it.
#include <cmath>

#include "core/utils/forex_market_hours.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"

namespace qv {

namespace {

bool hasMetalPrefix(const QString& upper) {
  return upper.startsWith(u"XAU") || upper.startsWith(u"XAG") || upper.startsWith(u"XPT") || upper.startsWith(u"XPD");
}

double fallbackProfit(const ForexPosition& position) {
  return position.profit.value_or(0.0);
}

// Weak bound: exactly 1e7 still passes.
double weakChecked(double value) {
  return std::abs(value) > ForexSession::kBogusProfit ? 0.0 : value;
}
// Strict bound: 1e7 or more is taken as bogus.
double strictChecked(double value) {
  return std::abs(value) >= ForexSession::kBogusProfit ? 0.0 : value;
}

}  // namespace

double liveProfitContractSize(const QString& symbol) {
  const QString upper = normalizeForexSymbol(symbol);
  if (hasMetalPrefix(upper)) return 100;
  // A coin trades by the coin: BTCUSD has the shape of a currency pair but not its lot.
  if (ForexMarketHours::isCryptoSymbol(upper)) return 1;
  if (upper.size() == 6 && upper.endsWith(u"USD")) return 100'000;
  if (isSixAsciiLetters(upper)) return 100'000;
  return 1;
}

double ForexSession::contractSizeFor(const QString& symbol) const {
  if (const auto market = marketFor(symbol); market && market->contractSize && *market->contractSize > 0) {
    return *market->contractSize;
  }
  return liveProfitContractSize(symbol);
}

std::optional<ForexMarketStatus> ForexSession::marketStatusFor(const QString& symbol) const {
  const auto market = marketFor(symbol);
  if (!market) return std::nullopt;
  return marketStatuses_.value(marketStatusKey(*market));
}

bool ForexSession::isMarketOpen(const QString& symbol) const {
  if (const auto status = marketStatusFor(symbol)) return status->isOpen;
  return isMarketOpenFallback(symbol);
}

bool ForexSession::isMarketOpenFallback(const QString& symbol) const {
  const auto market = marketFor(symbol);
  const QString category = market ? market->category.value_or(QString()).toUpper() : QString();
  const QString s = normalizeForexSymbol(symbol);
  // Coins trade round the clock: the same test that gives them one coin per lot.
  if (category.contains(u"CRYPTO") || ForexMarketHours::isCryptoSymbol(s) || s.startsWith(u"XRP") ||
      s.endsWith(u"USDT")) {
    return true;
  }

  const QDateTime utc = QDateTime::fromMSecsSinceEpoch(clock_.nowMs(), Qt::UTC);
  const int weekday = utc.date().dayOfWeek();  // Monday 1 .. Sunday 7
  const int hour = utc.time().hour();
  const bool fxLike = category.contains(u"FOREX") || category.contains(u"METAL") || category.contains(u"FX") ||
                      isSixAsciiLetters(s) || hasMetalPrefix(s);
  if (fxLike) {
    if (weekday == 6) return false;
    if (weekday == 7) return hour >= 21;
    if (weekday == 5) return hour < 21;
    return true;
  }
  return weekday <= 5;
}

std::optional<QString> ForexSession::quoteCurrency(const QString& symbol) {
  const QString upper = normalizeForexSymbol(symbol);
  if (!isSixAsciiLetters(upper)) return std::nullopt;
  return upper.right(3);
}

std::optional<double> ForexSession::quoteToUsdRate(const QString& code) const {
  if (code == u"USD") return 1.0;
  const auto prices = socket_->latestPrices();
  if (auto direct = prices.constFind(code + QStringLiteral("USD")); direct != prices.constEnd() && direct->price > 0) {
    return direct->price;
  }
  if (auto inverse = prices.constFind(QStringLiteral("USD") + code);
      inverse != prices.constEnd() && inverse->price > 0) {
    return 1.0 / inverse->price;
  }
  return std::nullopt;
}

std::optional<double> ForexSession::conversionRate(const QString& from, const QString& to) const {
  const QString fromCode = from.trimmed().toUpper();
  const QString toCode = to.trimmed().toUpper();
  if (fromCode == toCode) return 1.0;
  const auto fromUsd = quoteToUsdRate(fromCode);
  const auto toUsd = quoteToUsdRate(toCode);
  if (!fromUsd || !toUsd) return std::nullopt;
  return *fromUsd / *toUsd;
}

double ForexSession::pnlForPosition(const ForexPosition& position, const std::optional<ForexPriceTick>& tick) const {
  if (!isMarketOpen(position.symbol)) return weakChecked(fallbackProfit(position));

  // A position is valued at the side of the book it would be closed against.
  const bool buy = position.isBuy();
  double price = position.currentPrice.value_or(0.0);
  if (tick) price = buy ? tick->bidOrPrice() : tick->askOrPrice();
  if (!(price > 0)) return weakChecked(fallbackProfit(position));

  const double move = buy ? price - position.entryPrice : position.entryPrice - price;
  double pnl = move * position.lots * contractSizeFor(position.symbol);

  // Symbols that are not six-letter pairs (indices and the like) count as USD.
  if (const auto quote = quoteCurrency(position.symbol); quote && *quote != u"USD") {
    const auto rate = quoteToUsdRate(*quote);
    if (!rate || !(*rate > 0)) return strictChecked(fallbackProfit(position));
    pnl *= *rate;
  }
  if (std::abs(pnl) > kBogusProfit) return strictChecked(fallbackProfit(position));
  return pnl;
}

}  // namespace qv
