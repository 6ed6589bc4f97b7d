#pragma once
// Files the client writes (preferences, the encrypted store, its key) are for the
// signed-in user alone: files 0600 and their folder 0700, set on creation and on
// every rewrite. Reads are capped, so a planted huge file is treated as damaged.

#include <QByteArray>
#include <QString>
#include <optional>

namespace qv::ownerOnly {

// Creates the folder (and its parents) when missing and makes it 0700.
bool ensureFolder(const QString& folder);
// Replaces the file at `path` atomically with `bytes`, mode 0600, in a 0700 folder.
bool writeFile(const QString& path, const QByteArray& bytes);
// The file's bytes; none when it is missing, unreadable or larger than `maxBytes`.
std::optional<QByteArray> readFile(const QString& path, qint64 maxBytes);

}  // namespace qv::ownerOnly
