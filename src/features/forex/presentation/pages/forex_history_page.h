#pragma once
// The history tab: positions, orders, deals and funds.

#include "core/widgets/tab_placeholder_page.h"

namespace qv {

class ForexHistoryPage : public TabPlaceholderPage {
  Q_OBJECT
 public:
  explicit ForexHistoryPage(QWidget* parent = nullptr);
};

}  // namespace qv
