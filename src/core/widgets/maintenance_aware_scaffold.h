#pragma once

#include <QWidget>
#include <memory>

namespace qv {

class MaintenanceBanner;
class MaintenanceService;

// Shows the maintenance banner above `child` while maintenance is on.
class MaintenanceAwareScaffold : public QWidget {
  Q_OBJECT
 public:
  MaintenanceAwareScaffold(std::shared_ptr<MaintenanceService> service, QWidget* child, QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  bool isBannerShown() const;

 private:
  void follow(bool on);

  std::shared_ptr<MaintenanceService> service_;
  QWidget* child_;
  MaintenanceBanner* banner_;
};

}  // namespace qv
