#pragma once
// The back action of every pushed page and sheet: Escape, Alt+Left and the
// mouse's back button close the open sheet or dialog (when it may be
// dismissed), else press the top page's back control, so the page's own leave
// rules apply (a page that asks first asks), else pop the page. The first page
// stack of an application installs it.

#include <QObject>

class QWidget;

namespace qv {

class BackNavigation : public QObject {
  Q_OBJECT
 public:
  // Installs the back action on the application once.
  static void install();
  // Marks `button` as its page's back control: the back action presses it.
  static void markBackButton(QWidget* button);
  // Goes back one step in `window`; false when there is nothing to go back from.
  static bool goBack(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};

}  // namespace qv
