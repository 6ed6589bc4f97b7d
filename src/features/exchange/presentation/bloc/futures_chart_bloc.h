/*
 * Declares the chart's events, its states and the holder that keeps the values between them.
 * Initialization leads through FuturesChartLoading to either a loaded chart or an error, and a
 * reset leads back to FuturesChartInitial. Expansion and timeframe events take effect only while a
 * chart is loaded. The members outlast the individual states, which is how a chosen timeframe is
 * kept when the chart is initialized again.
 */
#pragma once
// The futures price chart: the first futures market with its price and change,
// the shown timeframe and whether the chart is expanded. Chart points come from
// the futures chart source, which the backend does not serve yet, so the list
// stays empty; the live subscription follows the shared futures socket's ticker.

#include <QList>
#include <QMetaObject>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/state/state_holder.h"
#include "features/exchange/domain/entities/chart_entities.h"
#include "features/exchange/domain/entities/market_entities.h"

namespace qv::exchange {

class FuturesWebSocketService;
class GetFuturesMarketsUseCase;

// Used when no timeframe has been chosen, on the first initialization and on the first one after a
// reset.
inline const QString kDefaultFuturesTimeframe = QStringLiteral("1h");

struct FuturesChartInitial {
  bool operator==(const FuturesChartInitial&) const = default;
};
struct FuturesChartLoading {
  bool operator==(const FuturesChartLoading&) const = default;
};
// A snapshot of the holder's members at the time of emission; changing a member shows nothing
// until a new snapshot is emitted.
struct FuturesChartLoaded {
  QString symbol;
  double price = 0;
  double change = 0;
  QList<ChartDataPoint> points;
  QString timeframe;
  bool isExpanded = false;
  bool operator==(const FuturesChartLoaded&) const = default;
};
// Holds the fetch failure's message, or kNoMarketMessage when the fetch succeeded with an empty
// list.
struct FuturesChartError {
  QString message;
  bool operator==(const FuturesChartError&) const = default;
};
using FuturesChartState = std::variant<FuturesChartInitial, FuturesChartLoading, FuturesChartLoaded, FuturesChartError>;

struct FuturesChartInitialized {
  bool operator==(const FuturesChartInitialized&) const = default;
};
struct FuturesChartExpansionToggled {
  bool operator==(const FuturesChartExpansionToggled&) const = default;
};
// The text is stored as given, without a check against known timeframes, and no points are loaded
// for it.
struct FuturesChartTimeframeChanged {
  QString timeframe;
  bool operator==(const FuturesChartTimeframeChanged&) const = default;
};
// Accepted in every state, unlike the expansion and timeframe events.
struct FuturesChartReset {
  bool operator==(const FuturesChartReset&) const = default;
};
// Added for each ticker from the socket; handling it leaves the members and the state as they are.
struct FuturesChartDataReceived {
  TickerEntity ticker;
  bool operator==(const FuturesChartDataReceived&) const = default;
};
using FuturesChartEvent = std::variant<FuturesChartInitialized, FuturesChartExpansionToggled,
                                       FuturesChartTimeframeChanged, FuturesChartReset, FuturesChartDataReceived>;

class FuturesChartBloc : public Bloc<FuturesChartEvent, FuturesChartState> {
 public:
  static inline const QString kNoMarketMessage = QStringLiteral("No futures markets available");

  FuturesChartBloc(std::shared_ptr<GetFuturesMarketsUseCase> markets, std::shared_ptr<FuturesWebSocketService> socket);
  ~FuturesChartBloc() override;

  const QList<ChartDataPoint>& points() const { return points_; }
  // True from a successful initialization until a reset, a close or the start of the next
  // initialization.
  bool followsLiveData() const { return static_cast<bool>(subscription_); }

 protected:
  QCoro::Task<void> handle(FuturesChartEvent event) override;
  void onClosed() override;

 private:
  QCoro::Task<void> initialize();
  void cancelSubscription();
  FuturesChartLoaded loadedState() const;

  std::shared_ptr<GetFuturesMarketsUseCase> markets_;
  std::shared_ptr<FuturesWebSocketService> socket_;
  // Holds at most the current connection; cancelSubscription() disconnects it and empties it.
  QMetaObject::Connection subscription_;
  double currentPrice_ = 0;
  double priceChange_ = 0;
  bool isExpanded_ = false;
  // Unset until a market has been loaded, and again after a reset.
  std::optional<QString> symbol_;
  std::optional<QString> timeframe_;
  QList<ChartDataPoint> points_;
};

}  // namespace qv::exchange
