#include "core/widgets/stray_press_guard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>
#include <cmath>

namespace qv {

namespace {

const char* const kGuardedProperty = "qvStrayPressGuarded";

// Watches every press of the application (an application event filter sees a
// press before the widget does) and judges each new one against the one before.
class StrayPressWatch : public QObject {
 public:
  static StrayPressWatch& instance() {
    static StrayPressWatch* watch = [] {
      auto* made = new StrayPressWatch(qApp);
      qApp->installEventFilter(made);
      return made;
    }();
    return *watch;
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) return false;
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget) return false;  // the window's own copy of the event comes first
    const auto* press = static_cast<QMouseEvent*>(event);
    // The same press handed on to a parent, or the double-click event that follows
    // it, keeps the judgement made when it first arrived.
    const bool samePress = last_.seen && press->timestamp() == last_.timestamp && press->button() == last_.button &&
                           press->globalPosition() == last_.at;
    if (!samePress) judge(*press, widget);
    return last_.stray && widget->property(kGuardedProperty).toBool();
  }

 private:
  using QObject::QObject;

  struct Press {
    bool seen = false;
    quint64 timestamp = 0;
    Qt::MouseButton button = Qt::NoButton;
    QPointF at;
    QPointer<QWidget> receiver;
    bool stray = false;
  };

  void judge(const QMouseEvent& press, QWidget* receiver) {
    const QStyleHints* hints = QGuiApplication::styleHints();
    const bool soon = last_.seen && press.timestamp() >= last_.timestamp &&
                      press.timestamp() - last_.timestamp < quint64(hints->mouseDoubleClickInterval());
    const QPointF moved = press.globalPosition() - last_.at;
    const bool near = std::abs(moved.x()) <= hints->mouseDoubleClickDistance() &&
                      std::abs(moved.y()) <= hints->mouseDoubleClickDistance();
    const bool stray = soon && near && press.button() == last_.button && last_.receiver != receiver;
    last_ = {true, press.timestamp(), press.button(), press.globalPosition(), receiver, stray};
  }

  Press last_;
};

}  // namespace

void guardAgainstStrayPresses(QWidget* widget) {
  if (!widget) return;
  StrayPressWatch::instance();
  widget->setProperty(kGuardedProperty, true);
}

}  // namespace qv
