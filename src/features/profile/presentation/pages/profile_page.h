#pragma once
// The profile tab: the user, the account figures and the way to settings.

#include "core/widgets/tab_placeholder_page.h"

namespace qv {

class ProfilePage : public TabPlaceholderPage {
  Q_OBJECT
 public:
  explicit ProfilePage(QWidget* parent = nullptr);
};

}  // namespace qv
