#pragma once
// The exchange market socket's messages: decoding what the server pushes and
// encoding what the client sends. Decoding is a pure function of a frame's UTF-8
// bytes, the followed symbol and the time; it never throws. A frame over the
// socket cap, nested too deeply, not JSON, without "stream" and "data", of an
// unknown stream or malformed for its stream gives none.
//
// Values are type-strict: a present, non-null value of another JSON kind than
// the one read (a price sent as text) drops the whole ticker or order book, or
// the one trade it belongs to.

#include <QList>
#include <QString>
#include <optional>
#include <string_view>
#include <variant>

#include "core/json/json_reader.h"
#include "features/exchange/data/services/market_socket_records.h"
#include "features/exchange/domain/entities/market_entities.h"

namespace qv::exchange {

struct MarketSocketTicker {
  TickerEntity ticker;
  // Only for a positive last price.
  std::optional<MarketDataEntity> chartTicker;
};
// Candle maps in the order they are published: a batch's last candle first, then
// the batch itself ({"candles": [...], "stream": ...}).
struct MarketSocketCandles {
  QList<Json> maps;
};
struct MarketSocketOrderBook {
  OrderBookData book;
};
// At least one trade.
struct MarketSocketTrades {
  QList<TradeDataPoint> trades;
};

using MarketSocketMessage =
    std::variant<MarketSocketTicker, MarketSocketCandles, MarketSocketOrderBook, MarketSocketTrades>;

struct MarketSocketContext {
  QString currentSymbol;  // the ticker's symbol when the frame names none
  qint64 nowMs = 0;       // a trade's time when the frame gives none
};

// Order-book and ticker frames through the fast reader, every other frame
// through the lenient one; gives exactly what decodeMarketSocketLenient gives.
std::optional<MarketSocketMessage> decodeMarketSocketUtf8(std::string_view utf8, const MarketSocketContext& context);
// The nlohmann reader alone, for every frame.
std::optional<MarketSocketMessage> decodeMarketSocketLenient(std::string_view utf8, const MarketSocketContext& context);

// Sorts both sides (bids highest first, asks lowest first, equal prices in the
// order received), works out spread and mid price from the best levels (0 when
// a side is empty) and keeps the best 10 of each side.
OrderBookData orderBookFrom(QList<OrderBookEntry> bids, QList<OrderBookEntry> asks);
// The ticker's market record, published only for a positive last price.
std::optional<MarketDataEntity> chartTickerFor(const TickerEntity& ticker);

// "BTCUSDT" -> "BTC/USDT": a symbol with "/" as it is; else split before the first
// quote suffix of USDT, USD, BTC, ETH, BNB it ends with; else up to 4 characters
// as they are; else before the last 4 characters.
QString formatSymbolForWs(const QString& symbol);

// Compact JSON frames, keys in the order the server expects.
QString marketSubscribeTickerFrame(const QString& wsSymbol);
QString marketSubscribeCandlesFrame(const QString& wsSymbol, const QString& interval);
QString marketSubscribeOrderBookFrame(const QString& wsSymbol);
QString marketSubscribeTradesFrame(const QString& wsSymbol);
// The four UNSUBSCRIBE frames: ticker, candles of `interval`, order book, trades.
QStringList marketUnsubscribeFrames(const QString& wsSymbol, const QString& interval);
QString marketPingFrame();

}  // namespace qv::exchange
