#pragma once
// Cross pairs on the scripted terminal of ForexSessionHarness: the LIVE account
// (leverage 100) may trade EURGBP, EURCHF, GBPCHF and EURAUD beside the dollar
// pairs that price their quote currencies, and holds a balance and nothing else
// (no position, no pending order), so its free margin is its balance.

#include <QList>

#include "features/forex/forex_session_harness.h"

namespace qv::test {

struct CrossQuote {
  const char* symbol;
  double bid;
  double ask;
};

// One quote of each symbol the cross account trades: GBPUSD priced 1.27044,
// USDCHF 0.88205, AUDUSD 0.65694 and USDJPY 150.00 at their mid.
inline const QList<CrossQuote>& crossQuotes() {
  static const QList<CrossQuote> quotes = {{"EURUSD", 1.08612, 1.08627}, {"GBPUSD", 1.27040, 1.27048},
                                           {"USDCHF", 0.88201, 0.88209}, {"AUDUSD", 0.65690, 0.65698},
                                           {"USDJPY", 149.99, 150.01},   {"EURJPY", 159.98, 160.00},
                                           {"EURGBP", 0.85570, 0.85582}, {"EURCHF", 0.96170, 0.96185},
                                           {"GBPCHF", 1.12280, 1.12293}, {"EURAUD", 1.65310, 1.65332}};
  return quotes;
}

inline QStringList crossSymbols() {
  QStringList symbols;
  for (const CrossQuote& q : crossQuotes()) symbols.append(QString::fromLatin1(q.symbol));
  return symbols;
}

// Starts the terminal with the LIVE account holding `balance` and trading the
// cross symbols, and waits until their markets and statuses are in.
inline void startCrossTerminal(ForexSessionHarness& fx, double balance) {
  fx.scriptTerminal();
  Json markets = Json::array();
  for (const CrossQuote& q : crossQuotes()) markets.push_back(terminalMarket(q.symbol, 5, "forex"));
  for (Json& a : fx.accounts) {
    if (a["id"] != "live-1") continue;
    a["balance"] = balance;
    a["equity"] = balance;
  }
  fx.marketsByAccount.insert(kLiveId, markets);
  fx.positionsByAccount.insert(kLiveId, Json::array());
  fx.ordersByAccount.insert(kLiveId, Json::array());
  fx.startWithAccount();
  waitUntil([&] {
    return fx.s().markets().size() == crossQuotes().size() &&
           fx.s().marketStatusFor(QStringLiteral("EURGBP")).has_value();
  });
  fx.settle();
}

// Every cross quote pushed by the backend, but the one of `left` (none when empty).
inline bool pushCrossQuotes(ForexSessionHarness& fx, const QString& left = {}) {
  test::await(fx.socket->subscribePrices(crossSymbols()));
  for (const CrossQuote& q : crossQuotes()) {
    if (left == QLatin1String(q.symbol)) continue;
    if (!fx.pushPrice(q.symbol, q.bid, q.ask)) return false;
  }
  return true;
}

}  // namespace qv::test
