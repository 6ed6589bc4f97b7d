/*
 * An event filter on the application turns the back keys and the mouse's back button into one
 * goBack call for the window of the widget that received the event. The visible overlay is tried
 * first, then the top page's marked button, then a plain pop. The event is swallowed only when
 * goBack returns true; otherwise it goes on to its widget.
 */
#include "core/widgets/back_navigation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "core/widgets/modal_overlay.h"
#include "core/widgets/page_stack.h"

namespace qv {

namespace {
constexpr const char* kBackProperty = "qvBackButton";

bool isBackKey(const QKeyEvent* key) {
  // The keypad flag is ignored, so Alt with the keypad's left arrow counts too.
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  return (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) ||
         (key->key() == Qt::Key_Left && mods == Qt::AltModifier);
}

ModalOverlay* topOverlay(QWidget* window) {
  ModalOverlay* top = nullptr;
  // Qt keeps child widgets in stacking order, so the last visible overlay is the topmost.
  for (ModalOverlay* overlay : window->findChildren<ModalOverlay*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (overlay->isVisible()) top = overlay;
  }
  return top;
}

QAbstractButton* backButtonOf(QWidget* page) {
  for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
    if (button->property(kBackProperty).toBool() && button->isVisible() && button->isEnabled()) return button;
  }
  return nullptr;
}
}  // namespace

void BackNavigation::install() {
  static BackNavigation* installed = nullptr;
  if (installed || !qApp) return;
  installed = new BackNavigation(qApp);
  qApp->installEventFilter(installed);
}

void BackNavigation::markBackButton(QWidget* button) {
  button->setProperty(kBackProperty, true);
}

bool BackNavigation::goBack(QWidget* window) {
  if (ModalOverlay* overlay = topOverlay(window)) {
    if (overlay->isDismissible()) overlay->dismiss();
    return true;  // a sheet that must be answered keeps the page where it is
  }
  PageStack* stack = PageStack::ofWindow(window);
  // The first page is never popped: at depth 1 the key stays available to the focused widget.
  if (!stack || stack->depth() <= 1) return false;
  if (QAbstractButton* back = backButtonOf(stack->top())) {
    back->click();
  } else {
    stack->pop();
  }
  return true;
}

bool BackNavigation::eventFilter(QObject* watched, QEvent* event) {
  bool back = false;
  if (event->type() == QEvent::KeyPress) {
    back = isBackKey(static_cast<QKeyEvent*>(event));
  } else if (event->type() == QEvent::MouseButtonPress) {
    back = static_cast<QMouseEvent*>(event)->button() == Qt::BackButton;
  }
  // Input events also pass through here for the native window object, which is not a widget; the
  // cast below needs one.
  if (!back || !watched->isWidgetType()) return false;
  if (!goBack(static_cast<QWidget*>(watched)->window())) return false;
  event->accept();
  return true;
}

}  // namespace qv
