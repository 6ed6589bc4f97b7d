#include "features/forex/data/services/forex_positions_cache_text.h"

namespace qv {

QString ForexPositionsCacheText::textOf(const QList<ForexPosition>& positions) {
  QHash<QString, Kept> next;
  next.reserve(positions.size());
  QList<QString> parts;  // shared with the kept texts, not copied
  parts.reserve(positions.size());
  qsizetype length = 2 + positions.size();
  lastSerialised_ = 0;
  for (const ForexPosition& p : positions) {
    const Kept* same = nullptr;
    if (const auto it = next.constFind(p.id); it != next.cend()) {
      same = it->position == p ? &*it : nullptr;  // a list naming one id twice
    } else if (const auto old = kept_.constFind(p.id); old != kept_.cend() && old->position == p) {
      same = &*next.insert(p.id, *old);
    }
    if (same) {
      parts.append(same->text);
    } else {
      parts.append(json::toQString(p.toJson().dump()));
      next.insert(p.id, {p, parts.last()});
      ++lastSerialised_;
    }
    length += parts.last().size();
  }
  QString out;
  out.reserve(length);
  out.append(u'[');
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(u',');
    out.append(parts[i]);
  }
  out.append(u']');
  kept_ = std::move(next);
  return out;
}

}  // namespace qv
