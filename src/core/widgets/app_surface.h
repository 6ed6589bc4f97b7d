#pragma once
// A generic surface: a fill (default card background) with rounded corners and
// a 1-wide border, padded content, optional tap action and accessible label.

#include "core/widgets/ink_surface.h"

namespace qv {

class AppSurface : public InkSurface {
  Q_OBJECT
 public:
  explicit AppSurface(QWidget* content = nullptr, QMargins padding = QMargins(16, 16, 16, 16), qreal radius = 8,
                      QWidget* parent = nullptr);

  // Read as one node by assistive technology; "button" in its description when tappable.
  void setSemanticLabel(const QString& label);
  void setOnTap(std::function<void()> onTap);

 protected:
  QColor defaultBorder(const GlobalThemeExtensions& t) const override;
};

}  // namespace qv
