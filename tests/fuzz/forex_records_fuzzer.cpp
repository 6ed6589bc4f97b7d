// Reads arbitrary JSON as every forex record, writes the cached ones back and reads
// them again, as the session's cache does. Differential: the fast reader of a
// positions answer must give exactly the records of the lenient one, or the
// program stops.

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/json/wire_limits.h"
#include "core/json/wire_reader.h"
#include "features/forex/data/models/forex_account.h"
#include "features/forex/data/models/forex_account_balance_update.h"
#include "features/forex/data/models/forex_market.h"
#include "features/forex/data/models/forex_market_status.h"
#include "features/forex/data/models/forex_order.h"
#include "features/forex/data/models/forex_position.h"
#include "features/forex/data/models/forex_price_tick.h"
#include "features/forex/data/services/forex_positions_reader.h"
#include "features/forex/data/services/ticker_symbols.h"

namespace {

void readRecords(const qv::Json& json) {
  const auto account = qv::ForexAccount::fromJson(json);
  account.isTradable();
  account.isDemo();
  qv::ForexAccount::fromJson(account.toJson());

  const auto position = qv::ForexPosition::fromJson(json);
  position.isBuy();
  position.isLiveOpen();
  qv::ForexPosition::fromJson(position.copyWith(1.5, -2.0).toJson());

  qv::ForexOrder::fromJson(json);
  qv::ForexMarket::fromJson(json);
  qv::ForexMarketStatus::fromJson(json);
  qv::ForexAccountBalanceUpdate::fromJson(QStringLiteral("a1"), json);

  const auto tick = qv::ForexPriceTick::fromJson(json, QStringLiteral("rest"));
  qv::ForexPriceTick::fromJson(tick.toJson(), QStringLiteral("cache"));
  qv::matchOriginalSymbol(tick.symbol, {QStringLiteral("EURUSD"), QStringLiteral("XAUUSD")});
}

void readAll(const qv::Json& json) {
  readRecords(json);
  if (json.is_array()) {
    for (const auto& item : json) readRecords(item);
  }
}

bool samePositions(const QList<qv::ForexPosition>& a, const QList<qv::ForexPosition>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (a[i].toJson().dump() != b[i].toJson().dump()) return false;
  }
  return true;
}

// As the positions refresh reads an answer the API client let through.
void readPositionsAnswer(std::string_view text) {
  if (wire::check(text, wire::kMaxRestBodyBytes) != wire::Refusal::none) return;
  const QByteArray body(text.data(), static_cast<qsizetype>(text.size()));
  if (samePositions(qv::readPositionsAnswer(body), qv::readPositionsAnswerLeniently(text))) return;
  std::fprintf(stderr, "the fast and the lenient positions readers differ\n");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  readPositionsAnswer(text);
  const qv::Json json = qv::json::parse(text);
  if (json.is_discarded()) return 0;
  readAll(json);
  // List answers ({"data": [...]}) as the REST client and the ticker poll get them.
  if (const qv::Json* rows = qv::json::find(json, "data")) readAll(*rows);
  return 0;
}
