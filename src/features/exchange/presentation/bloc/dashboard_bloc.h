#pragma once
// The exchange dashboard: statistics of the market list service's cached list,
// the notification feed's announcements, and a fixed demonstration portfolio and
// activity list. From construction it follows the service's market lists (each
// recomputes the statistics) and the feed's announcement lists (each shown at
// once, in DashboardLoaded only).

#include <QMetaObject>
#include <memory>

#include "core/state/state_holder.h"
#include "features/exchange/presentation/bloc/dashboard_states.h"

namespace qv {
class GlobalNotificationService;
}  // namespace qv

namespace qv::exchange {

class MarketService;

class DashboardBloc : public Bloc<DashboardEvent, DashboardState> {
 public:
  DashboardBloc(std::shared_ptr<MarketService> markets, std::shared_ptr<GlobalNotificationService> notifications);

 protected:
  QCoro::Task<void> handle(DashboardEvent event) override;
  void onClosed() override;

 private:
  void load();
  QCoro::Task<void> refresh();
  void updateStatistics();
  void showAnnouncements(const QList<AnnouncementEntity>& announcements);

  std::shared_ptr<MarketService> markets_;
  std::shared_ptr<GlobalNotificationService> notifications_;
  QMetaObject::Connection marketsSubscription_;
  QMetaObject::Connection announcementsSubscription_;
};

}  // namespace qv::exchange
