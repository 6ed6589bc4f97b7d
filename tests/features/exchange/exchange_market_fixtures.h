#pragma once
// Exchange market records for the market list and dashboard tests.

#include <QStringList>

#include "features/exchange/domain/entities/market_entities.h"

namespace qv::test {

// A market of `currency`/`pair` with a ticker of `changePercent` and `baseVolume`
// (no ticker when the volume is below zero).
inline exchange::MarketDataEntity exchangeMarket(const QString& currency, const QString& pair, double changePercent,
                                                 double baseVolume, bool trending = false, bool hot = false) {
  exchange::MarketDataEntity m;
  m.market.id = currency + u'_' + pair;
  m.market.symbol = currency + u'/' + pair;
  m.market.currency = currency;
  m.market.pair = pair;
  m.market.isTrending = trending;
  m.market.isHot = hot;
  if (!(baseVolume < 0)) {
    exchange::TickerEntity t;
    t.symbol = m.market.symbol;
    t.last = 1;
    t.baseVolume = baseVolume;
    t.change = changePercent / 100;
    m.ticker = t;
  }
  return m;
}

// The base currencies, in order, joined by commas.
inline QString exchangeCurrencies(const QList<exchange::MarketDataEntity>& markets) {
  QStringList currencies;
  for (const exchange::MarketDataEntity& m : markets) currencies << m.market.currency;
  return currencies.join(',');
}

}  // namespace qv::test
