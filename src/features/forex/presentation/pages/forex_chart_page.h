#pragma once
// The chart tab: candlesticks of the active symbol.

#include "core/widgets/tab_placeholder_page.h"

namespace qv {

class ForexChartPage : public TabPlaceholderPage {
  Q_OBJECT
 public:
  explicit ForexChartPage(QWidget* parent = nullptr);
};

}  // namespace qv
