/*
 * Keeps the destination buttons in step with the current index: a click is reported through the
 * callback, and the mark moves when setCurrentIndex() is called.
 */
#include "features/home/presentation/widgets/home_nav_panel.h"

#include <QAbstractButton>

#include "core/theme/app_theme_host.h"

namespace qv {

HomeNavPanel::HomeNavPanel(QList<HomeTab> tabs, int currentIndex, std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), tabs_(std::move(tabs)), current_(currentIndex), onSelect_(std::move(onSelect)) {
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, qOverload<>(&QWidget::update));
}

void HomeNavPanel::addDestination(QAbstractButton* destination) {
  // The position in the list becomes the reported index, so subclasses must add their buttons in
  // tab order.
  const int index = int(destinations_.size());
  destinations_.append(destination);
  destination->setChecked(index == current_);
  connect(destination, &QAbstractButton::clicked, this, [this, index] {
    if (index != current_ && onSelect_) onSelect_(index);
  });
}

void HomeNavPanel::setCurrentIndex(int index) {
  // An index outside the list is accepted and unmarks all buttons.
  if (current_ == index) return;
  current_ = index;
  render();
}

void HomeNavPanel::render() {
  for (int i = 0; i < destinations_.size(); ++i) {
    destinations_[i]->setChecked(i == current_);
    destinations_[i]->update();
  }
}

}  // namespace qv
