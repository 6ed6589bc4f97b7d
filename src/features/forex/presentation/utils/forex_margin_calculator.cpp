#include "features/forex/presentation/utils/forex_margin_calculator.h"

#include <cmath>

namespace qv {

namespace {

// Upper-cased, keeping only A-Z and 0-9.
QString alphanumericSymbol(const QString& symbol) {
  QString out;
  for (QChar c : symbol.toUpper()) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) out.append(c);
  }
  return out;
}

}  // namespace

std::optional<double> ForexMarginCalculator::calculate(int leverage, const QString& symbol,
                                                       const ForexCurrencyRate& toAccount, double contractSize,
                                                       double lots, double price) {
  // Written with negated comparisons so NaN inputs also give 0.
  if (!(lots > 0) || !(price > 0) || leverage <= 0 || !(contractSize > 0)) return 0.0;

  const QString s = alphanumericSymbol(symbol);
  const bool usdBase = s.startsWith(u"USD") && s.size() >= 6;
  const QString quote = s.size() == 6 ? s.right(3) : QStringLiteral("USD");

  // The margin of a USD-based pair is its lots in US dollars: the price plays no
  // part. Any other symbol's is its value in its quote currency.
  const QString currency = usdBase ? QStringLiteral("USD") : quote;
  const std::optional<double> rate = toAccount ? toAccount(currency) : std::nullopt;
  if (!rate || !std::isfinite(*rate) || !(*rate > 0)) return std::nullopt;
  double m = usdBase ? lots * contractSize : lots * price * contractSize;
  m = m * *rate / leverage;
  if (!std::isfinite(m) || m <= 0) return 0.0;
  return QString::number(m, 'f', 2).toDouble();
}

}  // namespace qv
