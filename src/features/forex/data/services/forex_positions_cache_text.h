#pragma once
// The text of the open-positions cache, put together from each record's kept
// text: a position is serialised again only when it changed since the last
// write, so a write with one change costs one record's text and a copy.
//
// With a file of its own (`useFile`), the cache leaves the preferences file, which
// is rewritten whole at every change of any key: the text is built and written on
// a worker thread, one write at a time, and a sign-out's wipe is never undone by a
// write still under way.

#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <optional>

#include "features/forex/data/models/forex_position.h"

namespace qv {

class PreferencesStore;

class ForexPositionsCacheText {
 public:
  ForexPositionsCacheText();
  ~ForexPositionsCacheText();
  ForexPositionsCacheText(const ForexPositionsCacheText&) = delete;
  ForexPositionsCacheText& operator=(const ForexPositionsCacheText&) = delete;

  // The JSON array of `positions` in their order (`ForexPosition::toJson` each).
  // Keeps the texts of these positions only.
  QString textOf(const QList<ForexPosition>& positions);
  // Forgets the kept texts (the file's writes as well: see `wipe`).
  void clear();
  // How many records the last call serialised (the rest came from their kept text).
  qsizetype lastSerialised() const { return lastSerialised_; }

  // ---- A file of its own ----
  void useFile(const QString& path);
  bool usesFile() const { return !path_.isEmpty(); }
  // The file's text; none when there is no file or it cannot be read.
  std::optional<QString> readFile() const;
  // Writes `positions` on a worker thread. The list is shared, not copied; the worker
  // takes a copy of its own at once, so the session's next change does not copy the
  // book. Asked while a write runs, it follows that write with the newest list.
  void writeLater(QList<ForexPosition> positions);
  // Writes `positions` now, after a write still under way (sign-out, exit).
  void writeNow(const QList<ForexPosition>& positions);
  // Drops the file and any write waiting; a write under way writes nothing.
  void wipe();
  // Ends the writes under way or waiting, on this thread if they have not started.
  void finishWrites();
  // The file beside the preferences file at `preferencesPath`.
  static QString fileBeside(const QString& preferencesPath);
  // The cache's file for a store kept in a file; empty for any other store.
  static QString fileFor(const PreferencesStore& preferences);

 private:
  struct Kept {
    ForexPosition position;  // as it was serialised
    QString text;
  };
  void start(QList<ForexPosition> positions);
  quint64 currentGeneration();
  // Builds the text and writes it unless the file was wiped since `generation`.
  void write(QList<ForexPosition> positions, quint64 generation);

  QHash<QString, Kept> kept_;
  qsizetype lastSerialised_ = 0;
  quint64 keptGeneration_ = 0;  // the file generation the kept texts belong to

  QString path_;
  // Guards the file and `generation_`: a write checks and writes under it, a wipe
  // counts and removes under it.
  QMutex fileMutex_;
  quint64 generation_ = 0;
  QFutureWatcher<void> watcher_;
  std::optional<QList<ForexPosition>> pending_;
};

}  // namespace qv
