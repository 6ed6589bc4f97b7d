#include "features/forex/data/services/forex_positions_cache_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include "core/storage/file_preferences_store.h"
#include "core/storage/owner_only_file.h"
#include "core/utils/vector_state.h"

namespace qv {

namespace {

// A cache larger than this is not read: it is damaged or planted.
constexpr qint64 kMaxCacheFileBytes = 256LL * 1024 * 1024;

}  // namespace

ForexPositionsCacheText::ForexPositionsCacheText() {
  // A write asked while another ran follows it with the newest list.
  QObject::connect(&watcher_, &QFutureWatcherBase::finished, &watcher_, [this] {
    if (!pending_) return;
    QList<ForexPosition> next = std::move(*pending_);
    pending_.reset();
    start(std::move(next));
  });
}

ForexPositionsCacheText::~ForexPositionsCacheText() {
  // The worker uses the kept texts and the mutex.
  watcher_.waitForFinished();
}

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

void ForexPositionsCacheText::clear() {
  if (usesFile()) {
    wipe();
    return;
  }
  kept_.clear();
}

void ForexPositionsCacheText::useFile(const QString& path) {
  path_ = path;
}

std::optional<QString> ForexPositionsCacheText::readFile() const {
  if (!usesFile()) return std::nullopt;
  const std::optional<QByteArray> bytes = ownerOnly::readFile(path_, kMaxCacheFileBytes);
  if (!bytes) return std::nullopt;
  return QString::fromUtf8(*bytes);
}

void ForexPositionsCacheText::writeLater(QList<ForexPosition> positions) {
  if (watcher_.isRunning()) {
    pending_ = std::move(positions);  // the newest list replaces one that waits
    return;
  }
  start(std::move(positions));
}

quint64 ForexPositionsCacheText::currentGeneration() {
  QMutexLocker lock(&fileMutex_);
  return generation_;
}

void ForexPositionsCacheText::start(QList<ForexPosition> positions) {
  pending_.reset();  // older than this list
  const quint64 generation = currentGeneration();
  watcher_.setFuture(QtConcurrent::run([this, generation, positions = std::move(positions)]() mutable {
    clearUpperVectorState();  // a pool thread: see vector_state.h
    write(std::exchange(positions, {}), generation);
  }));
}

void ForexPositionsCacheText::writeNow(const QList<ForexPosition>& positions) {
  pending_.reset();
  watcher_.waitForFinished();
  write(positions, currentGeneration());
}

void ForexPositionsCacheText::finishWrites() {
  if (pending_) {
    const QList<ForexPosition> newest = *pending_;  // writeNow drops the one waiting
    writeNow(newest);
    return;
  }
  watcher_.waitForFinished();
}

QString ForexPositionsCacheText::fileBeside(const QString& preferencesPath) {
  return QFileInfo(preferencesPath).dir().filePath(QStringLiteral("forex_open_positions_v1.json"));
}

QString ForexPositionsCacheText::fileFor(const PreferencesStore& preferences) {
  const auto* file = dynamic_cast<const FilePreferencesStore*>(&preferences);
  return file ? fileBeside(file->filePath()) : QString();
}

void ForexPositionsCacheText::wipe() {
  pending_.reset();
  QMutexLocker lock(&fileMutex_);
  ++generation_;
  QFile::remove(path_);
}

void ForexPositionsCacheText::write(QList<ForexPosition> positions, quint64 generation) {
  // A copy of its own, so the list the session holds is no longer shared while the
  // text is built: its next change does not copy the whole book.
  positions.detach();
  bool wiped = false;
  {
    QMutexLocker lock(&fileMutex_);
    wiped = generation != generation_;
  }
  if (wiped) return;
  // The kept texts of a wiped user go with the file.
  if (keptGeneration_ != generation) {
    kept_.clear();
    keptGeneration_ = generation;
  }
  const QByteArray bytes = textOf(positions).toUtf8();
  positions = {};
  QMutexLocker lock(&fileMutex_);
  if (generation != generation_) return;  // wiped while the text was built
  ownerOnly::writeFile(path_, bytes);
}

}  // namespace qv
