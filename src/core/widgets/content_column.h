#pragma once
// Forms and reading pages keep one column of one width in wide windows: at
// most kContentMaxWidth wide and centred, so fields and text lines do not
// stretch across a 1,400 px window.

class QWidget;

namespace qv {

inline constexpr int kContentMaxWidth = 760;

// `column` centred and at most `maxWidth` wide, in a holder that takes the
// whole width (the space beside the column stays empty).
QWidget* centredContentColumn(QWidget* column, int maxWidth = kContentMaxWidth);

}  // namespace qv
