#pragma once
// The look of the bar above every identity verification page: 56 px on the
// page background with a hairline below, the title in the h5 style.

#include "core/widgets/back_app_bar.h"

namespace qv {

inline BackAppBarLook kycBarLook() {
  return {
      .margins = QMargins(8, 6, 16, 6), .spacing = 8, .buttonSize = 40, .tintInset = 0, .height = 56, .filled = true};
}

}  // namespace qv
