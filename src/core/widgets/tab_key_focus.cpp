#include "core/widgets/tab_key_focus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

namespace qv {

namespace {

// Sees each press before its receiver does (an application event filter), so the
// focus a Tab moves arrives while the Tab is still the last press.
class TabKeyWatch : public QObject {
 public:
  static TabKeyWatch& instance() {
    static TabKeyWatch* watch = [] {
      auto* made = new TabKeyWatch(qApp);
      qApp->installEventFilter(made);
      return made;
    }();
    return *watch;
  }
  bool lastPressWasTab() const { return tab_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        tab_ = key == Qt::Key_Tab || key == Qt::Key_Backtab;
        break;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        tab_ = false;
        break;
      default:
        break;
    }
    return false;
  }

 private:
  using QObject::QObject;
  bool tab_ = false;
};

}  // namespace

void watchTabKeyFocus() {
  TabKeyWatch::instance();
}

bool focusCameByTabKey(const QFocusEvent* event) {
  const bool tabReason = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
  return tabReason && TabKeyWatch::instance().lastPressWasTab();
}

}  // namespace qv
