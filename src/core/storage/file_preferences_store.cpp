/*
 * Keeps the preferences as one JSON object in memory, answers reads from it and writes the whole
 * object out for a change. A blocking change alters a copy, writes it and adopts it only on
 * success; a background change alters the object first and hands a snapshot to a pool thread. Both
 * paths end in write(), where a mutex and the change numbers decide whether a state still has to
 * reach the disk.
 */
#include "core/storage/file_preferences_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMultiHash>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

#include "core/json/wire_limits.h"
#include "core/storage/owner_only_file.h"
#include "core/utils/vector_state.h"

Q_LOGGING_CATEGORY(lcPreferences, "qv.storage.preferences")

namespace qv {

namespace {

// Null, an object or a list with an item that is not text gives none, so value() answers as for a
// missing key while keys() still lists it. For example, ["a", 1] reads as none.
std::optional<PreferenceValue> fromJson(const Json& v) {
  if (v.is_string()) return PreferenceValue(json::toQString(v.get<std::string>()));
  if (v.is_boolean()) return PreferenceValue(v.get<bool>());
  if (v.is_number_integer()) return PreferenceValue(static_cast<qint64>(v.get<std::int64_t>()));
  if (v.is_number_float()) return PreferenceValue(v.get<double>());
  if (v.is_array()) {
    QStringList list;
    for (const auto& item : v) {
      if (!item.is_string()) return std::nullopt;
      list.append(json::toQString(item.get<std::string>()));
    }
    return PreferenceValue(list);
  }
  return std::nullopt;
}

std::optional<Json> toJson(const PreferenceValue& value) {
  return std::visit(
      [](const auto& v) -> std::optional<Json> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, QString>) {
          return Json(json::toStd(v));
        } else if constexpr (std::is_same_v<T, QStringList>) {
          Json list = Json::array();
          for (const auto& s : v) list.push_back(json::toStd(s));
          return list;
        } else if constexpr (std::is_same_v<T, double>) {
          // JSON has no place for NaN or infinity.
          if (!std::isfinite(v)) return std::nullopt;
          return Json(v);
        } else {
          return Json(v);
        }
      },
      value);
}

// The stores of this program that are open, by file: a store opening a file
// first lets those finish their writes to it. Touched on the interface thread only.
QMultiHash<QString, FilePreferencesStore*>& openStores() {
  static QMultiHash<QString, FilePreferencesStore*> stores;
  return stores;
}

}  // namespace

FilePreferencesStore::FilePreferencesStore(QString filePath) : path_(std::move(filePath)) {
  // The absolute path is the registry key, so a relative and a full spelling of one file meet in
  // the same entry.
  const QString file = QFileInfo(path_).absoluteFilePath();
  // Must come before the read below, or this store would load a state that another one is about to
  // replace.
  for (FilePreferencesStore* other : openStores().values(file)) other->finishWrites();
  openStores().insert(file, this);
  QObject::connect(&writer_, &QFutureWatcherBase::finished, &writer_, [this] {
    if (!writeWaiting_) return;
    writeWaiting_ = false;
    startBackgroundWrite();  // with the newest values
  });
  // The registry's stores are never destroyed: what waits is written as the program quits.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    QObject::connect(app, &QCoreApplication::aboutToQuit, &writer_, [this] { finishWrites(); });
  }
  if (!QFile::exists(path_)) return;
  const auto bytes = ownerOnly::readFile(path_, static_cast<qint64>(wire::kMaxRestBodyBytes));
  if (!bytes) {
    qCInfo(lcPreferences) << "Preferences file unreadable or too large; starting empty";
    return;
  }
  Json loaded = json::parse(*bytes);
  if (loaded.is_object()) {
    values_ = std::move(loaded);
  } else {
    qCInfo(lcPreferences) << "Preferences file is not a JSON object; starting empty";
  }
}

FilePreferencesStore::~FilePreferencesStore() {
  finishWrites();
  // Removes this pointer alone; other stores open on the same file stay registered.
  openStores().remove(QFileInfo(path_).absoluteFilePath(), this);
}

QString FilePreferencesStore::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/preferences.json");
}

std::optional<PreferenceValue> FilePreferencesStore::value(const QString& key) const {
  const Json* v = json::find(values_, json::toStd(key));
  return v ? fromJson(*v) : std::nullopt;
}

bool FilePreferencesStore::setValue(const QString& key, const PreferenceValue& value) {
  auto encoded = toJson(value);
  if (!encoded) return false;
  // The copy also carries background changes not yet written, so this write takes them along. When
  // it fails, values_ is untouched.
  Json next = values_;
  next[json::toStd(key)] = std::move(*encoded);
  if (!save(next)) return false;
  values_ = std::move(next);
  return true;
}

bool FilePreferencesStore::remove(const QString& key) {
  const std::string k = json::toStd(key);
  // An absent key counts as removed and costs no disk write.
  if (!values_.contains(k)) return true;
  Json next = values_;
  next.erase(k);
  if (!save(next)) return false;
  values_ = std::move(next);
  return true;
}

QStringList FilePreferencesStore::keys() const {
  QStringList out;
  for (auto it = values_.begin(); it != values_.end(); ++it) out.append(json::toQString(it.key()));
  return out;
}

bool FilePreferencesStore::setValueInBackground(const QString& key, const PreferenceValue& value) {
  auto encoded = toJson(value);
  if (!encoded) return false;
  // Memory changes first, so value() sees it at once. The result says only that the value could be
  // encoded; a write that fails later is just logged.
  values_[json::toStd(key)] = std::move(*encoded);
  ++changes_;
  if (writer_.isRunning()) {
    writeWaiting_ = true;  // the newest values follow the write under way
  } else {
    startBackgroundWrite();
  }
  return true;
}

void FilePreferencesStore::startBackgroundWrite() {
  // The worker gets its own copy of the values and their number, so values_ may change meanwhile.
  // It also uses this store, which is why the destructor waits for it.
  writer_.setFuture(QtConcurrent::run([this, values = values_, change = changes_] {
    clearUpperVectorState();  // a pool thread: see vector_state.h
    write(values, change);
  }));
}

void FilePreferencesStore::finishWrites() {
  writer_.waitForFinished();  // runs it here when no worker has taken it yet
  // The finished signal may not have been handled yet, so a waiting change is written here;
  // clearing the flag keeps the handler from writing it a second time.
  if (!writeWaiting_) return;
  writeWaiting_ = false;
  write(values_, changes_);
}

bool FilePreferencesStore::save(const Json& values) {
  return write(values, ++changes_);
}

bool FilePreferencesStore::write(const Json& values, quint64 change) {
  // Held across both the check and the file write, so no other write can slip between them.
  QMutexLocker lock(&fileMutex_);
  // If background change 4 is still queued when setValue writes change 5, written_ becomes 5 and
  // change 4 returns here without touching the file.
  if (change <= written_) return true;  // a newer state is on disk
  // It holds the user record and cached account data: for this user's eyes only.
  if (!ownerOnly::writeFile(path_, QByteArray::fromStdString(values.dump(2)))) {
    qCInfo(lcPreferences) << "Preferences file could not be written";
    return false;
  }
  // Set only after success, so a failed state can be tried again under the same number.
  written_ = change;
  return true;
}

}  // namespace qv
