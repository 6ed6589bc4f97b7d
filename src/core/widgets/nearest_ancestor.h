#pragma once

#include <QWidget>

namespace qv {

// `widget` itself or its nearest parent of type T, if any.
template <class T>
T* nearestAncestor(const QWidget* widget) {
  for (QWidget* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
    if (auto* found = qobject_cast<T*>(w)) return found;
  }
  return nullptr;
}

}  // namespace qv
