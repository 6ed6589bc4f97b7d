#include "features/profile/presentation/pages/profile_page.h"

namespace qv {

ProfilePage::ProfilePage(QWidget* parent) : TabPlaceholderPage(QStringLiteral("Profile"), parent) {}

}  // namespace qv
