/*
 * Works out the pip step of a price field and reads the number typed in it.
 */
#include "features/forex/presentation/utils/forex_price_input.h"

#include <cmath>

namespace qv {

double forexPipFor(int digits) {
  const double last = std::pow(10.0, -digits);
  return digits >= 4 ? last * 10 : last;
}

std::optional<double> readForexNumber(const QString& text) {
  QString s = text.trimmed();
  // A text with both marks is refused: "1,234.5" becomes "1.234.5", which does not parse.
  s.replace(u',', u'.');
  if (s.isEmpty()) return std::nullopt;
  bool ok = false;
  const double v = s.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace qv
