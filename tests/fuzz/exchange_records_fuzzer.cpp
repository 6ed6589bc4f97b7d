// Reads arbitrary JSON as exchange market records: a market list item (or every
// item of a list), limits alone, the market list answer and a ticker. A market or
// ticker that reads is written back, and what is written must read again to the
// same record; limits never fail. The same input is read as a chart history
// answer: its candles become points, and as a futures market list: each market
// that reads is written back, reads again to the same record and converts.

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "core/json/wire_limits.h"
#include "core/json/wire_reader.h"
#include "features/exchange/data/models/futures_market_model.h"
#include "features/exchange/data/models/market_list_answer.h"
#include "features/exchange/data/models/market_model.h"
#include "features/exchange/data/models/ohlcv_model.h"
#include "features/exchange/data/models/ticker_model.h"

namespace {

using namespace qv::exchange;

void readMarket(const qv::Json& item) {
  try {
    const MarketModel model = MarketModel::fromJson(item);
    (void)model.toEntity();
    (void)model.toString();
    if (!(MarketModel::fromJson(model.toJson()) == model)) std::abort();
  } catch (const qv::json::TypeError&) {
    // Refusing what does not fit is an expected outcome.
  }
  if (item.is_object()) (void)MarketLimitsModel::fromJson(item).toJson();
  try {
    const TickerModel ticker = TickerModel::fromJson(item, QStringLiteral("BTC/USDT"));
    (void)ticker.toEntity();
    // JSON holds no NaN, so a ticker that reads compares equal after a round trip.
    if (!(TickerModel::fromJson(ticker.toJson()) == ticker)) std::abort();
  } catch (const qv::json::TypeError&) {
  }
}

void readChartAnswer(const qv::Json& body) {
  try {
    for (const OhlcvModel& candle : readChartHistoryBody(body)) {
      (void)candle.toChartDataPoint();
      (void)candle.toJson();
    }
  } catch (const qv::json::TypeError&) {
    // A candle that is not a list of numbers.
  } catch (const std::invalid_argument&) {
    // A candle of fewer than six values.
  }
}

void readFuturesAnswer(const qv::Json& body) {
  try {
    for (const FuturesMarketModel& market : futuresMarketModelsFromAnswer(body)) {
      if (!(FuturesMarketModel::fromJson(market.toJson()) == market)) std::abort();
      (void)futuresQuoteCurrency(market.toEntity().symbol);
    }
  } catch (const qv::json::TypeError&) {
    // A row of the wrong kind, or metadata that does not read.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  qv::Json json;
  try {
    json = wire::readJson(raw, wire::kMaxRestBodyBytes);
  } catch (const std::exception&) {
    return 0;  // too large or too deep: refused before any record sees it
  }
  readMarket(json);
  try {
    (void)marketModelsFromAnswer(json);
  } catch (const qv::json::TypeError&) {
  }
  readChartAnswer(json);
  readFuturesAnswer(json);
  if (json.is_array()) {
    for (const qv::Json& item : json) readMarket(item);
  }
  return 0;
}
