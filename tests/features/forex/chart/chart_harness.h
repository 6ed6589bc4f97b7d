#pragma once
// A chart over the forex REST client and a loopback backend, with a manual clock,
// and the records its tests show on it.

#include <QDate>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QTest>
#include <cmath>

#include "backend/loopback_backend.h"
#include "core/config/app_config.h"
#include "core/network/api_client.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/in_memory_secure_store.h"
#include "features/forex/chart/candle_walks.h"
#include "features/forex/chart/domain/chart_history_policy.h"
#include "features/forex/chart/domain/indicators/chart_indicator_catalog.h"
#include "features/forex/chart/presentation/native_candlestick_chart.h"
#include "features/forex/data/services/forex_service.h"
#include "support/test_support.h"

namespace qv::test {

// A random walk of bars of the asked interval ending at the clock's bar; the same
// seed gives the same chart for every interval.
inline Json walkRows(qint64 stepMs, qint64 nowMs, int count = 400) {
  const qint64 newest = nowMs / stepMs * stepMs;
  const auto walk = test::candleWalk(size_t(count), 11, newest - (count - 1) * stepMs, stepMs);
  Json rows = Json::array();
  for (const auto& c : walk) rows.push_back(Json::array({c.time, c.open, c.high, c.low, c.close, c.volume}));
  return rows;
}

inline std::shared_ptr<const ForexPriceTick> priceTick(double price, qint64 at, QString symbol = "EURUSD") {
  auto tick = std::make_shared<ForexPriceTick>();
  tick->symbol = std::move(symbol);
  tick->price = price;
  tick->timestamp = at;
  return tick;
}

inline ForexPosition chartPosition(double entry, std::optional<double> sl, std::optional<double> tp, double profit) {
  ForexPosition p;
  p.id = QStringLiteral("pos-1");
  p.symbol = QStringLiteral("EURUSD");
  p.side = QStringLiteral("BUY");
  p.lots = 0.1;
  p.entryPrice = entry;
  p.stopLossPrice = sl;
  p.takeProfitPrice = tp;
  p.profit = profit;
  return p;
}

inline ForexOrder pendingOrder(double price) {
  ForexOrder o;
  o.id = QStringLiteral("ord-1");
  o.symbol = QStringLiteral("EURUSD");
  o.side = QStringLiteral("SELL");
  o.type = QStringLiteral("SELL_LIMIT");
  o.lots = 0.2;
  o.price = price;
  return o;
}

// A forex feed that, like a real server, has no bars while the market is
// closed: from Friday 22:00 to Sunday 22:00 UTC, and on each holiday the
// trading day that ends at 22:00 UTC on that date. A window is answered with
// its bars, at most `limit` of them: the newest, or with `oldestFirst` the
// oldest, as some servers cut a long window; without a window, the newest bars
// up to now. Each bar's prices depend on its time alone, so every page agrees.
struct ClosedMarketFeed {
  QList<QDate> holidays;
  bool oldestFirst = false;
  std::optional<qint64> historyStartMs;  // no bars before it

  static constexpr qint64 kDayEndShiftMs = 2 * 3'600'000;  // trading days end at 22:00 UTC

  bool isOpen(qint64 timeMs) const {
    const QDate day = QDateTime::fromMSecsSinceEpoch(timeMs + kDayEndShiftMs, Qt::UTC).date();
    return day.dayOfWeek() < Qt::Saturday && !holidays.contains(day);
  }

  Json bar(qint64 time, qint64 stepMs) const {
    const auto price = [stepMs](qint64 t) {
      const double x = double(t) / double(stepMs);
      return 1.1 + 0.004 * std::sin(x / 37) + 0.0012 * std::sin(x / 5.3);
    };
    const double open = price(time);
    const double close = price(time + stepMs);
    return Json::array({time, open, std::max(open, close) + 0.0002, std::min(open, close) - 0.0002, close, 100});
  }

  Json rows(qint64 stepMs, std::optional<qint64> fromMs, qint64 toMs, int limit) const {
    const qint64 first = std::max(fromMs.value_or(0), historyStartMs.value_or(0));
    QList<qint64> times;  // newest first
    for (qint64 t = toMs / stepMs * stepMs; t >= first && t > 0; t -= stepMs) {
      if (!isOpen(t)) continue;
      times.append(t);
      if (!fromMs && times.size() == limit) break;
    }
    if (times.size() > limit) times = oldestFirst ? times.mid(times.size() - limit) : times.first(limit);
    Json out = Json::array();
    for (auto it = times.crbegin(); it != times.crend(); ++it) out.push_back(bar(*it, stepMs));
    return out;
  }
};

// A chart whose history comes from the forex REST client over a loopback
// backend, with a manual clock.
struct ChartHarness {
  backend::LoopbackBackend server;
  ManualClock clock{test::utcMs("2024-03-05T10:07:00Z")};
  ChartHistoryCache cache;
  InMemoryPreferencesStore preferences;
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<ForexService> service;
  std::unique_ptr<NativeCandlestickChart> chart;
  int historyRows = 400;
  bool emptyHistory = false;
  bool failHistory = false;
  // Set: the candles come from a feed that leaves out the closed market.
  std::optional<ClosedMarketFeed> feed;

  bool start(QStringList indicators = {}) {
    if (!server.start()) return false;
    // Every candle path the client tries answers alike.
    server.onPrefix("GET", "/api/forex/", [this](const backend::RecordedRequest& r) {
      if (failHistory) return backend::Reply::json(Json{{"message", "Chart service unavailable"}}, 503);
      if (emptyHistory) return backend::Reply::json({{"data", Json::array()}});
      const qint64 step = ChartHistoryPolicy::intervalMs(r.query.queryItemValue("interval"));
      if (feed) {
        const QString from = r.query.queryItemValue("from");
        const QString to = r.query.queryItemValue("to");
        const int limit = r.query.queryItemValue("limit").toInt();
        return backend::Reply::json(
            {{"data", feed->rows(step, from.isEmpty() ? std::nullopt : std::optional(from.toLongLong()),
                                 to.isEmpty() ? clock.nowMs() : to.toLongLong(), limit)}});
      }
      // An older page ends where it was asked to.
      const QString to = r.query.queryItemValue("to");
      const qint64 end = to.isEmpty() ? clock.nowMs() : to.toLongLong();
      return backend::Reply::json({{"data", walkRows(step, end, historyRows)}});
    });
    AppConfig::resetForTesting();
    AppConfig::initialize(test::writeTempConfig(
        Json{{"baseUrl", json::toStd(server.baseUrl())}, {"fallbackBaseUrl", json::toStd(server.baseUrl())}}));
    client =
        std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), std::make_shared<InMemorySecureStore>());
    service = std::make_shared<ForexService>(client, clock);
    ChartIndicatorCatalog::saveIndicatorIds(preferences, indicators);
    return true;
  }

  NativeCandlestickChartInputs inputs(QString interval = "15m") {
    NativeCandlestickChartInputs in;
    in.symbol = QStringLiteral("EURUSD");
    in.digits = 5;
    in.interval = std::move(interval);
    in.subtitle = QStringLiteral("Euro vs US Dollar");
    auto service = this->service;
    in.fetchHistory = CandleSeries::fetchFrom([service](QString interval, qint64 fromMs, qint64 toMs) {
      return service->getCandles(ForexCandleRequest{QStringLiteral("EURUSD"), std::move(interval), fromMs, toMs});
    });
    return in;
  }

  NativeCandlestickChart& open(NativeCandlestickChartInputs in, QSize size = {1400, 900}) {
    chart = std::make_unique<NativeCandlestickChart>(std::move(in), preferences, clock, cache);
    chart->resize(size);
    chart->show();
    waitLoaded();
    return *chart;
  }

  void waitLoaded() {
    QTRY_VERIFY_WITH_TIMEOUT(!chart->series().isLoading(), 5000);
    paint();
  }
  // Lets a pending repaint happen.
  void paint() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  ~ChartHarness() {
    if (chart) chart->series().dispose();
    QTRY_VERIFY_WITH_TIMEOUT(client->requestsInFlight() == 0, 5000);
    chart.reset();
    AppConfig::resetForTesting();
  }
};

inline const QStringList kChartStudies{"ema-20", "bb-20", "rsi-14", "macd", "stoch"};

}  // namespace qv::test
