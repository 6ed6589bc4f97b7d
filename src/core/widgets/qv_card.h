#pragma once
// A card: card-background fill, a border (default the theme's border colour),
// 16 rounded corners, padded content, optional tap action.

#include "core/widgets/ink_surface.h"

namespace qv {

class QvCard : public InkSurface {
  Q_OBJECT
 public:
  explicit QvCard(QWidget* content = nullptr, QMargins padding = QMargins(16, 16, 16, 16), QWidget* parent = nullptr);
};

}  // namespace qv
