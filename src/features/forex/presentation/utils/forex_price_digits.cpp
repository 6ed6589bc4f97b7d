/*
 * Picks the decimals of a price from the market's precision or, without a usable one, from the
 * symbol's letters.
 */
#include "features/forex/presentation/utils/forex_price_digits.h"

#include <algorithm>

namespace qv {

int forexPriceDigits(const QString& symbol, std::optional<int> precision) {
  constexpr int kMaxDigits = 8;
  if (precision && *precision > 0) return std::min(*precision, kMaxDigits);
  QString s = symbol.toUpper();
  s.remove(u'/').remove(u'-').remove(u'_');
  // The order of these tests matters: XAUJPY matches here and gets 3, not the 2 of gold.
  if (s.contains(u"JPY")) return 3;
  if (s.startsWith(u"XAG")) return 3;
  if (s.startsWith(u"XAU")) return 2;
  if (s.startsWith(u"BTC") || s.startsWith(u"ETH")) return 2;
  return 5;
}

}  // namespace qv
