#pragma once
// The trade tab: open positions and pending orders.

#include "core/widgets/tab_placeholder_page.h"

namespace qv {

class ForexTradeBookPage : public TabPlaceholderPage {
  Q_OBJECT
 public:
  explicit ForexTradeBookPage(QWidget* parent = nullptr);
};

}  // namespace qv
