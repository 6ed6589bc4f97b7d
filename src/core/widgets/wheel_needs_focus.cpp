/*
 * Puts one event filter on the whole application that acts on two events of drop-downs and spin
 * boxes. At Polish, which Qt sends before a widget is first shown, it takes away focus by wheel.
 * At Wheel it leaves a focused field alone; otherwise it sends a copy to the surrounding scroll
 * area and swallows the original.
 */
#include "core/widgets/wheel_needs_focus.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

#include "core/widgets/nearest_ancestor.h"

namespace qv {

namespace {

constexpr QLatin1StringView kWheelFilterName("qvWheelNeedsFocusFilter");

// Hands the wheel to the scroll area around `field`, as if the field were not there.
void scrollPastField(QWidget* field, const QWheelEvent& wheel) {
  QWidget* above = field->parentWidget();
  auto* area = above ? nearestAncestor<QAbstractScrollArea>(above) : nullptr;
  // Outside a scroll area the turn is simply dropped, as the filter still reports it handled.
  if (!area) return;
  QWidget* viewport = area->viewport();
  const QPointF global = wheel.globalPosition();
  QWheelEvent forwarded(viewport->mapFromGlobal(global), global, wheel.pixelDelta(), wheel.angleDelta(),
                        wheel.buttons(), wheel.modifiers(), wheel.phase(), wheel.inverted(), wheel.source(),
                        wheel.pointingDevice());
  forwarded.setTimestamp(wheel.timestamp());
  QCoreApplication::sendEvent(viewport, &forwarded);
}

class WheelNeedsFocusFilter final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::Polish) return false;
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!isWheelSensitiveField(widget)) return false;
    // WheelFocus includes all the bits of StrongFocus, so the full mask is compared; a field with
    // a weaker policy such as NoFocus keeps it.
    if (type == QEvent::Polish) {
      // Qt gives these fields the focus on a wheel turn before they see it.
      if ((widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
      return false;
    }
    if (widget->hasFocus()) return false;
    scrollPastField(widget, *static_cast<QWheelEvent*>(event));
    // Qt ends delivery only when the event is both filtered and accepted; otherwise it would go on
    // to the parents and scroll the page twice.
    event->accept();
    return true;
  }
};

}  // namespace

bool isWheelSensitiveField(const QWidget* widget) {
  return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

void wheelChangesOnlyFocusedFields(QCoreApplication& app) {
  if (app.findChild<QObject*>(kWheelFilterName, Qt::FindDirectChildrenOnly)) return;
  auto* filter = new WheelNeedsFocusFilter(&app);
  filter->setObjectName(kWheelFilterName);
  app.installEventFilter(filter);
}

}  // namespace qv
