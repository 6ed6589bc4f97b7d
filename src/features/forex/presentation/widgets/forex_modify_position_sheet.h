#pragma once
// The sheet that sets or clears the stop-loss and take-profit of one open
// position. Its price and profit follow the ticks as the row behind it does, and
// its steps and checks start from that price. It sends nothing: the caller
// applies the levels it returns.
//
//   auto levels = co_await showForexModifyPositionSheet(this, services, position, market.precision);
//   if (levels) ... send levels->sl and levels->tp (none removes that level)

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

#include "features/forex/presentation/models/forex_modify_position_form.h"
#include "features/forex/presentation/models/forex_terminal_services.h"

class QPushButton;

namespace qv {

class ForexModifyPositionModel;
class Mt5LevelStepperField;
class ThemedLabel;

// Opens the sheet over the window of `context`; the confirmed levels, or none when
// the sheet is dismissed.
QCoro::Task<std::optional<ForexModifyLevels>> showForexModifyPositionSheet(QWidget* context,
                                                                           ForexTerminalServices services,
                                                                           ForexPosition position,
                                                                           std::optional<int> precision);

// The sheet's content; it closes its BottomSheet with the levels on "MODIFY".
class ForexModifyPositionSheet : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kClosedText = QStringLiteral("This position has been closed.");
  static inline const QString kCloseLabel = QStringLiteral("Close");

  ForexModifyPositionSheet(ForexTerminalServices services, ForexPosition position, std::optional<int> precision,
                           QWidget* parent = nullptr);

  const ForexModifyPositionForm& form() const { return form_; }
  Mt5LevelStepperField* stopLossField() const { return stopLoss_; }
  Mt5LevelStepperField* takeProfitField() const { return takeProfit_; }
  QPushButton* modifyButton() const { return modify_; }
  // The position left the book: the words and the button that closes the sheet
  // stand in place of the levels and "MODIFY".
  bool showsClosed() const;
  QPushButton* closeButton() const { return closeSheet_; }
  ThemedLabel* profitLabel() const { return profit_; }
  ThemedLabel* detailLabel() const { return detail_; }

 private:
  QWidget* buildHeader();
  // The header's live figures.
  void render();
  void step(Mt5LevelStepperField* field, int steps);
  void clear(Mt5LevelStepperField* field);
  void confirm();

  ForexModifyPositionModel* model_;
  ForexModifyPositionForm form_;
  ThemedLabel* detail_ = nullptr;
  ThemedLabel* profit_ = nullptr;
  QWidget* levels_;
  Mt5LevelStepperField* stopLoss_;
  Mt5LevelStepperField* takeProfit_;
  QPushButton* modify_;
  ThemedLabel* closedText_;
  QPushButton* closeSheet_;
};

}  // namespace qv
