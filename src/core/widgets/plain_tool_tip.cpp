#include "core/widgets/plain_tool_tip.h"

#include <QString>
#include <QTextDocument>
#include <QWidget>

namespace qv {

QString plainToolTip(const QString& text) {
  if (text.isEmpty()) return text;
  // An escaped paragraph: the tooltip renders it as markup that shows the text itself.
  return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void setPlainToolTip(QWidget* widget, const QString& text) {
  widget->setToolTip(plainToolTip(text));
}

}  // namespace qv
