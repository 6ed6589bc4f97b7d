#pragma once
// The quotes tab: the live watchlist of the active account.

#include "core/widgets/tab_placeholder_page.h"

namespace qv {

class ForexQuotesPage : public TabPlaceholderPage {
  Q_OBJECT
 public:
  explicit ForexQuotesPage(QWidget* parent = nullptr);
};

}  // namespace qv
