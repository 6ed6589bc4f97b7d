#pragma once
// The parts of the history tab: a closed position shown as its closing deal, a
// ledger row, the tab bar, and the symbol and period sheets. Each row works its
// texts and colours out in a look that tests read without painting.

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/json/json_reader.h"
#include "features/forex/data/models/forex_position.h"
#include "features/forex/presentation/models/forex_history_model.h"
#include "features/forex/presentation/utils/forex_ledger_look.h"
#include "features/forex/presentation/widgets/trade/mt5_pressable_row.h"
#include "features/forex/presentation/widgets/trade/mt5_text_run.h"

namespace qv {

class GlobalThemeExtensions;

// A closed position as the deal that closed it: a SELL closes a BUY and the other way round.
struct ClosedDealLook {
  QColor stripe;      // blue for a BUY position, orange for a SELL one
  Mt5TextRun symbol;  // "EURUSD, "
  Mt5TextRun side;    // "sell, out" (red) or "buy, out" (blue)
  Mt5TextRun time;
  Mt5TextRun volume;  // "0.10 at 1.08612"
  Mt5TextRun profit;  // blue from 0 up, red below; "–" when the position has no profit

  // `position` as the history shows it, its `profit` in the account's currency.
  static ClosedDealLook of(const ForexPosition& position, std::optional<int> digits, const GlobalThemeExtensions& t);
};

class ClosedDealTile : public QWidget {
  Q_OBJECT
 public:
  ClosedDealTile(ForexPosition position, std::optional<int> digits, QWidget* parent = nullptr);
  const ForexPosition& position() const { return position_; }
  ClosedDealLook look() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ForexPosition position_;
  std::optional<int> digits_;
};

class LedgerDealTile : public Mt5PressableRow {
  Q_OBJECT
 public:
  LedgerDealTile(Json row, std::function<void()> onTap, QWidget* parent = nullptr);
  const Json& row() const { return row_; }
  // Shows another state of the same row in place, so a press on it still ends in a tap.
  void setRow(Json row);
  const ForexLedgerRowLook& look() const { return look_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Json row_;
  ForexLedgerRowLook look_;
};

// "POSITIONS", "ORDERS", "DEALS", "FUNDS" with a 2.2 px indicator under the selected one.
class HistoryTabBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr qreal kIndicator = 2.2;
  static constexpr int kHeight = 40;

  explicit HistoryTabBar(QWidget* parent = nullptr);
  static const QStringList& labels();
  int currentIndex() const { return current_; }
  void setCurrentIndex(int index);
  QRect tabRect(int index) const;
  QSize sizeHint() const override { return QSize(360, kHeight); }

 signals:
  void tabClicked(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int current_ = 0;
};

// "All symbols" and the given symbols, the chosen one checked. The sheet ends
// with the choice: the empty text for all symbols.
class HistorySymbolSheet : public QWidget {
  Q_OBJECT
 public:
  HistorySymbolSheet(const QStringList& symbols, const std::optional<QString>& current, QWidget* parent = nullptr);
  // "All symbols" first, then one per symbol.
  const QList<Mt5PressableRow*>& rows() const { return rows_; }
  QStringList rowTexts() const;
  // The row drawn with the check, -1 for none.
  int checkedRow() const { return checked_; }

 private:
  QList<Mt5PressableRow*> rows_;
  QStringList texts_;
  int checked_ = -1;
};

// "History period" over one row per period, the current one in blue with a check.
class HistoryPeriodSheet : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("History period");

  explicit HistoryPeriodSheet(HistoryPeriod current, QWidget* parent = nullptr);
  const QList<Mt5PressableRow*>& rows() const { return rows_; }
  int checkedRow() const { return checked_; }

 private:
  QList<Mt5PressableRow*> rows_;
  int checked_ = -1;
};

}  // namespace qv
