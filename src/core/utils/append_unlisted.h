#pragma once
// Paged lists grow by the items of a further page that they do not list yet, by
// id: an item published between two page reads pushes older ones into the next
// page, which then starts with one listed already.

#include <QList>
#include <QSet>
#include <QString>

namespace qv {

// Appends each item of `page` whose `id` is neither in `list` nor earlier in `page`.
template <class Item>
void appendUnlisted(QList<Item>& list, const QList<Item>& page) {
  QSet<QString> listed;
  listed.reserve(list.size() + page.size());
  for (const Item& item : list) listed.insert(item.id);
  for (const Item& item : page) {
    if (!listed.contains(item.id)) {
      listed.insert(item.id);
      list.append(item);
    }
  }
}

}  // namespace qv
