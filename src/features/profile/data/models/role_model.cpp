/*
 * Reads and writes roles with their permissions; one bad permission throws and so fails the whole
 * role.
 */
#include "features/profile/data/models/role_model.h"

namespace qv {

PermissionModel PermissionModel::fromJson(const Json& j) {
  json::requireObject(j, "permission");
  return PermissionModel{json::requiredInteger(j, "id"), json::requiredString(j, "name")};
}

Json PermissionModel::toJson() const {
  // Each inner pair starts with a string, so the JSON library builds an object here and not an
  // array.
  return Json{{"id", id}, {"name", json::toStd(name)}};
}

RoleModel RoleModel::fromJson(const Json& j) {
  json::requireObject(j, "role");
  RoleModel role;
  role.id = json::requiredInteger(j, "id");
  role.name = json::requiredString(j, "name");
  if (const Json* list = json::find(j, "permissions")) {
    if (!list->is_array()) throw json::TypeError("type error: \"permissions\" must be a list");
    QList<PermissionModel> permissions;
    for (const Json& p : *list) permissions.append(PermissionModel::fromJson(p));
    role.permissions = permissions;
  }
  return role;
}

Json RoleModel::toJson() const {
  // Starts as null, so permissions that are none are written as null and an empty list as [],
  // which keeps the two apart.
  Json list;
  if (permissions) {
    list = Json::array();
    for (const auto& p : *permissions) list.push_back(p.toJson());
  }
  return Json{{"id", id}, {"name", json::toStd(name)}, {"permissions", list}};
}

}  // namespace qv
