#pragma once
// The chart tab: the live candlestick chart of the terminal's symbol with the
// account's open positions and pending orders on it, an app bar of chart tools
// (account picker, crosshair, indicators, timeframe, wheel, one-click bar, new
// order) and, above the chart, the one-click trade bar. The state lives in
// ForexChartPageModel; this page renders it, hands the chart its inputs and turns
// the chart's requests (move a level, close a position, pick a symbol) into calls.

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

#include "features/forex/presentation/models/forex_chart_page_model.h"

class QAbstractButton;
class QToolButton;

namespace qv {

class ChartHistoryCache;
class Mt5OneClickTradeBar;
class NativeCandlestickChart;
class PreferencesStore;
struct NativeCandlestickChartInputs;

struct ForexChartPageDependencies {
  ForexTerminalServices services;
  // Where the chart keeps its active indicators; none: kept for the page's life only.
  std::shared_ptr<PreferencesStore> preferences;
  // The account picker's answer when the trader has no accounts, given the page.
  std::function<void(QWidget* page)> onNoAccounts;
  // The chart's history cache; none: the process-wide one.
  ChartHistoryCache* historyCache = nullptr;
};

class ForexChartPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kAppBarHeight = 52;
  static constexpr QRgb kToolHighlight = 0xFF1A73E8;
  static inline const QString kCloseTitle = QStringLiteral("Close position");

  explicit ForexChartPage(ForexChartPageDependencies dependencies, QWidget* parent = nullptr);
  ~ForexChartPage() override;

  ForexChartPageModel* model() const { return model_; }
  NativeCandlestickChart* chart() const { return chart_; }
  Mt5OneClickTradeBar* tradeBar() const { return bar_; }

  // The app bar's controls, in order.
  QToolButton* switchAccountButton() const { return switchAccount_; }
  QToolButton* crosshairButton() const { return crosshair_; }
  QToolButton* indicatorsButton() const { return indicators_; }
  QToolButton* timeframeButton() const { return timeframe_; }
  QToolButton* wheelButton() const { return wheel_; }
  QToolButton* barButton() const { return barToggle_; }
  QToolButton* ticketButton() const { return ticket_; }
  // Whether a tool shows in the highlight colour.
  bool isHighlighted(const QAbstractButton* tool) const;
  QString timeframeText() const;
  bool isBarShown() const;
  int renders() const { return renders_; }

  // What the chart asks of the page.
  QCoro::Task<void> closeFromChart(ForexPosition position);
  QCoro::Task<void> pickSymbol();
  QCoro::Task<void> editLots();
  // "Close BUY 0.10 EURUSD?"
  static QString closeQuestion(const ForexPosition& position);

 private:
  QWidget* buildAppBar();
  QToolButton* tool(const QString& icon, const QString& tip);
  NativeCandlestickChartInputs chartInputs() const;
  void render();
  void renderTools();
  void fitTimeframeLabel();
  void showNotice(const ForexChartNotice& notice);
  void toggleCrosshair();
  void toggleWheel();
  QCoro::Task<void> openIndicators();

  ForexChartPageDependencies deps_;
  std::shared_ptr<PreferencesStore> preferences_;
  ForexChartPageModel* model_;
  NativeCandlestickChart* chart_ = nullptr;
  Mt5OneClickTradeBar* bar_ = nullptr;
  QToolButton* switchAccount_ = nullptr;
  QToolButton* crosshair_ = nullptr;
  QToolButton* indicators_ = nullptr;
  QToolButton* timeframe_ = nullptr;
  QToolButton* wheel_ = nullptr;
  QToolButton* barToggle_ = nullptr;
  QToolButton* ticket_ = nullptr;
  QList<std::pair<QToolButton*, QString>> iconTools_;
  QList<QToolButton*> highlighted_;
  QColor timeframeInk_;  // the text colour the timeframe label was styled with
  int renders_ = 0;
};

}  // namespace qv
