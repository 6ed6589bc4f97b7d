/*
 * Turns frames from the exchange market socket into typed messages and builds the frames the
 * client sends. A received frame goes to the fast reader first; if that reader hands it on, it is
 * checked, parsed as JSON and given to decodeMessage, which picks a reader by stream name. Those
 * readers report bad input as an empty optional or a json::TypeError, which decodeMessage catches.
 * Subscribe and unsubscribe frames are made from the same payload builders.
 */
#include "features/exchange/data/services/market_socket_message.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/json/wire_limits.h"
#include "core/json/wire_reader.h"
#include "features/exchange/data/models/ticker_model.h"
#include "features/exchange/data/services/market_frame_reader.h"

namespace qv::exchange {

namespace {

// The book subscription asks for a limit of 15, so the cut to this depth comes after sorting and
// keeps the best ten rather than the first ten received.
constexpr int kOrderBookDepth = 10;
constexpr int kCandleItems = 6;
// Dates beyond 100,000,000 days of the epoch are refused, as elsewhere on the wire.
constexpr qint64 kLargestEpochMs = 8'640'000'000'000'000LL;

std::optional<MarketSocketMessage> readTicker(const Json& data, const MarketSocketContext& context) {
  if (!data.is_object()) return std::nullopt;
  const TickerEntity t = TickerModel::fromJson(data, context.currentSymbol).toEntity();
  MarketSocketTicker out{t, chartTickerFor(t)};
  return out;
}

// A candle's or trade's time as a whole number: integers as sent, reals cut toward zero.
std::optional<qint64> wholeNumberOf(const Json& value) {
  // Unsigned is tested first because nlohmann also calls an unsigned value an integer, and reading
  // it straight as qint64 would wrap above 2^63 - 1. Such a value falls through to
  // truncatedInteger, as a real does.
  if (value.is_number_unsigned()) {
    const auto whole = value.get<std::uint64_t>();
    if (whole <= std::uint64_t(std::numeric_limits<qint64>::max())) return qint64(whole);
  } else if (value.is_number_integer()) {
    return value.get<qint64>();
  }
  return json::truncatedInteger(value.get<double>());
}

// Needs an array of at least kCandleItems items, which the callers check, since indexing a const
// Json array past its end is undefined. A non-number among the first six, or a time with no whole
// value, refuses the candle.
std::optional<Json> candleMap(const Json& candle, const std::string& stream) {
  for (int i = 0; i < kCandleItems; ++i) {
    if (!candle[i].is_number()) return std::nullopt;
  }
  const auto time = wholeNumberOf(candle[0]);
  if (!time) return std::nullopt;
  Json out = Json::object();
  out["timestamp"] = *time;
  out["open"] = candle[1].get<double>();
  out["high"] = candle[2].get<double>();
  out["low"] = candle[3].get<double>();
  out["close"] = candle[4].get<double>();
  out["volume"] = candle[5].get<double>();
  out["stream"] = stream;
  return out;
}

// The first item tells the two forms apart: an array means a batch, anything else one candle laid
// out flat. [[1, ...], [2, ...]] with six numbers in each gives two maps, the candle of time 2 and
// then the whole batch; a flat [2, ...] gives one.
std::optional<MarketSocketMessage> readCandles(const Json& data, const std::string& stream) {
  if (!data.is_array() || data.empty()) return std::nullopt;
  MarketSocketCandles out;
  const auto addCandle = [&](const Json& candle) {
    if (auto map = candleMap(candle, stream)) out.maps.append(std::move(*map));
  };
  if (data.front().is_array()) {
    const Json& last = data.back();
    // An unusable last candle loses only its own map; the batch below is still published, with its
    // candles passed on unchecked.
    if (last.is_array() && last.size() >= kCandleItems) addCandle(last);
    Json batch = Json::object();
    batch["candles"] = data;
    batch["stream"] = stream;
    out.maps.append(std::move(batch));
  } else if (data.size() >= kCandleItems) {
    addCandle(data);
  }
  if (out.maps.isEmpty()) return std::nullopt;
  return out;
}

// A level that is not an array of at least two items is skipped, but a non-number in its first two
// places throws, and decodeMessage then drops the whole book.
QList<OrderBookEntry> readLevels(const Json& data, std::string_view side) {
  QList<OrderBookEntry> out;
  const Json* levels = json::nullableArray(data, side);
  if (!levels) return out;
  for (const Json& level : *levels) {
    if (!level.is_array() || level.size() < 2) continue;
    if (!level[0].is_number() || !level[1].is_number()) {
      throw json::TypeError("type error: an order book level holds a value that is not a number");
    }
    const double amount = level[1].get<double>();
    out.append({level[0].get<double>(), amount, amount});
  }
  return out;
}

std::optional<MarketSocketMessage> readOrderBook(const Json& data) {
  if (!data.is_object()) return std::nullopt;
  QList<OrderBookEntry> bids = readLevels(data, "bids");
  QList<OrderBookEntry> asks = readLevels(data, "asks");
  return MarketSocketOrderBook{orderBookFrom(std::move(bids), std::move(asks))};
}

// A missing value or one that is not a string counts as unequal instead of throwing, so it does
// not drop the trade.
bool equalsText(const Json* value, std::string_view text) {
  return value && value->is_string() && value->get_ref<const std::string&>() == text;
}

// None for a trade dropped alone.
std::optional<TradeDataPoint> readTrade(const Json& item, const MarketSocketContext& context) {
  TradeDataPoint t;
  t.price = json::numberOr(item, "price");
  t.amount = json::numberOr(item, "amount");
  qint64 ms = context.nowMs;
  // The current time is used only when no timestamp is found; one that is not a number, has no
  // whole value or lies outside the date range drops the trade.
  if (const Json* stamp = json::find(item, "timestamp")) {
    if (!stamp->is_number()) return std::nullopt;
    const auto whole = wholeNumberOf(*stamp);
    if (!whole || *whole > kLargestEpochMs || *whole < -kLargestEpochMs) return std::nullopt;
    ms = *whole;
  }
  t.time = QDateTime::fromMSecsSinceEpoch(ms);
  if (!t.time.isValid()) return std::nullopt;
  // Any one of the three marks makes the trade a buy, and with none it is a sell: {"side": "sell",
  // "isBuy": true} comes out as a buy.
  const Json* isBuy = json::find(item, "isBuy");
  t.isBuy = equalsText(json::find(item, "side"), "buy") || equalsText(json::find(item, "type"), "buy") ||
            (isBuy && isBuy->is_boolean() && isBuy->get<bool>());
  return t;
}

std::optional<MarketSocketMessage> readTrades(const Json& data, const MarketSocketContext& context) {
  if (!data.is_array()) return std::nullopt;
  MarketSocketTrades out;
  for (const Json& item : data) {
    if (!item.is_object()) continue;
    try {
      if (auto trade = readTrade(item, context)) out.trades.append(std::move(*trade));
    } catch (const json::TypeError&) {
      // A trade with a value of the wrong kind is dropped alone.
    }
  }
  if (out.trades.isEmpty()) return std::nullopt;
  return out;
}

std::optional<MarketSocketMessage> decodeMessage(const Json& message, const MarketSocketContext& context) {
  if (!message.is_object()) return std::nullopt;
  const Json* stream = json::find(message, "stream");
  const Json* data = json::find(message, "data");
  if (!stream || !data || !stream->is_string()) return std::nullopt;
  const std::string& name = stream->get_ref<const std::string&>();
  try {
    // Candle and order book streams match by prefix, so a name with a suffix, such as "ohlcv:1h",
    // is accepted, and readCandles puts the full name into its maps. The other two must match
    // exactly.
    if (name == "ticker") return readTicker(*data, context);
    if (name.starts_with("ohlcv")) return readCandles(*data, name);
    if (name.starts_with("orderbook")) return readOrderBook(*data);
    if (name == "trades") return readTrades(*data, context);
  } catch (const json::TypeError&) {
    // A value of the wrong kind drops the message.
  }
  return std::nullopt;
}

QString compact(const Json& message) {
  return json::toQString(message.dump());
}

Json action(const char* name, Json payload) {
  Json out = Json::object();
  out["action"] = name;
  out["payload"] = std::move(payload);
  return out;
}

Json tickerPayload(const QString& s) {
  return Json{{"type", "ticker"}, {"symbol", json::toStd(s)}};
}
Json candlesPayload(const QString& s, const QString& interval) {
  return Json{{"type", "ohlcv"}, {"interval", json::toStd(interval)}, {"symbol", json::toStd(s)}};
}
Json orderBookPayload(const QString& s) {
  return Json{{"type", "orderbook"}, {"limit", 15}, {"symbol", json::toStd(s)}};
}
Json tradesPayload(const QString& s) {
  return Json{{"type", "trades"}, {"symbol", json::toStd(s)}};
}

}  // namespace

OrderBookData orderBookFrom(QList<OrderBookEntry> bids, QList<OrderBookEntry> asks) {
  // Sorting comes first because the spread, the mid price and the cut all rely on the best level
  // being in front. Bids 99 and 100 with asks 102 and 101 give a spread of 101 - 100 = 1 and a mid
  // price of 100.5.
  std::stable_sort(bids.begin(), bids.end(),
                   [](const OrderBookEntry& a, const OrderBookEntry& b) { return json::numberLess(b.price, a.price); });
  std::stable_sort(asks.begin(), asks.end(),
                   [](const OrderBookEntry& a, const OrderBookEntry& b) { return json::numberLess(a.price, b.price); });
  OrderBookData out;
  if (!bids.isEmpty() && !asks.isEmpty()) {
    out.spread = asks.front().price - bids.front().price;
    out.midPrice = (asks.front().price + bids.front().price) / 2;
  }
  if (bids.size() > kOrderBookDepth) bids.resize(kOrderBookDepth);
  if (asks.size() > kOrderBookDepth) asks.resize(kOrderBookDepth);
  out.bids = std::move(bids);
  out.asks = std::move(asks);
  return out;
}

std::optional<MarketDataEntity> chartTickerFor(const TickerEntity& ticker) {
  // The negated comparison refuses NaN along with zero and negative prices.
  if (!(ticker.last > 0)) return std::nullopt;
  const QStringList parts = ticker.symbol.split(u'/');
  MarketEntity market;
  market.id = ticker.symbol;
  market.symbol = ticker.symbol;
  // split gives at least one part even for an empty symbol, so front() is valid. "ETH/BTC" gives
  // currency ETH and pair BTC; "ETH" alone gets the pair USDT.
  market.currency = parts.front();
  market.pair = parts.size() > 1 ? parts[1] : QStringLiteral("USDT");
  market.status = true;
  market.taker = 0.0;
  market.maker = 0.0;
  return MarketDataEntity{market, ticker};
}

std::optional<MarketSocketMessage> decodeMarketSocketLenient(std::string_view utf8,
                                                             const MarketSocketContext& context) {
  // The check comes before the parse, so a refused frame never reaches json::parse.
  if (wire::check(utf8, wire::kMaxSocketMessageBytes) != wire::Refusal::none) return std::nullopt;
  return decodeMessage(json::parse(utf8), context);
}

std::optional<MarketSocketMessage> decodeMarketSocketUtf8(std::string_view utf8, const MarketSocketContext& context) {
  MarketFrameRead read = readMarketFrame(utf8, context);
  // Decoded and dropped are final answers; only the lenient outcome has the same bytes read again
  // by the full parser.
  switch (read.outcome) {
    case MarketFrameRead::Outcome::decoded:
      return std::move(read.message);
    case MarketFrameRead::Outcome::dropped:
      return std::nullopt;
    case MarketFrameRead::Outcome::lenient:
      break;
  }
  return decodeMarketSocketLenient(utf8, context);
}

// "ETHBTC" matches the suffix BTC and becomes "ETH/BTC"; "BTCUSDC" matches no listed quote and is
// cut before its last four characters, giving "BTC/USDC". Formatting a result again changes
// nothing.
QString formatSymbolForWs(const QString& symbol) {
  if (symbol.contains(u'/')) return symbol;
  static const char* const kQuotes[] = {"USDT", "USD", "BTC", "ETH", "BNB"};
  for (const char* quote : kQuotes) {
    const QLatin1String suffix(quote);
    if (symbol.endsWith(suffix)) return symbol.left(symbol.size() - suffix.size()) + u'/' + suffix;
  }
  if (symbol.size() <= 4) return symbol;
  return symbol.left(symbol.size() - 4) + u'/' + symbol.right(4);
}

QString marketSubscribeTickerFrame(const QString& s) {
  return compact(action("SUBSCRIBE", tickerPayload(s)));
}
QString marketSubscribeCandlesFrame(const QString& s, const QString& interval) {
  return compact(action("SUBSCRIBE", candlesPayload(s, interval)));
}
QString marketSubscribeOrderBookFrame(const QString& s) {
  return compact(action("SUBSCRIBE", orderBookPayload(s)));
}
QString marketSubscribeTradesFrame(const QString& s) {
  return compact(action("SUBSCRIBE", tradesPayload(s)));
}
// The payloads equal those of the subscribe frames only if the symbol has the same form and
// `interval` is the one that was subscribed.
QStringList marketUnsubscribeFrames(const QString& s, const QString& interval) {
  return {compact(action("UNSUBSCRIBE", tickerPayload(s))), compact(action("UNSUBSCRIBE", candlesPayload(s, interval))),
          compact(action("UNSUBSCRIBE", orderBookPayload(s))), compact(action("UNSUBSCRIBE", tradesPayload(s)))};
}
QString marketPingFrame() {
  return compact(Json{{"action", "PING"}});
}

}  // namespace qv::exchange
