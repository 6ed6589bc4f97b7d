#include "features/forex/presentation/pages/forex_quotes_page.h"

namespace qv {

ForexQuotesPage::ForexQuotesPage(QWidget* parent) : TabPlaceholderPage(QStringLiteral("Quotes"), parent) {}

}  // namespace qv
