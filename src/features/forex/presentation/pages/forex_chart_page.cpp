#include "features/forex/presentation/pages/forex_chart_page.h"

namespace qv {

ForexChartPage::ForexChartPage(QWidget* parent) : TabPlaceholderPage(QStringLiteral("Chart"), parent) {}

}  // namespace qv
