#pragma once
// Short price series per market symbol for small trend charts: at most 50 samples
// each, seeded with 30 synthetic samples over the hour before the first price and
// extended with every live price. Follows the market list from construction on;
// publishes the whole set after every change.

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>

#include "core/time/clock.h"
#include "features/exchange/domain/entities/market_entities.h"

namespace qv::exchange {

class MarketService;

class ChartService : public QObject {
  Q_OBJECT
 public:
  static constexpr int kSeedSamples = 30;
  static constexpr qint64 kSeedStepMs = 2 * 60 * 1000;

  // Uniform in [0, 1).
  using UniformSource = std::function<double()>;
  static UniformSource systemUniform();

  explicit ChartService(MarketService& markets, Clock& clock = Clock::system(), UniformSource uniform = systemUniform(),
                        QObject* parent = nullptr);

  void updatePrice(const QString& symbol, double price, double volume);
  // Seeds a series for each listed symbol that has a price and no series yet;
  // publishes the set in every case.
  void initializeSymbols(const QStringList& symbols, const QHash<QString, double>& prices);
  QHash<QString, MarketChartEntity> series() const { return series_; }

 signals:
  void chartStream(const QHash<QString, qv::exchange::MarketChartEntity>& series);

 private:
  void onMarketUpdate(const QList<MarketDataEntity>& markets);
  // A random walk of 1 % steps pulled a tenth of the way back to `price` each step.
  QList<ChartDataEntity> generateInitialChartData(const QDateTime& now, double price);

  Clock& clock_;
  UniformSource uniform_;
  QHash<QString, MarketChartEntity> series_;
};

}  // namespace qv::exchange
