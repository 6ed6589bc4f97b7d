#include "features/forex/data/services/forex_push_merge.h"

#include <QSet>
#include <algorithm>

#include "features/forex/data/services/forex_held_positions.h"
#include "features/forex/data/services/forex_session.h"

namespace qv {

namespace {

std::function<void()>& pushMergeProbe() {
  static std::function<void()> probe;
  return probe;
}

bool samePlacement(const ForexPosition& a, const ForexPosition& b) {
  return a.entryPrice == b.entryPrice && a.stopLossPrice == b.stopLossPrice && a.takeProfitPrice == b.takeProfitPrice &&
         a.lots == b.lots;
}

void indexHeld(ForexHeldPositions& held) {
  if (held.indexed) return;
  held.index.clear();
  held.index.reserve(held.positions.size());
  // The first of a repeated id, as a search from the front would find it.
  for (qsizetype i = held.positions.size() - 1; i >= 0; --i) held.index.insert(held.positions.at(i).id, i);
  held.indexed = true;
}

// Whether a pushed position goes into the held list.
bool takes(const ForexHeldPositions& held, const ForexPosition& p) {
  const bool unnamed = !p.accountId || p.accountId->isEmpty();
  return unnamed ? held.takesUnnamed : positionBelongsTo(p, held.account);
}

// Most pushes repeat what is held: told apart without copying anything.
bool changesHeld(const ForexHeldPositions& held, const QList<ForexPosition>& pushed) {
  for (const ForexPosition& p : pushed) {
    if (!takes(held, p)) continue;
    const auto it = held.index.constFind(p.id);
    const ForexPosition* known = it == held.index.cend() ? nullptr : &held.positions.at(*it);
    if (p.isLiveOpen() ? !known || !samePlacement(*known, p) : known != nullptr) return true;
  }
  return false;
}

bool namesEveryHeld(const QList<ForexPosition>& held, const QList<ForexPosition>& pushed) {
  if (pushed.size() < held.size()) return false;
  QSet<QString> ids;
  ids.reserve(pushed.size());
  for (const ForexPosition& p : pushed) ids.insert(p.id);
  return std::all_of(held.cbegin(), held.cend(), [&](const ForexPosition& p) { return ids.contains(p.id); });
}

}  // namespace

void setPushMergeProbeForTesting(std::function<void()> probe) {
  pushMergeProbe() = std::move(probe);
}

ForexPushMerge mergePushedPositions(ForexHeldPositions held, const QList<ForexPosition>& pushed) {
  if (pushMergeProbe()) pushMergeProbe()();
  indexHeld(held);
  ForexPushMerge out;
  out.revision = held.revision;
  out.account = held.account;
  out.takesUnnamed = held.takesUnnamed;
  if (pushed.isEmpty() || !changesHeld(held, pushed)) {
    out.repeated = !pushed.isEmpty() && namesEveryHeld(held.positions, pushed);
    out.positions = std::move(held.positions);
    out.index = std::move(held.index);
    return out;
  }
  // Changed records are replaced in place and new ones appended, through the index;
  // only a close moves the rows after it.
  QList<ForexPosition>& list = held.positions;
  QHash<QString, qsizetype>& index = held.index;
  QSet<QString> closed;
  for (const ForexPosition& p : pushed) {
    if (!takes(held, p)) continue;
    const auto it = index.constFind(p.id);
    const bool known = it != index.cend() && !closed.contains(p.id);
    if (p.isLiveOpen()) {
      // Only a new entry, stop, target or size replaces the held record; live
      // profit comes from prices, and the next refresh renews the rest.
      if (known) {
        if (samePlacement(list.at(*it), p)) continue;
        out.change.replaced(list.at(*it), p);
        list[*it] = p;
      } else {
        if (closed.contains(p.id)) {
          // Closed and opened again within one push: it goes to the end.
          dropHeldPositions(list, index, closed, out.change);
          closed.clear();
        }
        index.insert(p.id, list.size());
        list.append(p);
        out.change.took(p);
        out.addedIds.append(p.id);
      }
      out.changed = true;
    } else if (known) {
      closed.insert(p.id);
      out.closedIds.append(p.id);
      out.changed = true;
    }
  }
  if (!closed.isEmpty()) dropHeldPositions(list, index, closed, out.change);
  out.positions = std::move(list);
  out.index = std::move(index);
  return out;
}

}  // namespace qv
