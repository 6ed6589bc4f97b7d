#include "features/forex/presentation/pages/forex_history_page.h"

namespace qv {

ForexHistoryPage::ForexHistoryPage(QWidget* parent) : TabPlaceholderPage(QStringLiteral("History"), parent) {}

}  // namespace qv
