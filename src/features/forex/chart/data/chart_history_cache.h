#pragma once
// Fetched history windows, shared by every chart of the run so that switching back
// to a symbol, timeframe or older range is served without a request. Least
// recently used windows are dropped first; empty windows are never kept.

#include <QString>
#include <list>
#include <optional>
#include <utility>

#include "core/json/json_reader.h"

namespace qv {

class ChartHistoryCache {
 public:
  static constexpr int kCapacity = 64;
  // Windows ending this close to now share a key per 15-second slot.
  static constexpr qint64 kRecentWindowMs = 120'000;
  static constexpr qint64 kRecentSlotMs = 15'000;

  explicit ChartHistoryCache(int capacity = kCapacity) : capacity_(capacity) {}

  // The one table of the process, kept for the whole run.
  static ChartHistoryCache& shared();

  static QString keyFor(const QString& symbol, const QString& api, qint64 fromMs, qint64 toMs, qint64 nowMs);

  // The rows under `key`, which becomes the most recent entry.
  std::optional<Json> read(const QString& key);
  // Stores non-empty rows as the most recent entry, dropping the oldest beyond capacity.
  void put(const QString& key, Json rows);

  bool contains(const QString& key) const;
  int size() const { return static_cast<int>(entries_.size()); }
  // Keys from the least to the most recently used.
  QStringList keys() const;
  void clear() { entries_.clear(); }

 private:
  using Entry = std::pair<QString, Json>;
  std::list<Entry>::iterator find(const QString& key);

  int capacity_;
  std::list<Entry> entries_;
};

}  // namespace qv
