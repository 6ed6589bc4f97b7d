#pragma once
// The look of the bar at the top of the funding pages pushed above the shell:
// 56 px on the page background with a hairline below, a bold 16 px title with an
// optional line under it.

#include "core/widgets/back_app_bar.h"

namespace qv {

// `leadingIcon` "close" for a page that is left rather than gone back from.
BackAppBarLook fundingBarLook(const QString& leadingIcon = QStringLiteral("arrow_back"),
                              const QString& leadingTooltip = QStringLiteral("Back"));

}  // namespace qv
