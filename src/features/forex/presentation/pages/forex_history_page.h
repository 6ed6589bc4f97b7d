#pragma once
// The history tab: for the active account, its closed positions, orders, deals
// (ledger rows and closing deals) and funds (ledger rows), each with a summary,
// filtered by symbol and period. A ledger row opens its detail page. The state
// lives in ForexHistoryModel; this page renders it and forwards input.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>
#include <optional>

#include "features/forex/presentation/models/forex_history_model.h"

class QAbstractButton;
class QStackedWidget;
class QToolButton;

namespace qv {

class ClosedDealTile;
class ErrorWidget;
class HistoryTabBar;
class LedgerDealTile;
class Mt5DottedSummaryRow;
class Mt5OrderHistoryTile;
class Mt5PositionTile;
class Mt5PressableRow;
class PullToRefresh;
class ThemedLabel;
class ThinProgressBar;

class ForexHistoryPage : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("History");
  static inline const QString kNoAccountText = QStringLiteral("Select a trading account to view history");
  static inline const QString kNoPositionsText = QStringLiteral("No closed positions");
  static inline const QString kNoOrdersText = QStringLiteral("No orders in this period");
  static inline const QString kNoDealsText = QStringLiteral("No deals in this period");
  static inline const QString kNoFundsText = QStringLiteral("No deposits, bonuses, or credits in this period");

  explicit ForexHistoryPage(ForexTerminalServices services, QWidget* parent = nullptr);
  ~ForexHistoryPage() override;

  ForexHistoryModel* model() const { return model_; }

  // What is on screen, for tests and the shell.
  QString titleText() const;
  QString subtitleText() const;
  Mt5PressableRow* titleBlock() const { return titleBlock_; }
  QToolButton* symbolButton() const { return symbolButton_; }
  QToolButton* refreshButton() const { return refreshButton_; }
  QToolButton* periodButton() const { return periodButton_; }
  // The colour the filter icons are drawn in: blue while their filter is set.
  QColor symbolIconColor() const { return symbolIconColor_; }
  QColor periodIconColor() const { return periodIconColor_; }
  HistoryTabBar* tabBar() const { return tabBar_; }
  int shownTab() const;
  bool showsNoAccount() const;
  bool isProgressShown() const;
  PullToRefresh* pullToRefresh(HistoryTab tab) const;
  // The summary rows of a tab in order.
  QList<Mt5DottedSummaryRow*> summaryRows(HistoryTab tab) const;
  Mt5DottedSummaryRow* summaryRow(HistoryTab tab, const QString& label) const;
  // The DEALS summary's "Deposit:", "Bonus:" and "Credit:" taps.
  Mt5PressableRow* kindLink(ClientLedgerKind kind) const;
  // The empty text of a tab while it shows, else empty.
  QString emptyText(HistoryTab tab) const;
  // Why a read of a tab failed, with Try Again; hidden unless one did.
  ErrorWidget* readErrorView(HistoryTab tab) const { return view(tab).failed; }
  QList<Mt5PositionTile*> positionTiles() const { return positionTiles_; }
  QList<Mt5OrderHistoryTile*> orderTiles() const { return orderTiles_; }
  QList<LedgerDealTile*> dealLedgerTiles() const { return dealLedgerTiles_; }
  QList<ClosedDealTile*> dealClosedTiles() const { return dealClosedTiles_; }
  QList<LedgerDealTile*> fundsTiles() const { return fundsTiles_; }

  // The actions behind the buttons and rows.
  QCoro::Task<void> pickSymbolFilter();
  QCoro::Task<void> pickPeriodFilter();
  void openLedgerDetail(const Json& row);
  void openKindSummary(ClientLedgerKind kind);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct TabView {
    QWidget* summaryBox = nullptr;  // the summary rows and the line under them
    QWidget* rows = nullptr;
    ThemedLabel* empty = nullptr;
    ErrorWidget* failed = nullptr;
    PullToRefresh* pull = nullptr;
    QList<Mt5DottedSummaryRow*> summary;
    QStringList keys;  // what the rows were built from
  };

  QWidget* buildHeader();
  QWidget* buildTabView(HistoryTab tab, const QStringList& summaryLabels, const QString& emptyText);
  void onModelChanged();
  void render();
  void renderHeader();
  void renderPositions(const QList<ForexPosition>& closed, const ForexHistorySummary& s);
  void renderOrders(const QList<ForexOrder>& orders, const ForexHistorySummary& s);
  void renderDeals(const QList<ForexPosition>& closed, const QList<Json>& ledger, const ForexHistorySummary& s);
  void renderFunds(const QList<Json>& ledger, const ForexHistorySummary& s);
  // A failed read replaces the tab's figures and rows with its words and Try Again,
  // and the empty words show only after a read that succeeded.
  void renderReadState(HistoryTab tab, bool empty);
  std::optional<int> digitsFor(const QString& symbol) const;
  TabView& view(HistoryTab tab) { return views_[static_cast<int>(tab)]; }
  const TabView& view(HistoryTab tab) const { return views_[static_cast<int>(tab)]; }

  ForexHistoryModel* model_;
  ThemedLabel* title_ = nullptr;
  ThemedLabel* subtitle_ = nullptr;
  Mt5PressableRow* titleBlock_ = nullptr;
  QToolButton* symbolButton_ = nullptr;
  QToolButton* refreshButton_ = nullptr;
  QToolButton* periodButton_ = nullptr;
  QColor symbolIconColor_;
  QColor periodIconColor_;
  HistoryTabBar* tabBar_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QWidget* noAccount_ = nullptr;
  QWidget* content_ = nullptr;
  ThinProgressBar* progress_ = nullptr;
  QStackedWidget* tabs_ = nullptr;
  TabView views_[4];
  QHash<int, Mt5PressableRow*> kindLinks_;  // by ClientLedgerKind
  QList<Mt5PositionTile*> positionTiles_;
  QList<Mt5OrderHistoryTile*> orderTiles_;
  QList<LedgerDealTile*> dealLedgerTiles_;
  QList<ClosedDealTile*> dealClosedTiles_;
  QList<LedgerDealTile*> fundsTiles_;
  bool renderOnShow_ = false;  // the model changed while the page was off screen
};

}  // namespace qv
