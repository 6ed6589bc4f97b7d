/*
 * Upper-cases a title once, at construction, and styles it from whichever theme the style function
 * is handed.
 */
#include "core/widgets/qv_section_header.h"

namespace qv {

QvSectionHeader::QvSectionHeader(const QString& title, QMargins padding, QWidget* parent)
    : ThemedLabel(
          title.toUpper(),
          [](const GlobalThemeExtensions& t) {
            return t.textTheme().labelSmall.withSize(11).withWeight(700).withLetterSpacing(1.1).withColor(
                t.textTertiary());
          },
          parent) {
  setContentsMargins(padding);
  // Takes spare width but keeps the height of its size hint.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

}  // namespace qv
