#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace qv {

class MaintenanceAwareScaffold;
class MaintenanceService;
class ServiceRegistry;
class ThemeBloc;

// Builds the signed-in home shell under `parent`, which already sits inside the
// settings provider (the shell finds the settings there).
using HomeShellFactory = std::function<QWidget*(QWidget* parent)>;

// The settings provider's child: the maintenance-aware frame around the home
// shell, opened on its first tab, whatever the settings state (the shell shows
// its own loading page until the first answer).
class SettingsLoadingWrapper : public QWidget {
  Q_OBJECT
 public:
  // The home shell on the collaborators of `registry`, opened on its first tab;
  // `theme` is the window's theme holder, which the profile tab's switch acts on.
  static HomeShellFactory defaultHomeShell(ServiceRegistry& registry, ThemeBloc* theme = nullptr);

  SettingsLoadingWrapper(std::shared_ptr<MaintenanceService> maintenance, const HomeShellFactory& homeShell,
                         QWidget* parent = nullptr);

  MaintenanceAwareScaffold* scaffold() const { return scaffold_; }
  QWidget* homeShell() const { return homeShell_; }

 private:
  MaintenanceAwareScaffold* scaffold_;
  QWidget* homeShell_;
};

}  // namespace qv
