#pragma once
// The order ticket: a bottom sheet that places one market or pending order on
// one symbol, with the live bid and ask, a lot stepper, optional stop-loss and
// take-profit, and the margin the order needs. The state and the rules live in
// Mt5OrderTicketModel; this sheet draws it and forwards input.
//
//   co_await showMt5OrderTicketSheet(this, services, QStringLiteral("EURUSD"));

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

#include "features/forex/presentation/models/mt5_order_ticket_model.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;

namespace qv {

class Mt5DottedSummaryRow;
class Mt5PressableRow;
class Mt5PriceText;
class Mt5StepRow;
class ThemedLabel;

// Opens the ticket over the window of `context`; completes when it closes.
QCoro::Task<void> showMt5OrderTicketSheet(QWidget* context, ForexTerminalServices services,
                                          std::optional<QString> initialSymbol = std::nullopt);

// How the symbol picker's rows look: the ticket's compact rows with lines between
// them, or (the chart's) a symbol badge before each symbol and no lines.
struct Mt5SymbolPickerLook {
  bool badges = false;
  bool dividers = true;
};

// Opens the symbol picker over the window of `context`: the chosen symbol, or
// none when it is dismissed.
QCoro::Task<std::optional<QString>> showMt5SymbolPicker(QWidget* context, QList<ForexMarket> markets,
                                                        Mt5SymbolPickerLook look = {});

class Mt5OrderTicketSheet : public QWidget {
  Q_OBJECT
 public:
  Mt5OrderTicketSheet(ForexTerminalServices services, std::optional<QString> initialSymbol, QWidget* parent = nullptr);

  Mt5OrderTicketModel* model() const { return model_; }

  // What tests and the openers reach.
  Mt5PressableRow* header() const { return header_; }
  QComboBox* modeMenu() const { return modeMenu_; }
  QList<QAbstractButton*> lotSteps() const { return lotSteps_; }
  QWidget* lotsText() const { return lots_; }
  Mt5PriceText* bidText() const { return bid_; }
  Mt5PriceText* askText() const { return ask_; }
  Mt5StepRow* fieldRow(Mt5TicketField field) const;
  QLineEdit* fieldEdit(Mt5TicketField field) const;
  Mt5DottedSummaryRow* marginRow() const { return margin_; }
  QAbstractButton* sellButton() const { return sell_; }
  QAbstractButton* buyButton() const { return buy_; }
  QAbstractButton* placeButton() const { return place_; }
  // Runs the picker and applies its choice (the header's tap).
  QCoro::Task<void> pickSymbol();

 private:
  QWidget* buildHeader();
  QWidget* buildLotRow();
  QWidget* buildPriceRow();
  QWidget* buildActions();
  void render();
  void submit(const QString& side);
  void showNotice(const Mt5TicketNotice& notice);
  void close();

  Mt5OrderTicketModel* model_;
  Mt5PressableRow* header_ = nullptr;
  ThemedLabel* symbol_ = nullptr;
  ThemedLabel* name_ = nullptr;
  QComboBox* modeMenu_ = nullptr;
  QList<QAbstractButton*> lotSteps_;
  QWidget* lots_ = nullptr;
  Mt5PriceText* bid_ = nullptr;
  Mt5PriceText* ask_ = nullptr;
  std::array<Mt5StepRow*, 3> fields_{};
  Mt5DottedSummaryRow* margin_ = nullptr;
  QWidget* marketActions_ = nullptr;
  QAbstractButton* sell_ = nullptr;
  QAbstractButton* buy_ = nullptr;
  QAbstractButton* place_ = nullptr;
};

}  // namespace qv
