#pragma once
// What changed in the session's open positions since it last published them, so a
// listener that keeps figures over the book follows a fill, a close or a push at
// the cost of the change instead of reading the whole list again.

#include <QList>

#include "features/forex/data/models/forex_position.h"

namespace qv {

struct ForexPositionsChange {
  // Revisions of the held list: the change leads from `from` to `to`. A listener
  // whose figures stand at another revision than `from` reads the whole list.
  quint64 from = 0;
  quint64 to = 0;
  // The whole list was replaced (a refresh, a restore, a sign-out): read it again.
  bool everything = false;
  // Records that left the list, as they were; a record changed in place is here
  // in its old form and in `added` in its new one.
  QList<ForexPosition> removed;
  // Records that came into the list, as they are now. Apply these first, then
  // `removed`: one opened and closed within the change is then in both.
  QList<ForexPosition> added;

  void replacedAll() {
    everything = true;
    removed.clear();
    added.clear();
    ++to;
  }
  void dropped(const ForexPosition& position) {
    if (!everything) removed.append(position);
    ++to;
  }
  void took(const ForexPosition& position) {
    if (!everything) added.append(position);
    ++to;
  }
  void replaced(const ForexPosition& before, const ForexPosition& now) {
    dropped(before);
    took(now);
  }
  // Takes on `later`, a change counted from 0 that follows this one.
  void append(ForexPositionsChange later) {
    if (!everything) {
      removed.append(std::move(later.removed));
      added.append(std::move(later.added));
    }
    to += later.to - later.from;
  }
  // The next change starts where this one ends.
  void restart() {
    from = to;
    everything = false;
    removed.clear();
    added.clear();
  }
};

}  // namespace qv
