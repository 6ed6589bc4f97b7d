#pragma once
// Inputs and checks of the hardening tests: what a broken or spoofed backend sends,
// and how the client's files must look on disk.

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <utility>

namespace qv::test {

// JSON text of `prefix`, then `levels` nested lists, then `suffix`: the answer that
// crashes any reader recursing once per level.
inline QByteArray nestedJson(int levels, const QByteArray& prefix = {}, const QByteArray& suffix = {}) {
  return prefix + QByteArray(levels, '[') + QByteArray(levels, ']') + suffix;
}

// JSON text of `prefix`, then a list of `count` copies of `item`, then `suffix`: the
// answer or frame of a million tiny items.
inline QByteArray listOfItems(int count, const QByteArray& item, const QByteArray& prefix = {},
                              const QByteArray& suffix = {}) {
  QByteArray out;
  out.reserve(prefix.size() + qsizetype(count) * (item.size() + 1) + suffix.size() + 2);
  out += prefix;
  out += '[';
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    out += item;
  }
  out += ']';
  out += suffix;
  return out;
}

// The file's access mode as Unix writes it (0600, 0700, ...).
inline int fileMode(const QString& path) {
  const QFileDevice::Permissions p = QFileInfo(path).permissions();
  const std::pair<QFileDevice::Permission, int> bits[] = {
      {QFileDevice::ReadOwner, 0400}, {QFileDevice::WriteOwner, 0200}, {QFileDevice::ExeOwner, 0100},
      {QFileDevice::ReadGroup, 0040}, {QFileDevice::WriteGroup, 0020}, {QFileDevice::ExeGroup, 0010},
      {QFileDevice::ReadOther, 0004}, {QFileDevice::WriteOther, 0002}, {QFileDevice::ExeOther, 0001}};
  int mode = 0;
  for (const auto& [permission, bit] : bits) {
    if (p.testFlag(permission)) mode |= bit;
  }
  return mode;
}

}  // namespace qv::test
