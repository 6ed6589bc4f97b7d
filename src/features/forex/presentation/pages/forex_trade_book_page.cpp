#include "features/forex/presentation/pages/forex_trade_book_page.h"

namespace qv {

ForexTradeBookPage::ForexTradeBookPage(QWidget* parent) : TabPlaceholderPage(QStringLiteral("Trade"), parent) {}

}  // namespace qv
