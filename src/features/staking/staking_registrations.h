#pragma once

namespace qv {
class ServiceRegistry;
}  // namespace qv

namespace qv::staking {

// The staking data source, repository and use cases (factories), PoolAnalyticsBloc
// (a factory) and StakingBloc (eager). Start-up calls it before the notification
// feed is registered.
void registerStakingBloc(ServiceRegistry& registry);
// PositionBloc and StatsBloc (eager), after the notification feed.
void registerStakingHolders(ServiceRegistry& registry);
// Both of the above, in order.
void registerStaking(ServiceRegistry& registry);

}  // namespace qv::staking
