#pragma once
// Tooltips holding outside text (a ticket's subject, a user's name). Qt shows a
// tooltip as rich text whenever it looks like markup, so "<b>" or "<img>" from
// the backend would render; these helpers keep such text literal.

class QString;
class QWidget;

namespace qv {

// `text` as a tooltip that shows it character for character.
QString plainToolTip(const QString& text);
// Sets `text` as the tooltip of `widget`, shown as plain text.
void setPlainToolTip(QWidget* widget, const QString& text);

}  // namespace qv
