/*
 * Fetches the market list over HTTP, caches it with a lookup by symbol, and publishes both through
 * signals. fetchMarkets() answers from a fresh cache or asks fetchFromBackend(), which parses the
 * body, stores the list and clears maintenance mode. On failure it reports the error, then falls
 * back to the held list, or to demonstration markets in maintenance mode, before passing the error
 * on. Both paths store through setMarkets(), but only a real answer is dated.
 */
#include "features/exchange/data/services/market_service.h"

#include <QPointer>
#include <QUrl>
#include <cmath>

#include "core/config/app_config.h"
#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/errors/plain_exception.h"
#include "core/json/wire_reader.h"
#include "core/network/plain_http_client.h"
#include "core/services/maintenance_service.h"
#include "features/exchange/data/models/market_model.h"

namespace qv::exchange {

namespace {

const QString kSource = QStringLiteral("MarketService");

// Step failures inside a 200 answer, before they are turned into the texts the
// callers see.
QList<MarketDataEntity> marketsFromBody(const QByteArray& body) {
  const Json json = wire::readJson(body, wire::kMaxRestBodyBytes);
  // The exception type picks the caller's text: this one becomes "Invalid data format received
  // from server", while the others thrown here are prefixed with "Failed to process market data:
  // ".
  if (json.is_discarded()) throw FormatException(QStringLiteral("Unexpected character"));
  if (!json.is_array()) {
    throw json::TypeError("type error: the answer is " + std::string(json.type_name()) + ", expected an array");
  }
  QList<MarketDataEntity> out;
  for (const Json& item : json) {
    if (!item.is_object()) continue;
    try {
      out.append(MarketDataEntity{MarketModel::fromJson(item).toEntity(), std::nullopt});
    } catch (const json::TypeError&) {
      // An item that does not read is skipped.
    }
  }
  // An empty array ends here too, so a successful parse holds at least one market and never
  // replaces the cache with nothing.
  if (out.isEmpty()) throw PlainException(QStringLiteral("No valid markets could be parsed from API response"));
  return out;
}

}  // namespace

MarketService::MarketService(std::shared_ptr<PlainHttpClient> http, MaintenanceLookup maintenance, Clock& clock,
                             QObject* parent)
    : QObject(parent), http_(std::move(http)), maintenanceLookup_(std::move(maintenance)), clock_(clock) {}

MarketService::~MarketService() = default;

bool MarketService::isCacheValid() const {
  // The limit is exclusive: a list exactly kValidityMs old is stale. Demonstration markets alone
  // have no update time and so never count as valid.
  return lastUpdateMs_ && !markets_.isEmpty() && clock_.nowMs() - *lastUpdateMs_ < kValidityMs;
}

MaintenanceService& MarketService::maintenance() {
  // Looked up on first use and then kept; the lookup must yield a non-null service, as the result
  // is dereferenced directly.
  if (!maintenance_) maintenance_ = maintenanceLookup_();
  return *maintenance_;
}

QCoro::Task<QList<MarketDataEntity>> MarketService::fetchMarkets() {
  if (isCacheValid()) co_return QList<MarketDataEntity>(markets_);
  // The service may be destroyed while the request is pending; the guarded pointer shows that
  // before any member is touched.
  const QPointer<MarketService> self(this);
  std::exception_ptr failure;
  QString failureText;
  try {
    QList<MarketDataEntity> fetched = co_await fetchFromBackend();
    co_return fetched;
  } catch (const std::exception& e) {
    // The failure is held beyond the handler so that it can be rethrown unchanged if no fallback
    // applies.
    failure = std::current_exception();
    failureText = errorMessageText(e);
  }
  if (!self) std::rethrow_exception(failure);
  // Reported before isMaintenanceMode() is read, so the decision below sees any effect of this
  // error on the mode.
  maintenance().handleServiceError(failureText, kSource);
  // A held list of any age is preferred to an error, including demonstration markets stored by an
  // earlier failure.
  if (!markets_.isEmpty()) co_return QList<MarketDataEntity>(markets_);
  if (maintenance().isMaintenanceMode()) co_return mockMarkets();
  std::rethrow_exception(failure);
}

QCoro::Task<QList<MarketDataEntity>> MarketService::fetchFromBackend() {
  const QUrl address(AppConfig::baseUrl() + QLatin1String(kPath));
  HttpHeaders headers{{"Content-Type", "application/json"}};
  // A local copy keeps the client alive through the await even if this service is destroyed.
  auto http = http_;
  const QPointer<MarketService> self(this);
  const PlainHttpResponse response = co_await http->get(address, std::move(headers), kTimeoutMs);
  if (response.status != 200) throw PlainException(QStringLiteral("Server error: %1").arg(response.status));
  QList<MarketDataEntity> markets;
  try {
    markets = marketsFromBody(response.body);
  } catch (const FormatException&) {
    throw PlainException(QStringLiteral("Invalid data format received from server"));
  } catch (const std::exception& e) {
    throw PlainException(QStringLiteral("Failed to process market data: ") + errorMessageText(e));
  }
  // With the service gone the caller still gets its markets, but nothing is cached or published.
  if (!self) co_return markets;
  updateCache(markets);
  maintenance().clearMaintenanceMode();
  co_return QList<MarketDataEntity>(markets_);
}

void MarketService::updateCache(const QList<MarketDataEntity>& markets) {
  // Dated before setMarkets() emits, so a listener called directly from the signal already finds
  // the cache valid.
  lastUpdateMs_ = clock_.nowMs();
  setMarkets(markets);
}

void MarketService::setMarkets(QList<MarketDataEntity> markets) {
  markets_ = std::move(markets);
  // List and map are both replaced before either signal goes out, so listeners never see one
  // without the other. If a symbol repeats, the list keeps both entries and the map the later one.
  bySymbol_.clear();
  for (const MarketDataEntity& market : markets_) bySymbol_.insert(market.market.symbol, market);
  emit marketsStream(markets_);
  emit marketsMapStream(bySymbol_);
}

// price must not be zero, because it divides volume. For BTC at 43250.5, 2.5 and 1.25e9: not
// trending (2.5 is not above 3), hot (above 1e8), change 0.025 and a base volume of about 28,901.
MarketDataEntity demonstrationMarket(const QString& currency, double price, double changePercent, double volume) {
  const QString pair = QStringLiteral("USDT");
  MarketEntity market;
  market.id = currency + u'_' + pair;
  market.symbol = currency + u'/' + pair;
  market.currency = currency;
  market.pair = pair;
  market.isTrending = std::abs(changePercent) > 3;
  market.isHot = volume > 1e8;
  market.status = true;
  market.precision = MarketPrecisionEntity{2, 8};
  market.limits = MarketLimitsEntity{0.001, 10000, 0.01, 1000000, 10, 1000000};
  market.taker = 0.001;
  market.maker = 0.001;
  TickerEntity ticker;
  ticker.symbol = market.symbol;
  ticker.last = price;
  ticker.baseVolume = volume / price;
  ticker.quoteVolume = volume;
  ticker.change = changePercent / 100;
  return MarketDataEntity{market, ticker};
}

QList<MarketDataEntity> MarketService::mockMarkets() {
  // Not recorded as an update: the next fetch asks the backend again.
  setMarkets({demonstrationMarket("BTC", 43250.5, 2.5, 1.25e9), demonstrationMarket("ETH", 2280.75, -1.2, 8.5e8),
              demonstrationMarket("BNB", 315.2, 0.8, 1.25e8), demonstrationMarket("SOL", 98.45, 5.2, 9.5e7),
              demonstrationMarket("XRP", 0.6234, -0.5, 7.5e7), demonstrationMarket("ADA", 0.3845, 1.8, 4.5e7),
              demonstrationMarket("DOGE", 0.0924, 3.1, 3.5e7), demonstrationMarket("MATIC", 0.8756, -2.3, 3e7),
              demonstrationMarket("DOT", 7.234, 0.2, 2.5e7), demonstrationMarket("AVAX", 35.67, 4.5, 2e7)});
  return markets_;
}

}  // namespace qv::exchange
