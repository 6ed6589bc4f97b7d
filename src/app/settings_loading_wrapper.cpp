/*
 * Stacks the signed-in screen: a factory builds the home shell, and the maintenance scaffold that
 * wraps it fills this widget without margins.
 */
#include "app/settings_loading_wrapper.h"

#include <QVBoxLayout>

#include "app/home_dependencies.h"
#include "core/widgets/maintenance_aware_scaffold.h"

namespace qv {

HomeShellFactory SettingsLoadingWrapper::defaultHomeShell(ServiceRegistry& registry, ThemeBloc* theme) {
  // The factory holds the registry by reference and the theme as a plain pointer, so both must
  // still exist whenever it is called.
  return [&registry, theme](QWidget* parent) -> QWidget* {
    return new HomePage(homeDependenciesFrom(registry, theme), 0, parent);
  };
}

SettingsLoadingWrapper::SettingsLoadingWrapper(std::shared_ptr<MaintenanceService> maintenance,
                                               const HomeShellFactory& homeShell, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Built under this wrapper so that the shell can find the settings provider above it.
  homeShell_ = homeShell(this);
  scaffold_ = new MaintenanceAwareScaffold(std::move(maintenance), homeShell_);
  column->addWidget(scaffold_);
}

}  // namespace qv
