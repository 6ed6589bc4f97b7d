#pragma once

#include <functional>

#include "features/profile/presentation/profile_service.h"

namespace qv {

class ServiceRegistry;

// Makes the blog author lookup the profile service is bound with (start-up hands
// one in, since the profile feature does not know the blog).
using AuthorLookupSource = std::function<ProfileService::AuthorLookup()>;

// The profile feature's registrations, in start-up order: registerProfileFeature,
// registerProfileFactories, then initializeProfileService with `authorLookup`.
// Needs the encrypted store and ApiClient registered.
void registerProfile(ServiceRegistry& registry, const AuthorLookupSource& authorLookup = {});

// The profile cache, client, repository and its get, update and two-factor switch
// use cases, ProfileService and ProfileBloc, as lazy single instances. Needs the
// encrypted store and ApiClient.
void registerProfileFeature(ServiceRegistry& registry);

// The profile keys built anew at every lookup: the preference and two-factor
// setup use cases and their state holders.
void registerProfileFactories(ServiceRegistry& registry);

// Builds ProfileBloc, then the author lookup (none without a source), and binds
// both to the process-wide ProfileService; a failure is swallowed so the rest of
// the set-up runs.
void initializeProfileService(ServiceRegistry& registry, const AuthorLookupSource& authorLookup = {});

}  // namespace qv
