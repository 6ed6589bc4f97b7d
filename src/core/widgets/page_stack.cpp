#include "core/widgets/page_stack.h"

#include "core/widgets/back_navigation.h"
#include "core/widgets/nearest_ancestor.h"

namespace qv {

PageStack::PageStack(QWidget* firstPage, QWidget* parent) : QStackedWidget(parent) {
  BackNavigation::install();
  firstPage->setAutoFillBackground(true);
  addWidget(firstPage);
}

PageStack::~PageStack() {
  // Pages die with the stack: each gives back none.
  for (auto it = completions_.begin(); it != completions_.end(); ++it) {
    disconnect(it.key(), &QObject::destroyed, this, nullptr);
    it.value()->finish({});
  }
}

void PageStack::push(QWidget* page) {
  page->setAutoFillBackground(true);
  completions_.insert(page, std::make_shared<Completion>());
  // A page deleted by someone else counts as popped without a value.
  connect(page, &QObject::destroyed, this, [this, page] {
    if (auto c = completions_.take(page)) c->finish({});
    emit pagesChanged();
  });
  addWidget(page);
  setCurrentWidget(page);
  emit pagesChanged();
}

bool PageStack::pop(std::any result) {
  if (count() <= 1) return false;
  removeTop(std::move(result));
  emit pagesChanged();
  return true;
}

void PageStack::popToFirst() {
  if (count() <= 1) return;
  while (count() > 1) removeTop({});
  emit pagesChanged();
}

void PageStack::removeTop(std::any result) {
  QWidget* page = widget(count() - 1);
  removeWidget(page);
  setCurrentIndex(count() - 1);
  disconnect(page, &QObject::destroyed, this, nullptr);
  page->hide();
  page->deleteLater();
  if (auto c = completions_.take(page)) c->finish(std::move(result));
}

PageStack* PageStack::of(const QWidget* widget) {
  return nearestAncestor<PageStack>(widget);
}

PageStack* PageStack::ofWindow(const QWidget* window) {
  PageStack* hidden = nullptr;
  for (PageStack* stack : window->findChildren<PageStack*>()) {
    if (of(stack->parentWidget())) continue;
    if (stack->isVisible()) return stack;
    if (!hidden) hidden = stack;
  }
  return hidden;
}

void PageStack::popFrom(const QWidget* page) {
  PageStack* stack = of(page);
  if (!stack || stack->count() <= 1) return;
  // Only the page on top goes: one already popped (a save answering after the
  // trader went back) or one under another page leaves the stack as it is.
  const QWidget* top = stack->widget(stack->count() - 1);
  if (page == top || top->isAncestorOf(page)) stack->pop();
}

}  // namespace qv
