#pragma once
// The order ticket's state without its widgets: one symbol, an execution mode,
// the lots, the live quote with the direction of each side's last move, the
// three price fields as typed, the margin line, and the submit that checks the
// trade rules, sends the order once, enters it optimistically and asks the
// sheet to close.
//
//   Mt5OrderTicketModel ticket(services, QStringLiteral("EURUSD"));
//   ticket.stepLots(+0.1);
//   co_await ticket.submit(QStringLiteral("BUY"));   // notice() or closeRequested()

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <optional>

#include "features/forex/data/models/forex_market.h"
#include "features/forex/data/models/forex_price_tick.h"
#include "features/forex/presentation/models/forex_terminal_services.h"
#include "features/forex/presentation/services/forex_price_hub.h"

namespace qv {

class ForexRequestGate;

// The execution modes in the order of the mode menu.
enum class Mt5ExecMode { market, buyLimit, sellLimit, buyStop, sellStop };

struct Mt5ExecModeInfo {
  Mt5ExecMode mode;
  QString label;
  QString orderType;  // "MARKET", "LIMIT" or "STOP"
  QString side;       // "BUY" or "SELL"; empty for the market mode (the button decides)

  bool isPending() const { return !side.isEmpty(); }
  static const std::array<Mt5ExecModeInfo, 5>& all();
  static const Mt5ExecModeInfo& of(Mt5ExecMode mode);
};

// The lot range and step of a market.
struct Mt5LotLimits {
  double minimum = 0.01;
  double step = 0.01;
  double maximum = 100;

  static Mt5LotLimits of(const std::optional<ForexMarket>& market);
  // `lots` moved by `delta` onto the step grid from the minimum, within the range
  // and written with two decimals; unchanged when the range is empty.
  double stepped(double lots, double delta) const;
};

enum class Mt5TicketField { price, stopLoss, takeProfit };

// A message for the snack bar.
struct Mt5TicketNotice {
  QString message;
  bool failure = false;  // shown on red
  // Offered with "Try Again": the server cannot find the account right now, or
  // lists it as blocked.
  bool offersRetry = false;
  // Offered with the account choice: the server no longer lists the account chosen,
  // or lists it as blocked.
  bool offersAccountChoice = false;

  bool operator==(const Mt5TicketNotice&) const = default;
};

class Mt5OrderTicketModel : public QObject {
  Q_OBJECT
 public:
  static constexpr double kMinLots = 0.01;
  static constexpr double kMaxLots = 100;
  static inline const QString kNoAccount = QStringLiteral("Select an active trading account");
  // The quick lot steps in the order of the lot row.
  static constexpr std::array<double, 6> kLotSteps = {-0.5, -0.1, -0.01, 0.01, 0.1, 0.5};

  // `initialSymbol` when not blank, else the session's active symbol.
  Mt5OrderTicketModel(ForexTerminalServices services, const std::optional<QString>& initialSymbol,
                      QObject* parent = nullptr);
  ~Mt5OrderTicketModel() override;

  const ForexTerminalServices& services() const { return services_; }
  const QString& symbol() const { return symbol_; }
  std::optional<ForexMarket> market() const;
  // The market's display name; empty when it has none or it only repeats the symbol.
  QString displayName() const;
  int digits() const;
  Mt5ExecMode mode() const { return mode_; }
  const Mt5ExecModeInfo& modeInfo() const { return Mt5ExecModeInfo::of(mode_); }
  double lots() const { return lots_; }
  QString lotsText() const;
  Mt5LotLimits lotLimits() const { return Mt5LotLimits::of(market()); }
  const std::optional<ForexPriceTick>& tick() const { return tick_; }
  // The quote shown: the tick's side (its price when the side is missing); none
  // without a tick or a price above 0.
  std::optional<double> shownBid() const;
  std::optional<double> shownAsk() const;
  // The direction of the last change seen of each side; none until one is seen.
  QuoteMove bidMove() const { return bidMove_; }
  QuoteMove askMove() const { return askMove_; }

  // The fields as typed. Typing does not rebuild: the margin line takes a typed
  // price at the next rebuild.
  QString fieldText(Mt5TicketField field) const { return fields_[index(field)]; }
  void setFieldText(Mt5TicketField field, const QString& text) { fields_[index(field)] = text; }

  // Margin an order of the ticket's lots needs for `side` ("BUY" or "SELL"), in the
  // account's currency; none while the rate of the symbol's currency is not known.
  std::optional<double> requiredMargin(const QString& side) const;
  double freeMargin() const;
  // "12.34 / 10 000.00": the margin at the mode's side ("BUY" in the market mode),
  // "–" while it is not known, and the free margin.
  QString marginText() const;
  bool isBusy() const;
  ForexRequestGate* gate() const { return gate_; }

  // The symbols the picker offers: the quotes shown, else every market.
  QList<ForexMarket> pickerMarkets() const;

  void stepLots(double delta);
  void stepPrice(Mt5TicketField field, int direction);
  void selectMode(Mt5ExecMode mode);
  void pickSymbol(const QString& symbol);
  // Checks the trade rules and sends the order with `side` ("SELL" or "BUY" for the
  // market buttons; the mode's side for "PLACE"). Never fails.
  QCoro::Task<void> submit(QString side);
  // "Try Again" of a notice that offers it: the account is asked for again now.
  void retryAccount();

  // The part of an error a trader reads: after the last ":", trimmed.
  static QString failureText(const QString& error);

 signals:
  // The state changed: the sheet redraws.
  void changed();
  void notice(const qv::Mt5TicketNotice& notice);
  // The order went through: the sheet closes.
  void closeRequested();

 private:
  static int index(Mt5TicketField field) { return static_cast<int>(field); }
  void onPrices(const QList<ForexPriceChange>& changes);
  void follow(const QString& symbol);
  std::optional<double> fieldNumber(Mt5TicketField field) const;
  std::optional<double> positiveField(Mt5TicketField field) const;
  double marketPriceFor(const QString& side) const;

  ForexTerminalServices services_;
  ForexRequestGate* gate_;
  ForexPriceSubscription* prices_ = nullptr;
  QString symbol_;
  Mt5ExecMode mode_ = Mt5ExecMode::market;
  double lots_ = kMinLots;
  std::optional<ForexPriceTick> tick_;
  QuoteMove bidMove_ = QuoteMove::none;
  QuoteMove askMove_ = QuoteMove::none;
  std::array<QString, 3> fields_;
};

}  // namespace qv

Q_DECLARE_METATYPE(qv::Mt5TicketNotice)
