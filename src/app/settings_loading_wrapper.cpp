#include "app/settings_loading_wrapper.h"

#include <QVBoxLayout>

#include "core/constants/app_constants.h"
#include "core/widgets/maintenance_aware_scaffold.h"
#include "core/widgets/themed_label.h"

namespace qv {

HomeShellFactory SettingsLoadingWrapper::defaultHomeShell() { return &SettingsLoadingWrapper::placeholderHomeShell; }

QWidget* SettingsLoadingWrapper::placeholderHomeShell(QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setObjectName(QStringLiteral("homeShellPlaceholder"));
  page->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(page);
  auto* title = new ThemedLabel(AppConstants::appName(), &GlobalThemeExtensions::h5);
  title->setTextFormat(Qt::PlainText);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  return page;
}

SettingsLoadingWrapper::SettingsLoadingWrapper(std::shared_ptr<MaintenanceService> maintenance,
                                               const HomeShellFactory& homeShell, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Built under this wrapper so that the shell can find the settings provider above it.
  homeShell_ = (homeShell ? homeShell : defaultHomeShell())(this);
  scaffold_ = new MaintenanceAwareScaffold(std::move(maintenance), homeShell_);
  column->addWidget(scaffold_);
}

}  // namespace qv
