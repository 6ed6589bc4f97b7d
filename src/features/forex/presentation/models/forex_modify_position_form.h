#pragma once
// What the modify-position sheet shows and reads, apart from its widgets: the
// header texts, one pip of the position's market, stepping a level by pips and
// reading the two level fields when the user confirms. The sheet hands it the
// position with its live price and profit, so steps and checks start from the
// price on screen.

#include <QString>
#include <expected>
#include <optional>

#include "features/forex/data/models/forex_position.h"

namespace qv {

// The levels the user confirmed; none means that level is not set.
struct ForexModifyLevels {
  std::optional<double> sl;
  std::optional<double> tp;
  bool operator==(const ForexModifyLevels&) const = default;
};

class ForexModifyPositionForm {
 public:
  // Shown under a field whose text is not a positive price.
  static inline const QString kInvalidLevel = QStringLiteral("Enter a price above 0, or clear the field");

  // What "MODIFY" found: the levels, or the error under each field that holds no price.
  struct Submission {
    std::optional<ForexModifyLevels> levels;
    std::optional<QString> stopLossError;
    std::optional<QString> takeProfitError;
  };

  ForexModifyPositionForm(ForexPosition position, std::optional<int> precision);

  const ForexPosition& position() const { return position_; }
  // The same position with new live figures (price, profit).
  void setPosition(ForexPosition position) { position_ = std::move(position); }
  int digits() const { return digits_; }
  double pip() const { return pip_; }
  // The current price, or the entry price when there is none.
  double referencePrice() const;

  // The starting texts: the level with the market's decimals when above 0, else empty.
  QString initialStopLossText() const { return levelText(position_.stopLossPrice); }
  QString initialTakeProfitText() const { return levelText(position_.takeProfitPrice); }

  // The field text moved by `steps` pips from its price (from the reference price
  // when it holds none), never below 0, with the market's decimals.
  QString stepped(const QString& text, int steps) const;

  // "Modify EURUSD, "
  QString title() const;
  // "buy 0.10"
  QString sideText() const;
  // "#ticket  ·  entry → current"
  QString detailText() const;
  // The profit as money; 0 when unknown.
  QString profitText() const;
  bool isBuy() const { return position_.isBuy(); }
  bool isProfitUp() const { return position_.profit.value_or(0) >= 0; }

  // An empty text is no level; a positive price is that level; anything else is an error.
  static std::expected<std::optional<double>, QString> readLevel(const QString& text);
  static Submission submit(const QString& stopLossText, const QString& takeProfitText);
  // `submit`, and a level on the wrong side of the current price (the server
  // refuses it: a buy's stop goes below the bid and its target above, a sell's the
  // other way round) is an error under its field.
  Submission confirm(const QString& stopLossText, const QString& takeProfitText) const;

 private:
  QString levelText(std::optional<double> level) const;
  std::optional<QString> wrongSide(bool stopLoss, std::optional<double> level) const;

  ForexPosition position_;
  std::optional<int> precision_;
  int digits_;
  double pip_;
};

}  // namespace qv
