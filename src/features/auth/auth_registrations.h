#pragma once

#include <functional>
#include <memory>

namespace qv {

class ProfileFetcher;
class ServiceRegistry;

// Looks up whom the sign-in state machine asks for the profile after a sign-in.
using ProfileFetcherLookup = std::function<std::shared_ptr<ProfileFetcher>()>;

// The authentication feature's registrations: the session store, the
// authentication client, its repository, use cases and AuthBloc (kept when
// already registered), as lazy single instances, on the stores and ApiClient.
// `profileFetcher` runs when AuthBloc is built (the start-up hands in the
// profile service's lookup); none: AuthBloc asks nobody for a profile.
void registerAuth(ServiceRegistry& registry, ProfileFetcherLookup profileFetcher = {});

}  // namespace qv
