#pragma once
// A pushed list of positions merged into the held ones: a live-open position goes in
// under its id (a held id keeps its place, a new one goes to the end), a closed one
// leaves, a position of another account is skipped. The same steps run in place on
// the interface thread for a small push, and on the worker thread that reads a large
// frame, against a copy of the held list taken when the frame arrived.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "features/forex/data/models/forex_account.h"
#include "features/forex/data/models/forex_position.h"
#include "features/forex/data/models/forex_positions_change.h"

namespace qv {

// What a push is merged into.
struct ForexHeldPositions {
  QList<ForexPosition> positions;
  // id -> row; worked out from `positions` when not `indexed`.
  QHash<QString, qsizetype> index;
  bool indexed = false;
  std::optional<ForexAccount> account;  // the active one; none takes every position
  // The account's own read has succeeded: a position naming no account is taken as
  // its. Before that, it may be the previous account's, and is skipped.
  bool takesUnnamed = true;
  quint64 revision = 0;  // where the held list stood (ForexPositionsChange::to)
};

struct ForexPushMerge {
  quint64 revision = 0;  // the held list's it was merged into
  std::optional<ForexAccount> account;
  bool takesUnnamed = true;
  bool changed = false;
  // The held list and index after the merge (as given when nothing changed).
  QList<ForexPosition> positions;
  QHash<QString, qsizetype> index;
  // Records that came and went, counted from 0.
  ForexPositionsChange change;
  // Ids that came into and left the list, for the socket's follow.
  QStringList addedIds;
  QStringList closedIds;
  // Nothing changed, and the push named every held position: a whole snapshot repeated.
  bool repeated = false;
};

// Merges `pushed` into `held`; changes the held list in place when it is not shared.
ForexPushMerge mergePushedPositions(ForexHeldPositions held, const QList<ForexPosition>& pushed);

// Made on the interface thread when a large frame arrives (it copies the held list,
// which costs a share), run on the worker that reads the frame.
using ForexPushMergeJob = std::function<ForexPushMerge(const QList<ForexPosition>& pushed)>;

// Called with every merge, on the thread it runs on (tests).
void setPushMergeProbeForTesting(std::function<void()> probe);

}  // namespace qv
