#pragma once
// The exchange chart's full-screen layout and the pair's recent trades.

#include <QList>
#include <QString>

#include "core/usecases/usecase.h"
#include "features/exchange/data/services/market_socket_records.h"

namespace qv::exchange {

// Which panels the full-screen chart shows beside the chart.
struct FullscreenLayout {
  bool showTradingPanel = true;
  bool showOrderBook = true;
  bool showTradingInfo = true;
  bool operator==(const FullscreenLayout&) const = default;
};

enum class FullscreenPanel { tradingPanel, orderBook, tradingInfo };

// Keeps no state: one constant object serves every holder.
class ManageFullscreenStateUseCase {
 public:
  FullscreenLayout initialLayout() const { return {}; }
  FullscreenLayout toggle(FullscreenLayout layout, FullscreenPanel panel) const;
};

// The backend defines no recent-trades call: answers the not-available failure.
class GetRecentTradesUseCase : public UseCase<QList<TradeDataPoint>, QString> {
 public:
  static inline const QString kOperation = QStringLiteral("Recent trades");
  QCoro::Task<Result<QList<TradeDataPoint>>> call(QString symbol) override;
};

}  // namespace qv::exchange
