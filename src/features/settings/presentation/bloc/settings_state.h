/*
 * Defines the states and events of the settings holder as two closed variants, where the
 * alternative held says which state or event it is and its fields carry the details.
 */
#pragma once

#include <variant>

#include "features/settings/domain/entities/settings_entity.h"

namespace qv {

// Being the first alternative, this is what a default-constructed SettingsState holds.
struct SettingsInitial {
  bool operator==(const SettingsInitial&) const = default;
};
struct SettingsLoading {
  QString message;
  bool operator==(const SettingsLoading&) const = default;
};
struct SettingsLoaded {
  SettingsEntity settings;
  bool isFallback = false;  // the minimal bootstrap after a slow first answer
  bool operator==(const SettingsLoaded&) const = default;
};
// Each state defines equality, which comparing two SettingsState variants requires.
struct SettingsError {
  QString message;
  bool operator==(const SettingsError&) const = default;
};
using SettingsState = std::variant<SettingsInitial, SettingsLoading, SettingsLoaded, SettingsError>;

struct SettingsLoadRequested {
  bool forceRefresh = true;
  bool backgroundUpdate = false;
};
struct SettingsRefreshRequested {};
struct SettingsClearCacheRequested {};
struct SettingsUpdateRequested {};
using SettingsEvent =
    std::variant<SettingsLoadRequested, SettingsRefreshRequested, SettingsClearCacheRequested, SettingsUpdateRequested>;

}  // namespace qv
