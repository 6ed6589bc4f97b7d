#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace qv {

class MaintenanceBanner;
class MaintenanceService;

// Shows the maintenance banner above `child` while maintenance is on.
class MaintenanceAwareScaffold : public QWidget {
  Q_OBJECT
 public:
  MaintenanceAwareScaffold(std::shared_ptr<MaintenanceService> service, QWidget* child, QWidget* parent = nullptr);
  // The child made by `makeChild`, given the scaffold as its parent. A tree built in
  // place is styled once; one built elsewhere and moved in is styled again, widget by
  // widget, under the application's style sheet.
  MaintenanceAwareScaffold(std::shared_ptr<MaintenanceService> service,
                           const std::function<QWidget*(QWidget* parent)>& makeChild, QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  bool isBannerShown() const;

 private:
  void follow(bool on);

  std::shared_ptr<MaintenanceService> service_;
  QWidget* child_ = nullptr;
  MaintenanceBanner* banner_ = nullptr;
};

}  // namespace qv
