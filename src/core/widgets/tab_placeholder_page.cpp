/*
 * Lays out a page as a column with its title on top and a stretch below, which setBody swaps for
 * real content.
 */
#include "core/widgets/tab_placeholder_page.h"

#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_breakpoints.h"
#include "core/widgets/themed_label.h"

namespace qv {

TabPlaceholderPage::TabPlaceholderPage(const QString& title, QWidget* parent) : QWidget(parent) {
  setObjectName(title);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(AppBreakpoints::pagePadding(this));
  column->addWidget(title_ = new ThemedLabel(title, &GlobalThemeExtensions::h4));
  title_->setAccessibleName(title);
  column->addStretch(1);
}

void TabPlaceholderPage::setBody(QWidget* body) {
  auto* column = static_cast<QVBoxLayout*>(layout());
  // Counts on the stretch still being the last item, so setBody is for one call per page. takeAt
  // hands over the item, hence the delete.
  delete column->takeAt(column->count() - 1);  // the stretch
  column->addWidget(body, 1);
}

QString TabPlaceholderPage::title() const {
  return title_->text();
}

void TabPlaceholderPage::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), GlobalThemeExtensions(this).background());
}

}  // namespace qv
