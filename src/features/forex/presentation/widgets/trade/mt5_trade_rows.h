#pragma once
// The rows that give the terminal's lists their MT5 look: a summary line with a
// dotted leader, an open or closed position, and an order of the history. Each
// row works its texts and colours out in a small look (tests read it without
// painting); the widget only draws it. The rows keep no state: expansion, the
// closing state and every action belong to the page that builds them.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

#include "features/forex/data/models/forex_order.h"
#include "features/forex/data/models/forex_position.h"
#include "features/forex/presentation/widgets/trade/mt5_pressable_row.h"
#include "features/forex/presentation/widgets/trade/mt5_text_run.h"

class QPushButton;

namespace qv {

class GlobalThemeExtensions;

// The meaning colours of the rows (the same on every terminal screen).
struct Mt5Colors {
  static constexpr QRgb kBuyBlue = 0xFF1A73E8;     // BUY stripe and side, profit of 0 or more
  static constexpr QRgb kSellOrange = 0xFFD97724;  // the stripe of a SELL row only
  static constexpr QRgb kSellRed = 0xFFD93025;     // SELL side, losses, the close action
};

// --- Summary row ------------------------------------------------------------

class Mt5DottedSummaryRow : public QWidget {
  Q_OBJECT
 public:
  Mt5DottedSummaryRow(QString label, QString value, std::optional<QColor> valueColor = std::nullopt,
                      QWidget* parent = nullptr);

  void setValue(QString value, std::optional<QColor> valueColor = std::nullopt);
  const QString& label() const { return label_; }
  const QString& value() const { return value_; }
  // The given colour, else the theme's primary text colour.
  QColor valueColor() const;

  // Centres of the leader's dots in a box of `size`: every 5 px from x = 2 while
  // below the width minus 2, on the line 2 px above the bottom.
  static QList<QPointF> leaderDots(QSizeF size);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString label_;
  QString value_;
  std::optional<QColor> valueColor_;
};

// --- Position tile ----------------------------------------------------------

struct Mt5PositionTileInput {
  ForexPosition position;
  bool expanded = false;
  std::function<void()> onTap;
  std::function<void()> onLongPress;
  std::optional<int> digits;  // the market's precision
  // Closed, shown in the history with its `profit` as the history worked it out:
  // "–" when none.
  bool isHistory = false;
  bool isClosing = false;  // a close request for it is under way
  std::function<void()> onModify;
  std::function<void()> onClose;
};

// One cell of a detail grid: label at the left, value at the right; a cell
// without a value shows its label alone, cut with "…".
struct Mt5MetaCell {
  QString label;
  QString value;
  bool operator==(const Mt5MetaCell&) const = default;
};

struct Mt5PositionTileLook {
  bool isBuy = true;
  QColor stripe;
  Mt5TextRun symbol;  // "EURUSD, "
  Mt5TextRun side;    // "buy 0.10"
  Mt5TextRun time;    // empty for an open position
  Mt5TextRun prices;  // entry → current (or exit)
  Mt5TextRun profit;  // the money text, or "Closing…"
  bool showGrid = false;
  QList<Mt5MetaCell> grid;  // three lines of two cells, left then right
  bool showButtons = false;
  QString modifyLabel;
  QString closeLabel;
  bool actionsEnabled = true;  // buttons, tap and long press

  static Mt5PositionTileLook of(const Mt5PositionTileInput& input, const GlobalThemeExtensions& t);
};

class Mt5PositionTile : public Mt5PressableRow {
  Q_OBJECT
 public:
  static inline const QString kModifyLabel = QStringLiteral("Modify S/L \u00B7 T/P");
  static inline const QString kCloseLabel = QStringLiteral("Close position");
  static inline const QString kClosingLabel = QStringLiteral("Closing\u2026");

  explicit Mt5PositionTile(Mt5PositionTileInput input, QWidget* parent = nullptr);

  const Mt5PositionTileInput& input() const { return input_; }
  Mt5PositionTileLook look() const;
  // New live figures (price, profit) for the row's position: a repaint, the layout
  // stays, so a page can follow ticks without building its rows again. A row out
  // of sight takes them without a repaint (`repaint` false): it paints them when
  // it comes into view.
  void setPosition(ForexPosition position, bool repaint = true);
  // Shows another row on the same widget (a list reusing its rows as it scrolls).
  // Only between rows without buttons: false, and nothing changed, otherwise.
  bool retarget(Mt5PositionTileInput input);
  // Null while the button row is not shown.
  QPushButton* modifyButton() const { return modify_; }
  QPushButton* closeButton() const { return close_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  qreal paintedHeight(const Mt5PositionTileLook& look) const;
  void placeButtons();
  void styleButtons();

  Mt5PositionTileInput input_;
  QWidget* buttons_ = nullptr;
  QPushButton* modify_ = nullptr;
  QPushButton* close_ = nullptr;
};

// --- Order tile -------------------------------------------------------------

struct Mt5OrderTileInput {
  ForexOrder order;
  bool expanded = false;
  std::function<void()> onTap;
  std::optional<int> digits;
};

struct Mt5OrderTileLook {
  bool isBuy = true;
  QColor stripe;
  Mt5TextRun symbol;  // "EURUSD, "
  Mt5TextRun side;    // "buy"
  Mt5TextRun time;
  Mt5TextRun volume;  // "0.10 / 0.10 at 1.08500"
  Mt5TextRun status;  // "FILLED", "PENDING", ...
  QString priceText;  // "at market", "at 1.08500", "at –"
  bool showBlock = false;
  QList<Mt5MetaCell> block;  // ticket, S / L, T / P

  static Mt5OrderTileLook of(const Mt5OrderTileInput& input, const GlobalThemeExtensions& t);
};

class Mt5OrderHistoryTile : public Mt5PressableRow {
  Q_OBJECT
 public:
  static constexpr int kBlockWidth = 210;

  explicit Mt5OrderHistoryTile(Mt5OrderTileInput input, QWidget* parent = nullptr);

  const Mt5OrderTileInput& input() const { return input_; }
  Mt5OrderTileLook look() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Mt5OrderTileInput input_;
};

}  // namespace qv
