/*
 * Builds a price series per symbol from two inputs: live prices from the market service's signal
 * and start prices given by a caller. Whichever input names a symbol first creates its seeded
 * series; later live prices extend it, and later start prices leave it alone. Every change goes
 * out as the complete set through chartStream.
 */
#include "features/exchange/data/services/chart_service.h"

#include <memory>
#include <random>

#include "features/exchange/data/services/market_service.h"

namespace qv::exchange {

ChartService::UniformSource ChartService::systemUniform() {
  // The engine sits behind a shared_ptr, so copies of the returned function draw from one sequence
  // instead of repeating each other's numbers.
  auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
  return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

ChartService::ChartService(MarketService& markets, Clock& clock, UniformSource uniform, QObject* parent)
    : QObject(parent), clock_(clock), uniform_(std::move(uniform)) {
  connect(&markets, &MarketService::marketsStream, this, &ChartService::onMarketUpdate);
}

void ChartService::onMarketUpdate(const QList<MarketDataEntity>& markets) {
  for (const MarketDataEntity& market : markets) {
    // Markets without a ticker or with a price of zero or less add no sample.
    if (market.ticker && market.ticker->last > 0) {
      updatePrice(market.market.symbol, market.ticker->last, market.ticker->baseVolume);
    }
  }
}

void ChartService::updatePrice(const QString& symbol, double price, double volume) {
  const QDateTime now = clock_.now();
  const ChartDataEntity sample{now, price, volume};
  auto found = series_.find(symbol);
  if (found != series_.end()) {
    *found = found->addDataPoint(sample);
  } else {
    // A first price yields 31 samples: the 30 seeded ones, then the real one at `now`.
    MarketChartEntity chart{symbol, generateInitialChartData(now, price)};
    chart.dataPoints.append(sample);
    series_.insert(symbol, chart);
  }
  emit chartStream(series_);
}

void ChartService::initializeSymbols(const QStringList& symbols, const QHash<QString, double>& prices) {
  const QDateTime now = clock_.now();
  for (const QString& symbol : symbols) {
    const auto price = prices.constFind(symbol);
    if (price == prices.constEnd() || series_.contains(symbol)) continue;
    series_.insert(symbol, MarketChartEntity{symbol, generateInitialChartData(now, *price)});
  }
  emit chartStream(series_);
}

QList<ChartDataEntity> ChartService::generateInitialChartData(const QDateTime& now, double price) {
  QList<ChartDataEntity> out;
  out.reserve(kSeedSamples);
  double value = price;
  for (int n = kSeedSamples; n >= 1; --n) {
    // Counting down gives oldest first: n = 30 lies 3,600,000 ms (one hour) before now, n = 1 two
    // minutes before.
    const QDateTime time = now.addMSecs(-n * kSeedStepMs);
    const double r = uniform_();
    // With price 100 and r = 0.75, the first step gives 100 * 1.005 = 100.5, and the pull then
    // takes off 0.05, leaving 100.45.
    value *= 1 + (r - 0.5) * 0.02;
    value += (price - value) * 0.1;
    const double volume = uniform_() * 1'000'000;
    out.append({time, value, volume});
  }
  return out;
}

}  // namespace qv::exchange
