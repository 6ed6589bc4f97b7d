#include "core/widgets/modal_overlay.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/widgets/nearest_ancestor.h"
#include "core/widgets/stray_press_guard.h"
#include "core/widgets/themed_label.h"

namespace qv {

ModalOverlay::ModalOverlay(QWidget* anyWidgetInWindow) : QWidget(anyWidgetInWindow->window()) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_NoMousePropagation);
  // The second press of the double click that opened it does not dismiss it.
  guardAgainstStrayPresses(this);
  parentWidget()->installEventFilter(this);
  setGeometry(parentWidget()->rect());
}

ModalOverlay::~ModalOverlay() {
  // A window closed under an open overlay dismisses it.
  completion_->finish({});
}

void ModalOverlay::present() {
  // Content built before it joined the window took the app-wide theme; a window
  // whose root has a theme of its own (the signed-out pages) wants that one.
  for (ThemedLabel* label : findChildren<ThemedLabel*>()) label->refreshStyle();
  setGeometry(parentWidget()->rect());
  layoutPanel();
  show();
  raise();
  setFocus(Qt::OtherFocusReason);
}

void ModalOverlay::complete(std::any value) {
  if (completion_->isDone()) return;
  hide();
  completion_->finish(std::move(value));
  emit closed();
  deleteLater();
}

ModalOverlay* ModalOverlay::containing(const QWidget* widget) {
  return nearestAncestor<ModalOverlay>(widget);
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void ModalOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutPanel();
}

void ModalOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 138));  // black at 54 %
}

void ModalOverlay::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (dismissible_ && !panel()->geometry().contains(event->position().toPoint())) dismiss();
}

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (dismissible_) dismiss();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace qv
