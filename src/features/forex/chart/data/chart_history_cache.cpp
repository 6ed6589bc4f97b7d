/*
 * Keeps fetched row arrays in a list ordered from least to most recently used and searched
 * linearly by key. keyFor builds the key under which put stores a window and read finds it again.
 * Both read and put leave their entry at the back, so eviction can take from the front.
 */
#include "features/forex/chart/data/chart_history_cache.h"

#include <QStringList>
#include <algorithm>

namespace qv {

ChartHistoryCache& ChartHistoryCache::shared() {
  static ChartHistoryCache cache;
  return cache;
}

QString ChartHistoryCache::keyFor(const QString& symbol, const QString& api, qint64 fromMs, qint64 toMs, qint64 nowMs) {
  const qint64 distance = nowMs >= toMs ? nowMs - toMs : toMs - nowMs;
  // Near now the end is cut to its slot number: for the same fromMs, ends of 1,000,000 and
  // 1,004,999 both give 66 and share a key.
  const qint64 bucket = distance >= kRecentWindowMs ? toMs : toMs / kRecentSlotMs;
  return symbol.toUpper() + u':' + api + u':' + QString::number(fromMs) + u':' + QString::number(bucket);
}

std::list<ChartHistoryCache::Entry>::iterator ChartHistoryCache::find(const QString& key) {
  return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
}

std::optional<Json> ChartHistoryCache::read(const QString& key) {
  auto it = find(key);
  if (it == entries_.end()) return std::nullopt;
  // splice relinks the node, so the rows are not copied by the move.
  entries_.splice(entries_.end(), entries_, it);
  return entries_.back().second;
}

void ChartHistoryCache::put(const QString& key, Json rows) {
  if (!rows.is_array() || rows.empty()) return;
  if (auto it = find(key); it != entries_.end()) entries_.erase(it);
  entries_.emplace_back(key, std::move(rows));
  while (int(entries_.size()) > capacity_) entries_.pop_front();
}

bool ChartHistoryCache::contains(const QString& key) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
}

QStringList ChartHistoryCache::keys() const {
  QStringList out;
  for (const auto& e : entries_) out.append(e.first);
  return out;
}

}  // namespace qv
