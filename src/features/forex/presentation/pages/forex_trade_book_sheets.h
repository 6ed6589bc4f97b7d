#pragma once
// The sheets the trade book opens on its positions: the actions on one position
// and the bulk close. Each is a bottom sheet that gives back what was chosen
// (none when dismissed); the page acts after the sheet has closed.

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

#include "features/forex/presentation/models/forex_trade_book_actions.h"

namespace qv {

class Mt5PressableRow;

// The position's title and live profit, its ticket and prices, then "Close with
// …", "Modify position (S/L · T/P)", "New Order" and "Chart".
class ForexPositionActionsSheet : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kModifyLabel = QStringLiteral("Modify position (S/L \u00B7 T/P)");
  static inline const QString kNewOrderLabel = QStringLiteral("New Order");
  static inline const QString kChartLabel = QStringLiteral("Chart");

  explicit ForexPositionActionsSheet(ForexPositionActionsLook look, QWidget* parent = nullptr);

  const ForexPositionActionsLook& look() const { return look_; }
  QString pnlText() const;
  QColor pnlColor() const;
  // The entries in order (close, modify, new order, chart), each closing the sheet with its action.
  const QList<Mt5PressableRow*>& entries() const { return entries_; }
  Mt5PressableRow* entryFor(ForexPositionAction action) const;

 private:
  ForexPositionActionsLook look_;
  QList<Mt5PressableRow*> entries_;
};

// "Close All Positions (n)" and, when there are some, the profitable and the losing ones.
class ForexBulkCloseSheet : public QWidget {
  Q_OBJECT
 public:
  explicit ForexBulkCloseSheet(QList<ForexBulkCloseChoice> choices, QWidget* parent = nullptr);

  const QList<ForexBulkCloseChoice>& choices() const { return choices_; }
  // One entry per choice, in order; each closes the sheet with its choice's index.
  const QList<Mt5PressableRow*>& entries() const { return entries_; }
  QStringList labels() const;

 private:
  QList<ForexBulkCloseChoice> choices_;
  QList<Mt5PressableRow*> entries_;
};

QCoro::Task<std::optional<ForexPositionAction>> showForexPositionActionsSheet(QWidget* context,
                                                                              ForexPositionActionsLook look);
// The chosen entry's positions, or none when the sheet was dismissed.
QCoro::Task<std::optional<ForexBulkCloseChoice>> showForexBulkCloseSheet(QWidget* context,
                                                                         QList<ForexBulkCloseChoice> choices);

}  // namespace qv
