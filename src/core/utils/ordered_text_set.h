#pragma once
// An insertion-ordered set of texts that drops empty ones: the symbol and id lists
// sent to the socket keep their first occurrence in order.

#include <QSet>
#include <QStringList>

namespace qv {

class OrderedTextSet {
 public:
  // False when the text is empty or already held.
  bool add(const QString& text) {
    if (text.isEmpty() || members_.contains(text)) return false;
    members_.insert(text);
    items_.append(text);
    return true;
  }
  void addAll(const QStringList& texts) {
    for (const QString& text : texts) add(text);
  }
  bool contains(const QString& text) const { return members_.contains(text); }
  bool isEmpty() const { return items_.isEmpty(); }
  // Whether `texts` hold the same members, whatever their order and repeats.
  bool sameMembers(const QStringList& texts) const { return QSet<QString>(texts.cbegin(), texts.cend()) == members_; }
  const QStringList& items() const { return items_; }

 private:
  QSet<QString> members_;
  QStringList items_;
};

}  // namespace qv
