#pragma once
// The session's held positions kept beside their index (id -> row), changed at the
// cost of the change rather than of the book.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <algorithm>

#include "features/forex/data/models/forex_position.h"
#include "features/forex/data/models/forex_positions_change.h"

namespace qv {

// Drops the held positions with `ids` and renumbers only the rows after the first
// one dropped: closing one of the newest positions costs next to nothing. Each
// record dropped goes into `change`.
inline void dropHeldPositions(QList<ForexPosition>& held, QHash<QString, qsizetype>& index, const QSet<QString>& ids,
                              ForexPositionsChange& change) {
  qsizetype first = held.size();
  for (const QString& id : ids) {
    if (const auto it = index.constFind(id); it != index.cend()) {
      first = std::min(first, *it);
      index.erase(it);
    }
  }
  if (first == held.size()) return;
  const auto kept = std::remove_if(held.begin() + first, held.end(), [&](const ForexPosition& p) {
    if (!ids.contains(p.id)) return false;
    change.dropped(p);
    return true;
  });
  held.erase(kept, held.end());
  for (qsizetype i = held.size() - 1; i >= first; --i) index.insert(held[i].id, i);
}

}  // namespace qv
