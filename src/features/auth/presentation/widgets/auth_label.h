#pragma once
// Plain text in a fixed style of the signed-out screens (they do not follow the
// user's theme, so their texts do not use theme styles).

#include <QLabel>

#include "core/theme/app_fonts.h"

namespace qv {

class AuthLabel : public QLabel {
  Q_OBJECT
 public:
  AuthLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);

  void setTextStyle(const TextStyle& style);
  const TextStyle& textStyle() const { return style_; }

 private:
  TextStyle style_;
};

}  // namespace qv
