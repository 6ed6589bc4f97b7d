#pragma once
// A map that visits its keys in the order they were first added; replacing the
// value of a key keeps its place. Meant for the small maps the terminal shows in
// order (balances per account, statuses per market group, tickets by id).

#include <QHash>
#include <QList>
#include <optional>

namespace qv {

template <class K, class V>
class InsertionOrderedMap {
 public:
  // Replaces the value of a known key in its place, else appends the key.
  void insert(const K& key, const V& value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
      *it = value;
      return;
    }
    values_.insert(key, value);
    order_.append(key);
  }
  // True when an entry was removed.
  bool remove(const K& key) {
    if (values_.remove(key) == 0) return false;
    order_.removeOne(key);
    return true;
  }
  void clear() {
    values_.clear();
    order_.clear();
  }

  bool contains(const K& key) const { return values_.contains(key); }
  std::optional<V> value(const K& key) const {
    auto it = values_.constFind(key);
    if (it == values_.constEnd()) return std::nullopt;
    return *it;
  }
  const V* find(const K& key) const {
    auto it = values_.constFind(key);
    return it == values_.constEnd() ? nullptr : &*it;
  }
  qsizetype size() const { return order_.size(); }
  bool isEmpty() const { return order_.isEmpty(); }
  const QList<K>& keys() const { return order_; }
  QList<V> values() const {
    QList<V> out;
    out.reserve(order_.size());
    for (const K& key : order_) out.append(values_.value(key));
    return out;
  }

 private:
  QHash<K, V> values_;
  QList<K> order_;
};

}  // namespace qv
