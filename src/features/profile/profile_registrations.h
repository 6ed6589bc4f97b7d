#pragma once

namespace qv {

class ServiceRegistry;

// The profile feature's registrations, in start-up order: registerProfileFeature,
// registerProfileFactories, then initializeProfileService. Needs the encrypted
// store and ApiClient registered.
void registerProfile(ServiceRegistry& registry);

// The profile cache, client, repository and its get, update and two-factor switch
// use cases, ProfileService and ProfileBloc, as lazy single instances. Needs the
// encrypted store and ApiClient.
void registerProfileFeature(ServiceRegistry& registry);

// The profile keys built anew at every lookup: the preference and two-factor
// setup use cases and their state holders.
void registerProfileFactories(ServiceRegistry& registry);

// Builds ProfileBloc and binds it to the process-wide ProfileService; a failure
// is swallowed so the rest of the set-up runs.
void initializeProfileService(ServiceRegistry& registry);

}  // namespace qv
