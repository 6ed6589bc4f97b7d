#pragma once
// The trade tab: the MT5-style trade book of the active account. A header with
// "Trade" (or the floating profit while positions are open), the account chip,
// refresh and new order; then the account summary, DEPOSIT and WITHDRAW for a
// LIVE account, the open positions with live profit and the pending orders. The
// state lives in ForexTradeBookModel; this page renders it and forwards input.

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>

#include "features/forex/presentation/models/forex_trade_book_model.h"

class QAbstractButton;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace qv {

class ErrorWidget;
class ForexAccountSwitcher;
class LoadingWidget;
class HairlineDivider;
class Mt5DottedSummaryRow;
class Mt5PositionTile;
struct Mt5PositionTileInput;
class PullToRefresh;
class SectionBand;
class ThemedLabel;
class ThinProgressBar;
class TradeBookPnlText;

struct ForexTradeBookDependencies {
  ForexTerminalServices services;
  // The account chip's answer when the trader has no accounts, given the page (the
  // shell shows its profile tab).
  std::function<void(QWidget* page)> onNoAccounts;
};

// What a pending order row shows.
struct ForexPendingOrderRowLook {
  QRgb stripe = 0;
  QString symbol;  // "USDJPY, "
  QString detail;  // "limit buy 0.20"
  QRgb detailColor = 0;
  QString price;        // "at 149.500"
  QString cancelLabel;  // "Cancel" or "Canceling…"
  bool cancelEnabled = true;

  bool operator==(const ForexPendingOrderRowLook&) const = default;
  static ForexPendingOrderRowLook of(const ForexOrder& order, std::optional<int> digits, bool cancelling);
};

class ForexPendingOrderRow : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kCancelLabel = QStringLiteral("Cancel");
  static inline const QString kCancellingLabel = QStringLiteral("Canceling\u2026");

  ForexPendingOrderRow(ForexPendingOrderRowLook look, std::function<void()> onCancel, QWidget* parent = nullptr);
  const ForexPendingOrderRowLook& look() const { return look_; }
  // New text for the same order (its lots, side or type changed): a repaint in place.
  void setLook(ForexPendingOrderRowLook look);
  QPushButton* cancelButton() const { return cancel_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ForexPendingOrderRowLook look_;
  QPushButton* cancel_;
};

class ForexTradeBookPage : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Trade");
  static inline const QString kNoAccountText = QStringLiteral("Select a trading account to view positions.");
  static inline const QString kNoPositionsText = QStringLiteral("No open positions");
  static inline const QString kLoadingPositionsText = QStringLiteral("Loading positions\u2026");

  explicit ForexTradeBookPage(ForexTradeBookDependencies dependencies, QWidget* parent = nullptr);
  ~ForexTradeBookPage() override;

  ForexTradeBookModel* model() const { return model_; }

  // What is on screen, for tests and the shell.
  QString titleText() const;
  // The floating profit under the caption; empty without open positions.
  QString pnlText() const;
  QColor pnlColor() const;
  ForexAccountSwitcher* headerSwitcher() const { return switcher_; }
  ForexAccountSwitcher* emptySwitcher() const { return emptySwitcher_; }
  bool showsNoAccount() const;
  // Why the accounts did not load, with a retry button; hidden unless they failed.
  ErrorWidget* loadErrorView() const { return loadError_; }
  // The text over the account choice while no account is shown.
  QString noAccountText() const;
  // Above the book while the server cannot find the account: the words and "Try Again".
  QWidget* accountNoticeView() const { return accountNotice_; }
  QString accountNoticeText() const;
  QPushButton* accountRetryButton() const { return accountRetry_; }
  bool isProgressShown() const;
  // The shown summary lines in order.
  QList<ForexSummaryLine> summaryShown() const;
  QPushButton* depositButton() const { return deposit_; }
  QPushButton* withdrawButton() const { return withdraw_; }
  bool showsFunding() const;
  // The "Positions" band shown (with its "more" action only while positions are open).
  SectionBand* positionsBand() const;
  SectionBand* ordersBand() const;  // null without pending orders or why they failed to load
  // The position rows built, in order: those in sight and a screen's worth around
  // them (a book of thousands builds only these, and reuses them as it scrolls).
  QList<Mt5PositionTile*> positionTiles() const;
  // The row of the first tile in positionTiles().
  qsizetype firstTileRow() const { return firstRow_; }
  QList<ForexPendingOrderRow*> orderRows() const { return orderRows_; }
  QString noPositionsText() const;
  // In place of the rows until the account's positions are read: the load under
  // way, or why it failed with Try Again. Hidden otherwise.
  LoadingWidget* ticketsLoadingView() const { return ticketsLoading_; }
  ErrorWidget* ticketsErrorView() const { return ticketsError_; }
  // In place of the orders while none were read and their read failed: why, with Try Again.
  ErrorWidget* ordersErrorView() const { return ordersError_; }
  QAbstractButton* refreshButton() const { return refresh_; }
  QAbstractButton* newOrderButton() const { return newOrder_; }
  PullToRefresh* pullToRefresh() const { return pull_; }
  // Renders done so far, the first one included.
  int renders() const { return renders_; }

  // The actions on rows (a long press, the row's buttons, the band's "more").
  QCoro::Task<void> showPositionActions(QString positionId);
  QCoro::Task<void> modifyPosition(QString positionId);
  QCoro::Task<void> showBulkSheet();

 signals:
  // The shell is asked to show another tab ("chart").
  void tabRequested(const QString& tabId);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildNoAccount();
  void renderLoadError();
  QWidget* buildAccountNotice();
  // Why the account's positions or orders did not load (the backend's words), with
  // Try Again; hidden until a read fails.
  ErrorWidget* ticketsLoadError(const QString& name);
  void renderAccountNotice(const ForexTradeBookView& view);
  QWidget* buildBook();
  void render();
  void renderHeader(const ForexTradeBookView& view);
  void renderSummary(const ForexTradeBookView& view);
  void renderPositions(const ForexTradeBookView& view);
  void renderOrders(const ForexTradeBookView& view);
  QCoro::Task<void> openFunding(bool deposit);
  std::function<void()> noAccountsAction();

  // What decides a row's layout: rows whose key is unchanged only take new figures.
  struct TileKey {
    QString id;
    bool expanded = false;
    bool closing = false;
    std::optional<int> digits;
    bool operator==(const TileKey&) const = default;
  };
  struct OrderKey {
    QString id;
    bool cancelling = false;
    std::optional<int> digits;
    bool operator==(const OrderKey&) const = default;
  };
  Mt5PositionTileInput tileInput(const ForexPosition& position, const TileKey& key);
  // Places the rows in sight (and a screen around them) over the rows' box, which
  // is as tall as all rows; the others are not built.
  void layoutPositionRows();
  qsizetype positionRowTop(qsizetype row) const;
  qsizetype positionRowAt(int y) const;
  void measurePositionRows();
  struct TileSlot {
    Mt5PositionTile* tile = nullptr;
    HairlineDivider* divider = nullptr;
    TileKey key;
  };
  TileSlot takeSpareSlot();
  void retireSlot(TileSlot slot);

  ForexTradeBookDependencies deps_;
  ForexTradeBookModel* model_;

  ThemedLabel* title_ = nullptr;
  TradeBookPnlText* pnl_ = nullptr;
  ForexAccountSwitcher* switcher_ = nullptr;
  QAbstractButton* refresh_ = nullptr;
  QAbstractButton* newOrder_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QWidget* noAccount_ = nullptr;
  ForexAccountSwitcher* emptySwitcher_ = nullptr;
  QWidget* noAccountPrompt_ = nullptr;  // the text and the switcher
  ThemedLabel* noAccountLabel_ = nullptr;
  QWidget* accountNotice_ = nullptr;
  ThemedLabel* accountNoticeLabel_ = nullptr;
  QPushButton* accountRetry_ = nullptr;
  ErrorWidget* loadError_ = nullptr;
  QWidget* book_ = nullptr;
  ThinProgressBar* progress_ = nullptr;
  PullToRefresh* pull_ = nullptr;
  QList<Mt5DottedSummaryRow*> summaryRows_;
  QWidget* funding_ = nullptr;
  QPushButton* deposit_ = nullptr;
  QPushButton* withdraw_ = nullptr;
  SectionBand* positionsMore_ = nullptr;
  SectionBand* positionsPlain_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* tilesBox_ = nullptr;
  QList<TileSlot> slots_;   // the rows built, from firstRow_ on
  QList<TileSlot> spares_;  // collapsed rows out of sight, hidden, ready for reuse
  qsizetype firstRow_ = 0;
  quint64 rowsRevision_ = ~quint64(0);
  QList<qsizetype> expandedRows_;  // ascending
  int rowHeight_ = 0;              // a collapsed row with its divider
  int expandedExtra_ = 0;          // what an expanded row adds
  int dividerHeight_ = 1;
  bool layingOut_ = false;
  ThemedLabel* noPositions_ = nullptr;
  LoadingWidget* ticketsLoading_ = nullptr;
  ErrorWidget* ticketsError_ = nullptr;
  SectionBand* ordersBand_ = nullptr;
  ErrorWidget* ordersError_ = nullptr;
  QWidget* ordersBox_ = nullptr;
  QList<ForexPendingOrderRow*> orderRows_;
  QList<OrderKey> orderKeys_;
  int renders_ = 0;
};

}  // namespace qv
