#pragma once
// The page stack of a window, standing for a navigator: the first page stays at
// the bottom, pages pushed above it cover it until popped. A pushed page may
// give back a value when popped:
//
//   PageStack::of(this)->push(new LedgerDetailPage(entry));
//   bool submitted = (co_await PageStack::of(this)->pushForResult<bool>(new KycFormPage)).value_or(false);
//   // inside the pushed page:
//   PageStack::of(this)->pop(true);

#include <QHash>
#include <QStackedWidget>
#include <any>
#include <memory>

#include "core/widgets/completion.h"

namespace qv {

class PageStack : public QStackedWidget {
  Q_OBJECT
 public:
  // The stack owns `firstPage` and every pushed page.
  explicit PageStack(QWidget* firstPage, QWidget* parent = nullptr);
  ~PageStack() override;

  void push(QWidget* page);
  template <class T>
  QCoro::Task<std::optional<T>> pushForResult(QWidget* page) {
    push(page);
    return awaitCompletion<T>(completions_.value(page));
  }
  // Removes the top page, which gives back `result`; false at the first page.
  bool pop(std::any result = {});
  // Removes every page above the first one (each gives back none).
  void popToFirst();

  int depth() const { return count(); }
  QWidget* top() const { return currentWidget(); }
  QWidget* first() const { return widget(0); }

  // The nearest stack holding `widget`, if any.
  static PageStack* of(const QWidget* widget);
  // The outermost stack of `window`, the one pages are pushed on; a shown one
  // before a hidden one (a window may keep the signed-out screens' stack aside).
  static PageStack* ofWindow(const QWidget* window);
  // Pops the stack holding `page` when `page` is its top page or inside it (a page
  // closing itself); nothing when the page already left or another lies above it.
  static void popFrom(const QWidget* page);

 signals:
  void pagesChanged();

 private:
  void removeTop(std::any result);

  QHash<QWidget*, std::shared_ptr<Completion>> completions_;
};

}  // namespace qv
