/*
 * Builds settings entities, either from a parsed model or as a fixed start value with no settings.
 */
#include "features/settings/domain/entities/settings_entity.h"

#include "features/settings/data/models/settings_model.h"

namespace qv {

SettingsEntity SettingsEntity::fromModel(const SettingsModel& model, QDateTime builtAt) {
  SettingsEntity entity;
  for (const auto& item : model.settings) entity.settings.insert(item.key, item.value);
  entity.extensions = model.extensions;
  entity.lastUpdated = std::move(builtAt);
  return entity;
}

SettingsEntity SettingsEntity::minimalForexBootstrap(QDateTime builtAt) {
  // The braces fill the fields in declaration order, so reordering the struct breaks this line.
  return {{}, {QStringLiteral("forex")}, std::move(builtAt)};
}

}  // namespace qv
