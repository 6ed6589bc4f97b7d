#pragma once
// The quotes tab: the live watchlist, one painted row per symbol with the change
// since the first price seen, the bid and ask in the MT5 price style with the
// session's low and high, the time of the last tick and the spread. The title bar
// adds symbols and switches an edit mode that removes them; a row opens the
// symbol's actions (a new order, the chart, its properties). The state lives in
// ForexQuotesModel; this page paints it and forwards input.

#include <QCoro/QCoroTask>
#include <QWidget>

#include "features/forex/presentation/models/forex_quotes_model.h"

class QAbstractButton;
class QListView;

namespace qv {

class ErrorWidget;
class ForexAccountSwitcher;
class ThemedLabel;

class ForexQuotesPage : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Quotes");

  // The services come from the page's owner (the home shell); without a session
  // and socket the page shows its title and the loading text.
  explicit ForexQuotesPage(ForexTerminalServices services, QWidget* parent = nullptr);

  QString title() const { return kTitle; }
  ForexQuotesModel* model() const { return model_; }
  QListView* list() const { return list_; }
  QAbstractButton* addButton() const { return add_; }
  QAbstractButton* editButton() const { return edit_; }
  // The text shown instead of the rows; empty while rows are shown.
  QString emptyText() const;
  // Why the symbols did not load, with a retry button; hidden unless they failed.
  ErrorWidget* loadErrorView() const { return loadError_; }
  // The account choice under the session's words on the account; hidden otherwise
  // (null without a session).
  ForexAccountSwitcher* accountChoice() const { return accountChoice_; }
  // Width of each price column at the window's current width.
  int priceColumnWidth() const;
  // Where row `row` and its remove button (edit mode) are, in the list's viewport.
  QRect rowRect(int row) const;
  QRect removeButtonRect(int row) const;

  // The flows behind the buttons and rows; each completes when its sheets close.
  QCoro::Task<void> addSymbol();
  QCoro::Task<void> openActions(QString symbol);
  QCoro::Task<void> openProperties(QString symbol);

 signals:
  // Asks the shell to bring tab `id` to the front ("chart" after the Chart action).
  void tabRequested(const QString& id);

 private:
  void render();
  void renderRows(const QList<int>& changed);
  void renderLoadError();
  void onRowTapped(int row, QPoint at);
  void onRowLongPressed(int row);
  void showError(const QString& message);

  ForexQuotesModel* model_;
  QAbstractButton* add_ = nullptr;
  QAbstractButton* edit_ = nullptr;
  QListView* list_ = nullptr;
  QWidget* emptyBox_ = nullptr;
  ThemedLabel* empty_ = nullptr;
  ForexAccountSwitcher* accountChoice_ = nullptr;
  ErrorWidget* loadError_ = nullptr;
};

}  // namespace qv
