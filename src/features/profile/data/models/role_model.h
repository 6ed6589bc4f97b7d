#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/json/json_reader.h"

namespace qv {

struct PermissionModel {
  qint64 id = 0;
  QString name;

  bool operator==(const PermissionModel&) const = default;

  static PermissionModel fromJson(const Json& json);  // throws json::TypeError
  Json toJson() const;
};

// A role object of a profile answer; read only to check that it is well formed.
struct RoleModel {
  qint64 id = 0;
  QString name;
  std::optional<QList<PermissionModel>> permissions;

  bool operator==(const RoleModel&) const = default;

  static RoleModel fromJson(const Json& json);  // throws json::TypeError
  Json toJson() const;
};

}  // namespace qv
