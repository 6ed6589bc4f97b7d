/*
 * Stacks the banner over the child without gaps and ties the banner's visibility to the service's
 * maintenance signal. The child takes all the height left over, so it grows back when the banner
 * hides.
 */
#include "core/widgets/maintenance_aware_scaffold.h"

#include <QVBoxLayout>

#include "core/services/maintenance_service.h"
#include "core/widgets/maintenance_banner.h"

namespace qv {

MaintenanceAwareScaffold::MaintenanceAwareScaffold(std::shared_ptr<MaintenanceService> service, QWidget* child,
                                                   QWidget* parent)
    : MaintenanceAwareScaffold(
          std::move(service), [child](QWidget*) { return child; }, parent) {}

MaintenanceAwareScaffold::MaintenanceAwareScaffold(std::shared_ptr<MaintenanceService> service,
                                                   const std::function<QWidget*(QWidget* parent)>& makeChild,
                                                   QWidget* parent)
    : QWidget(parent), service_(std::move(service)) {
  child_ = makeChild(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  banner_ = new MaintenanceBanner(service_->maintenanceMessage(), this);
  column->addWidget(banner_);
  column->addWidget(child_, 1);
  connect(service_.get(), &MaintenanceService::maintenanceStream, this, &MaintenanceAwareScaffold::follow);
  // Applies the current state at once instead of waiting for the first signal.
  follow(service_->isMaintenanceMode());
}

bool MaintenanceAwareScaffold::isBannerShown() const {
  // Asks for the banner's own hidden flag, so the answer holds even while the scaffold itself is
  // not on screen.
  return !banner_->isHidden();
}

void MaintenanceAwareScaffold::follow(bool on) {
  // Reads the message anew on each signal, before the banner can appear with an old one.
  banner_->setMessage(service_->maintenanceMessage());
  banner_->setVisible(on);
}

}  // namespace qv
