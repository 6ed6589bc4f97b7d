/*
 * Turns an open position into the texts of a modify form, and turns the two typed level texts back
 * into levels or field errors. confirm() runs submit(), which parses both fields through
 * readLevel(), and then holds the parsed levels against the position's current price with
 * wrongSide(). Stepping and formatting share the decimals and pip fixed at construction, while
 * price and profit come from the position held at the time of the call.
 */
#include "features/forex/presentation/models/forex_modify_position_form.h"

#include <cmath>

#include "features/forex/presentation/utils/forex_price_digits.h"
#include "features/forex/presentation/utils/forex_price_input.h"
#include "features/forex/presentation/utils/mt5_formatters.h"

namespace qv {

// The initialisers rely on the members' declaration order: digits_ takes the symbol from
// position_, since the parameter is already moved from, and pip_ needs digits_.
ForexModifyPositionForm::ForexModifyPositionForm(ForexPosition position, std::optional<int> precision)
    : position_(std::move(position)),
      precision_(precision),
      digits_(forexPriceDigits(position_.symbol, precision)),
      pip_(forexPipFor(digits_)) {}

double ForexModifyPositionForm::referencePrice() const {
  return position_.currentPrice.value_or(position_.entryPrice);
}

std::expected<std::optional<double>, QString> ForexModifyPositionForm::readLevel(const QString& text) {
  if (text.trimmed().isEmpty()) return std::optional<double>();
  const std::optional<double> v = readForexNumber(text);
  // A typo must not read as "no level": that would remove a level the position has.
  if (!v || *v <= 0) return std::unexpected(kInvalidLevel);
  return v;
}

ForexModifyPositionForm::Submission ForexModifyPositionForm::submit(const QString& stopLossText,
                                                                    const QString& takeProfitText) {
  const auto sl = readLevel(stopLossText);
  const auto tp = readLevel(takeProfitText);
  Submission out;
  if (!sl) out.stopLossError = sl.error();
  if (!tp) out.takeProfitError = tp.error();
  // One unreadable field withholds both levels, so a caller gets a complete pair or none.
  if (sl && tp) out.levels = ForexModifyLevels{.sl = *sl, .tp = *tp};
  return out;
}

ForexModifyPositionForm::Submission ForexModifyPositionForm::confirm(const QString& stopLossText,
                                                                     const QString& takeProfitText) const {
  Submission out = submit(stopLossText, takeProfitText);
  if (!out.levels) return out;
  out.stopLossError = wrongSide(true, out.levels->sl);
  out.takeProfitError = wrongSide(false, out.levels->tp);
  if (out.stopLossError || out.takeProfitError) out.levels.reset();
  return out;
}

std::optional<QString> ForexModifyPositionForm::wrongSide(bool stopLoss, std::optional<double> level) const {
  const std::optional<double> price = position_.currentPrice;
  // Without a positive current price there is nothing to compare with, so the level passes.
  if (!level || !price || !(*price > 0)) return std::nullopt;
  // True for a buy's stop and a sell's target. The comparisons are strict: for a buy at 1.1000 a
  // stop of 1.0950 passes, while 1.1000 itself is refused.
  const bool below = stopLoss == isBuy();
  if (below ? *level < *price : *level > *price) return std::nullopt;
  return (below ? QStringLiteral("Must be below the current price ")
                : QStringLiteral("Must be above the current price ")) +
         formatMt5Price(*price, position_.symbol, precision_);
}

QString ForexModifyPositionForm::stepped(const QString& text, int steps) const {
  std::optional<double> v = readForexNumber(text);
  if (!v || *v <= 0) v = referencePrice();
  // With a pip of 0.0001 and 5 digits, "1.10000" moved by -3 steps becomes "1.09970".
  const double moved = std::max(0.0, *v + steps * pip_);
  return QString::number(moved, 'f', digits_);
}

QString ForexModifyPositionForm::levelText(std::optional<double> level) const {
  if (!level || !std::isfinite(*level) || *level <= 0) return {};
  return QString::number(*level, 'f', digits_);
}

QString ForexModifyPositionForm::title() const {
  return QStringLiteral("Modify ") + position_.symbol + QStringLiteral(", ");
}

QString ForexModifyPositionForm::sideText() const {
  return position_.side.toLower() + u' ' + formatMt5Lots(position_.lots);
}

QString ForexModifyPositionForm::detailText() const {
  return formatMt5Ticket(position_.id) + QStringLiteral("  \u00B7  ") +
         formatMt5Price(position_.entryPrice, position_.symbol, precision_) + QStringLiteral(" \u2192 ") +
         formatMt5Price(position_.currentPrice, position_.symbol, precision_);
}

QString ForexModifyPositionForm::profitText() const {
  return formatMt5Money(position_.profit.value_or(0));
}

}  // namespace qv
