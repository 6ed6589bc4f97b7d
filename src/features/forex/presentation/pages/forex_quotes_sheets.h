#pragma once
// The sheets the quotes tab opens: finding a symbol to add, the actions on one
// symbol, and its properties. Each is a bottom sheet that gives back what was
// chosen (none when dismissed).

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

#include "features/forex/data/models/forex_market.h"
#include "features/forex/presentation/models/forex_quotes_model.h"

class QLineEdit;

namespace qv {

class Mt5PressableRow;

enum class QuoteAction { newOrder, chart, properties };

// Candidates matching the typed query, a tap closing the sheet with the symbol.
class QuoteAddSymbolSheet : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kHint = QStringLiteral("Find symbol to add");

  // `height` is the sheet's content height (three quarters of the window).
  QuoteAddSymbolSheet(QList<ForexMarket> candidates, int height, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return search_; }
  // The symbols listed for the current query, in order.
  QStringList shownSymbols() const;
  // The row of `symbol`, whether listed now or not; null for none.
  Mt5PressableRow* rowOf(const QString& symbol) const;

  QSize sizeHint() const override;

 private:
  void filter(const QString& query);

  QList<ForexMarket> candidates_;
  QList<Mt5PressableRow*> rows_;  // one per candidate, in order
  QList<QWidget*> dividers_;      // above each row but the first
  int height_;
  QLineEdit* search_;
};

// "New Order", "Chart" and "Symbol Properties" under the symbol's title.
class QuoteActionsSheet : public QWidget {
  Q_OBJECT
 public:
  explicit QuoteActionsSheet(const ForexMarket& market, QWidget* parent = nullptr);

  QString title() const { return title_; }
  // The entries in order, each closing the sheet with its action.
  const QList<Mt5PressableRow*>& entries() const { return entries_; }

 private:
  QString title_;
  QList<Mt5PressableRow*> entries_;
};

// The symbol's properties as dotted summary rows.
class QuotePropertiesSheet : public QWidget {
  Q_OBJECT
 public:
  QuotePropertiesSheet(QString title, const QList<QuotePropertyLine>& lines, QWidget* parent = nullptr);

  QString title() const { return title_; }

 private:
  QString title_;
};

QCoro::Task<std::optional<QString>> showQuoteAddSymbolSheet(QWidget* context, QList<ForexMarket> candidates);
QCoro::Task<std::optional<QuoteAction>> showQuoteActionsSheet(QWidget* context, ForexMarket market);
QCoro::Task<void> showQuotePropertiesSheet(QWidget* context, QString title, QList<QuotePropertyLine> lines);

}  // namespace qv
