/*
 * Turns dashboard events and two subscribed streams into states, with all figures computed from
 * the market service's cached list. A new market list re-enters as an event and recomputes the
 * figures, while a new announcement list is written straight into the shown state. A refresh waits
 * for a fetch and then reads the same cache, so the fetched list itself is not passed along. A
 * load has to come first, because refreshes, recomputations and announcements change a
 * DashboardLoaded and leave other states alone.
 */
#include "features/exchange/presentation/bloc/dashboard_bloc.h"

#include "core/errors/exception_text.h"
#include "features/exchange/data/services/market_service.h"
#include "features/exchange/presentation/bloc/dashboard_statistics.h"
#include "features/notification/presentation/global_notification_service.h"

namespace qv::exchange {

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

DashboardBloc::DashboardBloc(std::shared_ptr<MarketService> markets,
                             std::shared_ptr<GlobalNotificationService> notifications)
    : Bloc(DashboardInitial{}), markets_(std::move(markets)), notifications_(std::move(notifications)) {
  // Queued: both streams deliver after the publisher's own work.
  marketsSubscription_ = QObject::connect(
      markets_.get(), &MarketService::marketsStream, this,
      [this](const QList<MarketDataEntity>&) { add(DashboardMarketStatsUpdateRequested{}); }, Qt::QueuedConnection);
  announcementsSubscription_ = QObject::connect(
      notifications_.get(), &GlobalNotificationService::announcementsStream, this,
      [this](const QList<AnnouncementEntity>& list) { showAnnouncements(list); }, Qt::QueuedConnection);
}

// Ends both subscriptions at close instead of leaving them to destruction, since the holder can
// outlive its closing while a handler finishes.
void DashboardBloc::onClosed() {
  QObject::disconnect(marketsSubscription_);
  QObject::disconnect(announcementsSubscription_);
}

QCoro::Task<void> DashboardBloc::handle(DashboardEvent event) {
  if (std::holds_alternative<DashboardLoadRequested>(event)) {
    load();
  } else if (std::holds_alternative<DashboardRefreshRequested>(event)) {
    co_await refresh();
  } else if (std::holds_alternative<DashboardMarketStatsUpdateRequested>(event)) {
    updateStatistics();
  }
  // Portfolio and activity updates: both are fixed, nothing changes.
}

// Nothing is fetched or awaited here. An empty cache still ends in DashboardLoaded, with zero
// totals and no leading markets.
void DashboardBloc::load() {
  emitState(DashboardLoading{});
  try {
    DashboardLoaded loaded;
    loaded.recentActivities = DashboardActivityData::fixed();
    loaded.announcements = notifications_->announcements();
    emitState(loaded.withFigures(dashboardFigures(markets_->cachedMarkets())));
  } catch (const std::exception& e) {
    emitState(DashboardError{errorMessageText(e)});
  }
}

QCoro::Task<void> DashboardBloc::refresh() {
  const auto* shown = std::get_if<DashboardLoaded>(&state());
  if (!shown) co_return;
  // Work on a copy: emitState replaces the state that shown points into, so the pointer must not
  // be used after it.
  DashboardLoaded refreshing = *shown;
  refreshing.isRefreshing = true;
  emitState(refreshing);
  QString failure;
  try {
    auto fetch = markets_->fetchMarkets();
    co_await std::move(fetch);
  } catch (const std::exception& e) {
    failure = errorMessageText(e);
  } catch (...) {
    failure = QStringLiteral("Unknown error");
  }
  if (!failure.isEmpty()) {
    emitState(DashboardError{failure});
    co_return;
  }
  // From the state current now: announcements may have come in meanwhile.
  const auto* current = std::get_if<DashboardLoaded>(&state());
  // If the state is no longer DashboardLoaded after the wait, the copy taken before the fetch
  // stands in, so a successful fetch still ends in a loaded dashboard.
  DashboardLoaded next = (current ? *current : refreshing).withFigures(dashboardFigures(markets_->cachedMarkets()));
  next.announcements = notifications_->announcements();
  next.isRefreshing = false;
  emitState(std::move(next));
}

// Copies the shown state, so a list arriving during a refresh updates the figures and leaves
// isRefreshing set.
void DashboardBloc::updateStatistics() {
  if (const auto* shown = std::get_if<DashboardLoaded>(&state())) {
    emitState(shown->withFigures(dashboardFigures(markets_->cachedMarkets())));
  }
}

void DashboardBloc::showAnnouncements(const QList<AnnouncementEntity>& announcements) {
  if (const auto* shown = std::get_if<DashboardLoaded>(&state())) {
    DashboardLoaded next = *shown;
    next.announcements = announcements;
    emitState(std::move(next));
  }
}

}  // namespace qv::exchange
